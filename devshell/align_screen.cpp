#include "devshell/align_screen.h"

#include <cmath>

#include "devshell/shell_messages.h"

namespace devshell {

CAlignScreenDlg::CAlignScreenDlg(platform::MessageLoop& loop, AlignCanvas& canvas,
                                 std::vector<engine::PixelPoint> targets, const engine::PixelRect& area)
    : m_loop(loop), m_canvas(canvas), m_targets(std::move(targets)), m_area(area) {
    m_samples.resize(m_targets.size());
}

engine::PixelPoint CAlignScreenDlg::target_in_window(int i) const {
    const engine::PixelPoint& t = m_targets[static_cast<std::size_t>(i)];
    return {t.x - m_area.left, t.y - m_area.top};
}

void CAlignScreenDlg::OnInitDialog() {
    m_loop.set_timer(m_window, ALIGN_TIMER_BLINK, ALIGN_BLINK_MS);
    if (m_targets.empty()) {
        finish(ALIGN_RESULT_DONE);
        return;
    }
    m_current = 0;
    animate_to(static_cast<float>(m_area.width()) / 2, static_cast<float>(m_area.height()) / 2, 0);
}

void CAlignScreenDlg::animate_to(float from_x, float from_y, int target) {
    const engine::PixelPoint t = target_in_window(target);
    const float dx = static_cast<float>(t.x) - from_x;
    const float dy = static_cast<float>(t.y) - from_y;
    m_scene.anchor_x = from_x;
    m_scene.anchor_y = from_y;
    m_scene.anchor_shown = true;
    m_scene.pen_shown = false;
    // The longer axis moves 12 pixels a tick, the other in proportion; no distance means no steps.
    m_step_x = m_step_y = 0;
    if (std::fabs(dx) >= std::fabs(dy)) {
        if (dx != 0) {
            m_step_x = std::copysign(ANCHOR_STEP, dx);
            m_step_y = dy * ANCHOR_STEP / std::fabs(dx);
        }
    } else {
        m_step_y = std::copysign(ANCHOR_STEP, dy);
        m_step_x = dx * ANCHOR_STEP / std::fabs(dy);
    }
    m_animating = true;
    m_canvas.draw(m_scene);
    m_loop.set_timer(m_window, ALIGN_TIMER_ANIMATE, ALIGN_ANIMATE_MS);
}

void CAlignScreenDlg::on_animate() {
    if (!m_animating || m_current < 0) return;
    const engine::PixelPoint t = target_in_window(m_current);
    const float ax = m_scene.anchor_x, ay = m_scene.anchor_y;
    const bool far = std::fabs(static_cast<float>(t.x) - ax) >= ANCHOR_STEP ||
                     std::fabs(static_cast<float>(t.y) - ay) >= ANCHOR_STEP;
    if (far && (m_step_x != 0 || m_step_y != 0)) {
        m_scene.anchor_x += m_step_x;
        m_scene.anchor_y += m_step_y;
        m_canvas.draw(m_scene);
        return;
    }
    m_scene.anchor_x = static_cast<float>(t.x);
    m_scene.anchor_y = static_cast<float>(t.y);
    m_loop.kill_timer(m_window, ALIGN_TIMER_ANIMATE);
    m_animating = false;
    m_blink_frame = false;
    m_scene.pen_shown = true;
    m_scene.pen_x = t.x + PEN_LIFTED_OFFSET;
    m_scene.pen_y = t.y + PEN_LIFTED_OFFSET;
    m_canvas.draw(m_scene);
}

void CAlignScreenDlg::on_blink() {
    if (m_animating || m_current < 0) return;
    const engine::PixelPoint t = target_in_window(m_current);
    m_blink_frame = !m_blink_frame;
    const int offset = m_blink_frame ? 0 : PEN_LIFTED_OFFSET;
    m_scene.pen_shown = true;
    m_scene.pen_x = t.x + offset;
    m_scene.pen_y = t.y + offset;
    m_canvas.draw(m_scene);
}

void CAlignScreenDlg::take_sample(int x, int y) {
    if (m_animating || m_current < 0 || ended()) return;
    m_samples[static_cast<std::size_t>(m_current)] = {x, y};
    const int previous = m_current++;
    if (m_current < static_cast<int>(m_targets.size())) {
        const engine::PixelPoint from = target_in_window(previous);
        animate_to(static_cast<float>(from.x), static_cast<float>(from.y), m_current);
        return;
    }
    m_current = -1;
    m_scene = AlignScene{};
    m_canvas.draw(m_scene);
    (void)m_loop.post(m_window, ALIGN_DONE, 0, 0);
}

void CAlignScreenDlg::step_back() {
    if (m_animating || ended()) return;
    m_scene.pen_shown = false;
    m_canvas.draw(m_scene);
    if (m_current <= 0) return;
    const engine::PixelPoint from = target_in_window(m_current);
    --m_current;
    animate_to(static_cast<float>(from.x), static_cast<float>(from.y), m_current);
}

void CAlignScreenDlg::on_align_point(int x, int y, int event) {
    // One sample per touch: its second report is remembered, its fifth taken when the touch held still.
    if (event == ALIGN_EVENT_UP) {
        m_filter_count = 0;
        return;
    }
    if (event == ALIGN_EVENT_DOWN)
        m_filter_count = 1;
    else if (m_filter_count > 0)
        ++m_filter_count;
    if (m_filter_count == 2) {
        m_second = {x, y};
    } else if (m_filter_count == 5) {
        if (std::abs(x - m_second.x) > ALIGN_STEADY_UNITS || std::abs(y - m_second.y) > ALIGN_STEADY_UNITS)
            step_back();
        else
            take_sample(x, y);
    }
}

void CAlignScreenDlg::OnLButtonUp(int x, int y) {
    if (m_clicks_take_samples) take_sample(x, y);
}

void CAlignScreenDlg::OnRButtonUp() {
    step_back();
}

void CAlignScreenDlg::OnEscape() {
    finish(ALIGN_RESULT_CANCELLED);
}

void CAlignScreenDlg::finish(int result) {
    if (ended()) return;
    m_result = result;
    m_loop.kill_timer(m_window, ALIGN_TIMER_ANIMATE);
    m_loop.kill_timer(m_window, ALIGN_TIMER_BLINK);
    m_canvas.end(result);
}

void CAlignScreenDlg::on_message(const platform::Message& m) {
    switch (m.msg) {
        case platform::WM_TIMER:
            if (m.wparam == ALIGN_TIMER_ANIMATE)
                on_animate();
            else if (m.wparam == ALIGN_TIMER_BLINK)
                on_blink();
            break;
        case ALIGN_DONE:
            finish(ALIGN_RESULT_DONE);
            break;
        case ALIGN_CLOSE:
            finish(ALIGN_RESULT_CANCELLED);
            break;
        case WM_ALIGN_POINT: {  // x << 16 | y in device units, the event in lParam
            const auto w = static_cast<std::uint32_t>(m.wparam);
            on_align_point(static_cast<int>(w >> 16), static_cast<int>(w & 0xFFFF),
                           static_cast<int>(m.lparam));
            break;
        }
        default:
            break;
    }
}

}  // namespace devshell
