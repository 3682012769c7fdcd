#pragma once
// What the presentation assistant needs from the desktop, each behind a small interface: the other
// programs' windows (platform), the two layered windows it shows and the accessory tools it starts.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/desktop/desktop_windows.h"

namespace devshell {

using platform::DesktopWindow;
using platform::DesktopWindows;
using platform::NO_DESKTOP_WINDOW;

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
