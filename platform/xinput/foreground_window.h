#pragma once
// The window in front: its id, its class (X11 WM_CLASS: instance and class names) and whether it is
// minimised. The engine switches its output by the class.

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

struct ForegroundWindow {
    std::uint32_t id = 0;  // 0: none known
    std::string instance_name;
    std::string class_name;
    bool minimised = false;
    bool operator==(const ForegroundWindow&) const = default;
};

class ForegroundSource {
public:
    virtual ~ForegroundSource() = default;
    // Asks the window system now; one round trip or a few.
    virtual ForegroundWindow foreground() = 0;
};

// The active window by _NET_ACTIVE_WINDOW, or the input focus where no window manager sets it, on a
// connection of its own for one thread at a time. Null when there is no display.
std::unique_ptr<ForegroundSource> open_x11_foreground();

}  // namespace platform
