#pragma once
// The system's press-and-hold touch setting ("TouchMode_hold"), which the output turns off while touch
// goes to a program that wants plain touch and back on otherwise. Kept in the platform's registry.

#include <cstdint>

#include "platform/registry.h"

namespace engine {

inline constexpr const char* TOUCH_HOLD_KEY = "SOFTWARE\\Microsoft\\WISP\\Touch";
inline constexpr const char* TOUCH_HOLD_VALUE = "TouchMode_hold";

class CTouchModeHold {
public:
    explicit CTouchModeHold(platform::Registry* registry) : m_registry(registry) {}

    // Writes 0 or 1. The system broadcasts a settings change to every window here; this platform has no
    // listener for it, so nothing is sent and `timeout_ms` is unused.
    int SetTouchModeHold(int value, int timeout_ms);
    // Reads the value; 1 when it could be read (the remembered value becomes 1 or 0, other values leave
    // it), else 0.
    int ReadTouchModeHold();
    // The value read last (1 until one is read), which the main dialog writes back at exit.
    int remembered() const { return m_remembered; }

private:
    platform::Registry* m_registry;
    int m_remembered = 1;
};

}  // namespace engine
