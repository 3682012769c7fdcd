#pragma once
// Other programs' top-level windows, found by their class (X11 WM_CLASS, instance or class name).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/whiteboard/wb_platform.h"

namespace platform::wb {

class ForeignWindows {
public:
    virtual ~ForeignWindows() = default;
    virtual bool find(const std::string& window_class, std::uint32_t* handle, int* shown_state) = 0;
    virtual void raise(std::uint32_t handle) = 0;
    // WM_DELETE_WINDOW when the window takes it, else nothing (it is never killed).
    virtual void close(std::uint32_t handle) = 0;
};

// On a connection of its own; null when there is no display.
std::unique_ptr<ForeignWindows> open_x11_windows();
// Whether the display named by DISPLAY accepts a connection.
bool x11_display_reachable();
// Whether a window manager runs on that display (it alone can minimise a window).
bool x11_window_manager_running();

}  // namespace platform::wb
