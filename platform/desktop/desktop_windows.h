#pragma once
// Other programs' top-level windows as the device program's assistant sees them: found by class, the
// one in front, the window a dialog belongs to, minimised and full-screen states; and the two requests
// it makes of the window manager (activate a window, show the desktop).

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace platform {

using DesktopWindow = std::uint32_t;  // 0: none
constexpr DesktopWindow NO_DESKTOP_WINDOW = 0;

class DesktopWindows {
public:
    virtual ~DesktopWindows() = default;
    // A top-level window of the class, 0 when none. A window may go at any time: requests about it then
    // answer 0 or false, never fail otherwise.
    virtual DesktopWindow find(std::string_view window_class) = 0;
    // Every top-level window of the class, in the window manager's order.
    virtual std::vector<DesktopWindow> find_all(std::string_view window_class) = 0;
    virtual DesktopWindow find_child(DesktopWindow parent, std::string_view window_class) = 0;
    virtual DesktopWindow foreground() = 0;
    // The window this one belongs to (a dialog's owner), 0 when none.
    virtual DesktopWindow owner(DesktopWindow window) = 0;
    virtual bool minimised(DesktopWindow window) = 0;
    virtual bool fullscreen(DesktopWindow window) = 0;
    // Makes the window the active one with the focus; a window that has gone is ignored.
    virtual void activate(DesktopWindow window) = 0;
    virtual void show_desktop() = 0;
};

// The X11 desktop ($DISPLAY) on a connection of its own, for the UI thread. Null when there is no
// display.
std::unique_ptr<DesktopWindows> open_x11_desktop_windows();

}  // namespace platform
