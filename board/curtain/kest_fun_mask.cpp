#include "board/curtain/kest_fun_mask.h"

#include <cstdio>

#include "raster/dib/packed_dib.h"

namespace board {

namespace {

bool hit_rect(const app_rect& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

app_rect intersect(const app_rect& a, const app_rect& b) {
    return app_rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
}

}  // namespace

int kest_fun_mask::activate() {
    const screen_size screen = presentation_screen();
    m_curtain = app_rect{0, 0, screen.width, screen.height};
    for (std::size_t i = 0; i < 4; ++i) {
        m_handles[i] = std::make_unique<app_common_button_radio>();
        m_close[i] = std::make_unique<app_common_button_simple>();
        const bool horizontal = i == TOP || i == BOTTOM;
        if (!m_handles[i]->load_masked(2, 0, horizontal ? "Rfun\\mask\\x.jpg" : "Rfun\\mask\\y.jpg",
                                       horizontal ? "Rfun\\mask\\xa.bmp" : "Rfun\\mask\\ya.bmp", 0, 0) ||
            !m_close[i]->load_masked(3, 0, "Rfun\\mask\\close.jpg", "Rfun\\mask\\closea.bmp", 0, 0))
            return 0;
    }
    m_ready = true;
    layout();
    all_normal();
    take_board();
    return 1;
}

void kest_fun_mask::set_curtain(const app_rect& r) {
    m_curtain = r;
    if (m_ready) layout();
}

void kest_fun_mask::layout() {
    const app_common_button& top = *m_handles[TOP];
    const app_common_button& close = *m_close[TOP];
    const int a = top.frame_width(), b = top.frame_height(), d = close.frame_width(),
              e = close.frame_height();
    const int L = m_curtain.left, T = m_curtain.top, R = m_curtain.right, B = m_curtain.bottom;
    const int l = (R - L - d - a) / 2, m = (b - e) / 2, f = (B - T - d - a) / 2;
    m_handles[TOP]->set_position(L + l, T);
    m_close[TOP]->set_position(L + l + a, T + m);
    m_handles[BOTTOM]->set_position(L + l, B - b);
    m_close[BOTTOM]->set_position(L + l + a, B - b + m);
    m_handles[LEFT]->set_position(L, T + f);
    m_close[LEFT]->set_position(L + m, T + f + a);
    m_handles[RIGHT]->set_position(R - b, T + f);
    m_close[RIGHT]->set_position(R - b + m, T + f + a);
}

void kest_fun_mask::all_normal() {
    for (std::size_t i = 0; i < 4; ++i) {
        m_handles[i]->set_off();
        m_close[i]->set_state(0);
        m_close[i]->set_frame(0);
    }
}

int kest_fun_mask::hint_at(int x, int y, app_hint& out) {
    if (!m_ready || m_drag != 0) return 0;
    for (std::size_t i = 0; i < 4; ++i) {
        if (m_handles[i]->hit(x, y)) {
            hint_below(m_handles[i]->get_rect(), "mask_move", out);
            return 1;
        }
        if (m_close[i]->hit(x, y)) {
            hint_below(m_close[i]->get_rect(), "mask_close", out);
            return 1;
        }
    }
    return 0;
}

int kest_fun_mask::on_button_down(tool_window* w, int x, int y, int) {
    m_drag = 0;
    m_handle = -1;
    if (!m_ready) return 0;
    for (int i = 0; i < 4; ++i) {
        app_common_button_radio& h = *m_handles[static_cast<std::size_t>(i)];
        if (!h.hit(x, y)) continue;
        m_start_x = x;
        m_start_y = y;
        m_start_curtain = m_curtain;
        m_drag = 1;
        m_handle = i;
        h.set_on();
        invalidate_rect(w, h.get_rect());
        return 1;
    }
    for (auto& c : m_close) {
        if (c->press(x, y)) {
            invalidate_rect(w, c->get_rect());
            return 1;
        }
    }
    if (hit_rect(m_curtain, x, y)) {
        m_drag = 2;
        m_offset_x = x - m_curtain.left;
        m_offset_y = y - m_curtain.top;
        invalidate_rect(w, m_curtain);
        return 1;
    }
    return 0;
}

int kest_fun_mask::on_move(tool_window* w, int x, int y, int) {
    if (!m_ready) return 0;
    if (m_drag == 1) {
        app_rect r = m_start_curtain;
        switch (m_handle) {
            case TOP:
                r.top += y - m_start_y;
                break;
            case BOTTOM:
                r.bottom += y - m_start_y;
                break;
            case LEFT:
                r.left += x - m_start_x;
                break;
            default:
                r.right += x - m_start_x;
                break;
        }
        const screen_size screen = presentation_screen();
        r = intersect(r, app_rect{0, 0, screen.width, screen.height});
        const int a = m_handles[TOP]->frame_width(), b = m_handles[TOP]->frame_height();
        const int d = m_close[TOP]->frame_width(), e = m_close[TOP]->frame_height();
        if (r.right <= r.left || r.bottom <= r.top || r.width() < d + 2 * b + a ||
            r.height() < 2 * b + e + a ||
            (r.left == m_curtain.left && r.top == m_curtain.top && r.right == m_curtain.right &&
             r.bottom == m_curtain.bottom))
            return 0;
        m_curtain = r;
        layout();
        invalidate_all(w);
        return 1;
    }
    if (m_drag == 2) {
        const int left = x - m_offset_x, top = y - m_offset_y;
        if (left == m_curtain.left && top == m_curtain.top) return 0;
        const int dx = left - m_curtain.left, dy = top - m_curtain.top;
        m_curtain = app_rect{left, top, m_curtain.right + dx, m_curtain.bottom + dy};
        layout();
        invalidate_all(w);
        return 1;
    }
    return 0;
}

int kest_fun_mask::on_button_up(tool_window* w, int, int, int) {
    if (!m_ready) return 0;
    if (m_drag != 0) {
        m_drag = 0;
        m_handle = -1;
        all_normal();
        invalidate_all(w);
        return 1;
    }
    // A close button pressed ends the tool wherever the press is let go.
    for (auto& c : m_close)
        if (c->state() == 1) request_drop();
    all_normal();
    invalidate_all(w);
    return 1;
}

void kest_fun_mask::paint_overlay(raster::packed_dib* buffer, const raster::RECT& clip) {
    if (!m_ready || !buffer) return;
    const raster::RECT black{m_curtain.left, m_curtain.top, m_curtain.right, m_curtain.bottom};
    raster::dib_fill(buffer, 0x000000, &black);
    const app_rect update = to_app_rect(clip);
    for (std::size_t i = 0; i < 4; ++i) {
        m_handles[i]->paint(&update, buffer);
        m_close[i]->paint(&update, buffer);
    }
}

std::unique_ptr<kest_enum_class> make_curtain_tool(int) {
    return std::make_unique<kest_fun_mask>();
}

}  // namespace board
