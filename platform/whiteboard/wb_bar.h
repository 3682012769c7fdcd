#pragma once
// A second top-level window of the whiteboard: small, shaped, above all other windows and never
// taking the keyboard focus (the mini bar shown while the board window is hidden). It shows its
// owner's pixels, reports presses, moves and releases in its own client coordinates, and follows the
// pointer when its owner starts a drag from a press.

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/whiteboard/wb_platform.h"

namespace platform::wb {

// A dragged rectangle kept on the bounds: as much of it as fits, its top-left first.
inline Rect keep_on(const Rect& r, const Rect& b) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    int x = std::min(r.left, b.right - w), y = std::min(r.top, b.bottom - h);
    x = std::max(x, b.left);
    y = std::max(y, b.top);
    return Rect{x, y, x + w, y + h};
}

class BarProc {
public:
    virtual ~BarProc() = default;
    virtual void on_press(int x, int y) = 0;
    virtual void on_move(int x, int y) { (void)x, (void)y; }
    virtual void on_release(int x, int y) { (void)x, (void)y; }
    // The owner fills the pixels for the update rectangle; the window presents them after.
    virtual void on_paint(const Rect& update) { (void)update; }
};

class BarWindow {
public:
    virtual ~BarWindow() = default;
    // The pixels shown (24-bit bottom-up rows, kept alive by the owner); empty rows show black.
    virtual void set_picture(const PixelRows& rows) = 0;
    // Screen rectangle of the window.
    virtual void place(const Rect& screen) = 0;
    virtual Rect screen_rect() const = 0;
    // The window's shape as rectangles in client coordinates; none: the whole rectangle.
    virtual void set_shape(const std::vector<Rect>& parts) = 0;
    // Shown also brings it back from minimised.
    virtual void show(bool shown) = 0;
    virtual bool shown() const = 0;
    virtual void minimize() = 0;
    virtual void invalidate(const Rect* rect) = 0;
    // Paints what is marked at once.
    virtual void update_now() = 0;
    // When the focus went nowhere (with the window that had it hidden), the window manager is asked to
    // activate the topmost other program's window, as the system does when the active window goes.
    virtual void pass_focus_below() = 0;
    // Whether the left button is down now (asked of the display, not of the events seen so far).
    virtual bool button_held() const = 0;
    // From a press: until the button is released the window follows the pointer, kept on `bounds`.
    virtual void begin_drag(int x, int y, const Rect& bounds) = 0;
};

// Needs the Qt system (make_qt_system); null without it.
std::unique_ptr<BarWindow> make_qt_bar_window(BarProc& proc);

// In memory, for tests: records what is asked and moves by drag_to().
class FakeBarWindow final : public BarWindow {
public:
    void set_picture(const PixelRows& rows) override { picture = rows; }
    void place(const Rect& screen) override { rect = screen; }
    Rect screen_rect() const override { return rect; }
    void set_shape(const std::vector<Rect>& parts) override { shape = parts; }
    void show(bool s) override { is_shown = s; }
    bool shown() const override { return is_shown; }
    void minimize() override { ++minimized; }
    void invalidate(const Rect*) override { ++invalidations; }
    void update_now() override { ++updates; }
    bool button_held() const override { return held; }
    void pass_focus_below() override { ++focus_passes; }
    void begin_drag(int x, int y, const Rect& b) override {
        dragging = true;
        drag_from_x = x;
        drag_from_y = y;
        bounds = b;
    }
    // The pointer moved by (dx, dy) during a drag and was released.
    void drag_by(int dx, int dy) {
        if (!dragging) return;
        rect = keep_on(Rect{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy}, bounds);
        dragging = false;
    }

    PixelRows picture;
    Rect rect;
    std::vector<Rect> shape;
    bool is_shown = false;
    int minimized = 0;
    int invalidations = 0;
    int updates = 0;
    int focus_passes = 0;
    bool held = false;
    bool dragging = false;
    int drag_from_x = 0, drag_from_y = 0;
    Rect bounds;
};

}  // namespace platform::wb
