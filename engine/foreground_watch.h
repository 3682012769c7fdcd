#pragma once
// What the output mode switch needs to know of the window in front, and the system's press-and-hold
// touch setting it changes. The platform publishes the foreground window from the UI thread; the
// parsing thread only reads that snapshot, so watching it costs no round trip to the display.

#include <cstdint>
#include <string>

constexpr const char* TOUCH_HOLD_KEY = "SOFTWARE\\Microsoft\\WISP\\Touch";
constexpr const char* TOUCH_HOLD_VALUE = "TouchMode_hold";
constexpr int TOUCH_HOLD_BROADCAST_MS = 3000;

struct ForegroundWindow {
    std::uint64_t window = 0;  // 0: none
    std::string window_class;
    bool minimised = false;
};

class ForegroundSource {
public:
    virtual ~ForegroundSource() = default;
    // Safe from any thread.
    virtual ForegroundWindow foreground() const = 0;
};
