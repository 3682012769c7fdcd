#include "platform/touch/touch_input.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

namespace platform::touch {
namespace {

constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr std::uintptr_t MK_LBUTTON = 0x0001;

std::intptr_t point_lparam(int x, int y) {
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) |
                                      static_cast<std::uint32_t>(x & 0xFFFF));
}

std::int32_t hundredths(double v) {
    const double h = std::round(v * 100.0);
    if (!(h > -2147483648.0)) return INT32_MIN;  // also NaN
    if (h > 2147483647.0) return INT32_MAX;
    return static_cast<std::int32_t>(h);
}

// Batches not yet closed; a handful at most, since each is closed when its message is over.
constexpr std::size_t MAX_OPEN_BATCHES = 16;
std::mutex g_batches_mutex;
std::deque<std::pair<std::intptr_t, std::vector<TouchInput>>> g_batches;
std::intptr_t g_next_handle = 1;

}  // namespace

TouchTranslator::Active* TouchTranslator::find(std::uint32_t id) {
    for (Active& a : m_active)
        if (a.id == id) return &a;
    return nullptr;
}

void TouchTranslator::primary_mouse(Output& out, std::uint32_t msg, std::uintptr_t keys, int x, int y) {
    out.mouse.push_back(WindowMessage{msg, keys, point_lparam(x, y)});
    m_mouse_x = x;
    m_mouse_y = y;
}

TouchTranslator::Output TouchTranslator::translate(const std::vector<TouchPoint>& points, TickMs now) {
    Output out;
    const auto time = static_cast<std::uint32_t>(now);
    for (const TouchPoint& p : points) {
        if (p.state == PointState::Stationary) continue;
        Active* a = find(p.id);
        const bool pressed = p.state == PointState::Pressed;
        bool newly_primary = false;
        if (!a) {
            if (p.state == PointState::Released) {
                // A release of a contact never seen down: the batch still tells it, nothing more.
                out.batch.push_back(
                    TouchInput{hundredths(p.screen_x), hundredths(p.screen_y), p.id, TOUCHEVENTF_UP, time});
                continue;
            }
            if (m_active.empty() && !m_primary_known && pressed) {
                m_primary_known = true;
                m_primary = p.id;
                newly_primary = true;
            }
            m_active.push_back(Active{p.id, p.screen_x, p.screen_y, p.client_x, p.client_y});
            a = &m_active.back();
        }
        a->screen_x = p.screen_x;
        a->screen_y = p.screen_y;
        a->client_x = p.client_x;
        a->client_y = p.client_y;
        const bool primary = m_primary_known && m_primary == p.id;
        std::uint32_t kind = pressed ? TOUCHEVENTF_DOWN
                                     : (p.state == PointState::Released ? TOUCHEVENTF_UP : TOUCHEVENTF_MOVE);
        out.batch.push_back(TouchInput{hundredths(p.screen_x), hundredths(p.screen_y), p.id,
                                       kind | (primary ? TOUCHEVENTF_PRIMARY : 0u), time});
        if (!primary) {
            if (kind == TOUCHEVENTF_UP) m_active.erase(m_active.begin() + (a - m_active.data()));
            continue;
        }
        const int x = p.client_x, y = p.client_y;
        if (kind == TOUCHEVENTF_DOWN) {
            if (!newly_primary) continue;  // a second press of a held contact says nothing new
            if (x != m_mouse_x || y != m_mouse_y) primary_mouse(out, WM_MOUSEMOVE, 0, x, y);
            const bool dbl = m_last_press_known && ticks_between(m_last_press, now) <= m_double_click_ms &&
                             std::abs(x - m_last_press_x) <= m_double_click_distance &&
                             std::abs(y - m_last_press_y) <= m_double_click_distance;
            primary_mouse(out, dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON, x, y);
            m_last_press_known = !dbl;
            m_last_press = now;
            m_last_press_x = x;
            m_last_press_y = y;
        } else if (kind == TOUCHEVENTF_MOVE) {
            if (x != m_mouse_x || y != m_mouse_y) primary_mouse(out, WM_MOUSEMOVE, MK_LBUTTON, x, y);
        } else {
            if (x != m_mouse_x || y != m_mouse_y) primary_mouse(out, WM_MOUSEMOVE, MK_LBUTTON, x, y);
            primary_mouse(out, WM_LBUTTONUP, 0, x, y);
            m_primary_known = false;
            m_active.erase(m_active.begin() + (a - m_active.data()));
        }
    }
    return out;
}

TouchTranslator::Output TouchTranslator::cancel(TickMs now) {
    std::vector<TouchPoint> ends;
    for (const Active& a : m_active)
        ends.push_back(
            TouchPoint{a.id, PointState::Released, a.screen_x, a.screen_y, a.client_x, a.client_y});
    Output out = translate(ends, now);
    m_active.clear();
    m_primary_known = false;
    m_last_press_known = false;
    return out;
}

std::intptr_t open_touch_batch(std::vector<TouchInput> batch) {
    std::lock_guard lock(g_batches_mutex);
    const std::intptr_t handle = g_next_handle++;
    if (g_next_handle <= 0) g_next_handle = 1;
    if (g_batches.size() >= MAX_OPEN_BATCHES) g_batches.pop_front();
    g_batches.emplace_back(handle, std::move(batch));
    return handle;
}

bool get_touch_input_info(std::intptr_t handle, unsigned count, TouchInput* inputs, int size) {
    if (size != static_cast<int>(sizeof(TouchInput)) || (count > 0 && !inputs)) return false;
    std::lock_guard lock(g_batches_mutex);
    for (const auto& [h, batch] : g_batches) {
        if (h != handle) continue;
        const std::size_t n = std::min<std::size_t>(count, batch.size());
        std::copy_n(batch.begin(), n, inputs);
        std::fill(inputs + n, inputs + count, TouchInput{});
        return true;
    }
    return false;
}

bool close_touch_input_handle(std::intptr_t handle) {
    std::lock_guard lock(g_batches_mutex);
    const auto it =
        std::find_if(g_batches.begin(), g_batches.end(), [&](const auto& b) { return b.first == handle; });
    if (it == g_batches.end()) return false;
    g_batches.erase(it);
    return true;
}

}  // namespace platform::touch
