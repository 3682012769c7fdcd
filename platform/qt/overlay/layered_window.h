#pragma once
// Windows whose look is a picture with per-pixel transparency: frameless, topmost, tool windows that
// never take the focus. The picture is drawn scaled to the window at a constant alpha over its own
// alpha; the window's shape follows the visible pixels, so clicks on transparent ones fall through.
// Without a compositing manager the visible pixels show opaque.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::qt {

constexpr int LAYERED_PAINT_ALPHA = 160;

struct ScreenSize {
    int width = 0;
    int height = 0;
};
ScreenSize primary_screen_size();

// The picture file drawn source-over onto a transparent w x h image at the constant alpha, as
// non-premultiplied 0xAARRGGBB pixels, rows top down. Empty when the file cannot be read as a picture.
std::vector<std::uint32_t> compose_layered_picture(const std::string& path, int width, int height, int alpha);

class LayeredWindow {
public:
    LayeredWindow();
    ~LayeredWindow();
    LayeredWindow(const LayeredWindow&) = delete;
    LayeredWindow& operator=(const LayeredWindow&) = delete;

    // Reads the picture and shows it at the painting alpha. A picture that cannot be read leaves the
    // window hidden (an empty shape would show the whole window) and returns false.
    [[nodiscard]] bool paint(const std::string& path, int alpha = LAYERED_PAINT_ALPHA);
    // Moving, showing and hiding do nothing when nothing changes, so a window manager sees no churn.
    void place(int x, int y, int width, int height);
    void show();
    void hide();
    bool visible() const;
    int x() const;
    int y() const;
    int width() const;
    int height() const;
    // The left button released inside the window, in window coordinates.
    void on_left_button_up(std::function<void(int x, int y)> handler);
    // What the window shows now (as compose_layered_picture), and whether (x, y) is inside its shape.
    std::vector<std::uint32_t> shown_pixels() const;
    bool in_shape(int x, int y) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace platform::qt
