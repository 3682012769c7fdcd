#include "engine/output/foreground_rule.h"

namespace engine {

bool CForegroundRule::WatchForegroundWindow() {
    if (!m_source) return m_mouse_mode = false;
    const platform::TickMs now = m_clock.now_ms();
    if (m_asked && platform::ticks_between(m_last_ask, now) < FOREGROUND_POLL_MS) return m_mouse_mode;
    m_asked = true;
    m_last_ask = now;
    const platform::ForegroundWindow fg = m_source->foreground();
    if (fg.id == m_last_window) return m_mouse_mode;
    m_last_window = fg.id;
    m_mouse_mode = false;
    if (!m_list || m_list->entries().empty()) return m_mouse_mode;
    if (fg.id != 0 && !fg.minimised)
        for (const auto& [mode, name] : m_list->entries()) {
            // On this window system a class list names X11 classes; the instance name is accepted too.
            if (name != fg.class_name && name != fg.instance_name) continue;
            if (mode == CLASS_MODE_MOUSE) {
                m_mouse_mode = true;
                if (m_hold) (void)m_hold->SetTouchModeHold(1, TOUCH_HOLD_TIMEOUT_MS);
                return m_mouse_mode;
            }
            if (mode == CLASS_MODE_TOUCH) {
                m_mouse_mode = false;
                if (m_hold) (void)m_hold->SetTouchModeHold(0, TOUCH_HOLD_TIMEOUT_MS);
                return m_mouse_mode;
            }
        }
    if (m_hold && m_hold->ReadTouchModeHold() == 1 && m_hold->remembered() == 0)
        (void)m_hold->SetTouchModeHold(1, TOUCH_HOLD_TIMEOUT_MS);
    return m_mouse_mode;
}

}  // namespace engine
