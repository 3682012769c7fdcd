#include "engine/output/touch_hold.h"

#include <cstdio>
#include <cstring>

#include "platform/debug_log.h"

namespace engine {

int CTouchModeHold::SetTouchModeHold(int value, int /*timeout_ms*/) {
    if (!m_registry || !m_registry->write(platform::RegistryRoot::CurrentUser, TOUCH_HOLD_KEY,
                                          TOUCH_HOLD_VALUE, static_cast<std::uint32_t>(value ? 1 : 0))) {
        platform::debug_output("Modify Reg Touch Fialed");
        return 0;
    }
    return 1;
}

int CTouchModeHold::ReadTouchModeHold() {
    const std::optional<std::uint32_t> v =
        m_registry
            ? m_registry->read_dword(platform::RegistryRoot::CurrentUser, TOUCH_HOLD_KEY, TOUCH_HOLD_VALUE)
            : std::nullopt;
    if (!v) {
        platform::debug_output("Get Reg Touch Fialed");
        return 0;
    }
    // The first byte as "%x", compared with "1" and "0".
    char text[8];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(*v & 0xFF));
    if (std::strcmp(text, "1") == 0) m_remembered = 1;
    if (std::strcmp(text, "0") == 0) m_remembered = 0;
    return 1;
}

}  // namespace engine
