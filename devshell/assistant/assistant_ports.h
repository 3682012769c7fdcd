#pragma once
// What the presentation assistant needs from the desktop, each behind a small interface: the other
// programs' windows, the two layered windows it shows and the accessory tools it starts.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace devshell {

using DesktopWindow = std::uint32_t;  // 0: none
constexpr DesktopWindow NO_DESKTOP_WINDOW = 0;

class DesktopWindows {
public:
    virtual ~DesktopWindows() = default;
    // A top-level window of the class, 0 when none (a window may go at any time: then 0 or false).
    virtual DesktopWindow find(std::string_view window_class) = 0;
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

// One of the assistant's own windows: topmost, never activated, its look a picture with transparency.
class LayeredView {
public:
    virtual ~LayeredView() = default;
    virtual void place(int x, int y, int width, int height) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // Paints the picture scaled to the window; false (and the window hidden) when it cannot be read.
    virtual bool paint(const std::filesystem::path& picture) = 0;
};

class ToolRunner {
public:
    virtual ~ToolRunner() = default;
    // Starts the program without waiting; `ended` runs on the UI thread once it has ended. False when it
    // could not be started (`ended` is then never called).
    [[nodiscard]] virtual bool run(const std::filesystem::path& program, std::function<void()> ended) = 0;
};

struct ScreenSize {
    int width = 0;
    int height = 0;
};

}  // namespace devshell
