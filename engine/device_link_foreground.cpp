#include "engine/debug_log.h"
#include "engine/device_link.h"

void CDeviceLink::WatchForegroundWindow() {
    if (!m_foreground) return;
    const ForegroundWindow front = m_foreground->foreground();
    if (front.window == m_lastForeground) return;
    m_lastForeground = front.window;
    m_mouseMode.store(false);
    if (!m_classList || m_classList->entries().empty()) return;
    // The system looks up the first window of each listed class and compares it with the one in front;
    // here the window in front is known, so its class is compared.
    for (const auto& [mode, window_class] : m_classList->entries()) {
        if (front.window == 0 || front.minimised || front.window_class != window_class) continue;
        if (mode == CLASS_MODE_MOUSE) {
            m_mouseMode.store(true);
            SetTouchModeHold(1, TOUCH_HOLD_BROADCAST_MS);
            return;
        }
        if (mode == CLASS_MODE_TOUCH) {
            m_mouseMode.store(false);
            SetTouchModeHold(0, TOUCH_HOLD_BROADCAST_MS);
            return;
        }
    }
    m_mouseMode.store(false);
    if (ReadTouchModeHold() && m_touchModeHold.load() == 0) SetTouchModeHold(1, TOUCH_HOLD_BROADCAST_MS);
}

// Programs here have no setting-change broadcast to wait for; the time-out is kept for the callers.
int CDeviceLink::SetTouchModeHold(int value, int /*timeout_ms*/) {
    const std::uint32_t v = value ? 1u : 0u;
    if (!m_registry ||
        !m_registry->write(platform::RegistryRoot::CurrentUser, TOUCH_HOLD_KEY, TOUCH_HOLD_VALUE, v)) {
        DebugLog("Modify Reg Touch Fialed");
        return 0;
    }
    return 1;
}

int CDeviceLink::ReadTouchModeHold() {
    const std::optional<std::uint32_t> v =
        m_registry
            ? m_registry->read_dword(platform::RegistryRoot::CurrentUser, TOUCH_HOLD_KEY, TOUCH_HOLD_VALUE)
            : std::nullopt;
    if (!v) {
        DebugLog("Get Reg Touch Fialed");
        return 0;
    }
    // Only the first byte counts, and only 0 or 1 change what is remembered.
    const std::uint32_t first_byte = *v & 0xFF;
    if (first_byte == 1) m_touchModeHold.store(1);
    if (first_byte == 0) m_touchModeHold.store(0);
    return 1;
}
