#pragma once
// Touch input in the shape the whiteboard's window procedure reads it: each change of the contacts on
// a touch screen is one WM_TOUCH message whose handle gives the batch of inputs (screen positions in
// hundredths of a pixel, id, down / move / up, the primary flag), and the primary contact reaches the
// window a second time as left-button mouse messages. The batch always comes before the mouse messages
// of the same change, so a tool that sees both can tell them apart. No window system is included here:
// the Qt side is in touch_qt.h, a fake for tests in touch_fake.h.

#include <cstdint>
#include <vector>

#include "platform/clock.h"
#include "platform/message.h"

namespace platform::touch {

constexpr std::uint32_t WM_TOUCH = 0x0240;
constexpr std::uint32_t WM_DEVICECHANGE = 0x0219;
constexpr std::uint32_t DBT_DEVICEARRIVAL = 0x8000;
constexpr std::uint32_t DBT_DEVICEREMOVECOMPLETE = 0x8004;

constexpr std::uint32_t TOUCHEVENTF_MOVE = 0x0001;
constexpr std::uint32_t TOUCHEVENTF_DOWN = 0x0002;
constexpr std::uint32_t TOUCHEVENTF_UP = 0x0004;
constexpr std::uint32_t TOUCHEVENTF_PRIMARY = 0x0010;

// What the digitizer reports (the SM_DIGITIZER bits).
constexpr std::uint32_t NID_INTEGRATED_TOUCH = 0x01;
constexpr std::uint32_t NID_MULTI_INPUT = 0x40;
constexpr std::uint32_t NID_READY = 0x80;

struct TouchInput {
    std::int32_t x = 0;  // screen position, hundredths of a pixel
    std::int32_t y = 0;
    std::uint32_t id = 0;
    std::uint32_t flags = 0;
    std::uint32_t time = 0;  // tick of the change
};

struct TouchCaps {
    std::uint32_t digitizer = 0;  // NID_* bits; 0 without a touch screen
    int max_touches = 0;
};

struct WindowMessage {
    std::uint32_t msg = 0;
    std::uintptr_t wparam = 0;
    std::intptr_t lparam = 0;
    friend bool operator==(const WindowMessage&, const WindowMessage&) = default;
};

enum class PointState : std::uint8_t { Pressed, Moved, Stationary, Released };

// One touch point of a change as the window system reports it.
struct TouchPoint {
    std::uint32_t id = 0;
    PointState state = PointState::Moved;
    double screen_x = 0, screen_y = 0;
    int client_x = 0, client_y = 0;
};

// Turns the changes of one window's touch points into batches and the primary contact's mouse
// messages. The primary contact is the one that went down while no other was down; it stays primary
// until it lifts, and no other contact takes its place before all have lifted.
class TouchTranslator {
public:
    struct Output {
        std::vector<TouchInput> batch;
        std::vector<WindowMessage> mouse;
    };
    // A second primary press within this time and distance of the first is a double click.
    TouchTranslator(TickMs double_click_ms = 500, int double_click_distance = 16)
        : m_double_click_ms(double_click_ms), m_double_click_distance(double_click_distance) {}

    Output translate(const std::vector<TouchPoint>& points, TickMs now);
    // The touch sequence was taken away: every contact ends where it was last seen.
    Output cancel(TickMs now);

    bool has_primary() const { return m_primary_known; }
    std::size_t active() const { return m_active.size(); }

private:
    struct Active {
        std::uint32_t id;
        double screen_x, screen_y;
        int client_x, client_y;
    };
    Active* find(std::uint32_t id);
    void primary_mouse(Output& out, std::uint32_t msg, std::uintptr_t keys, int x, int y);

    TickMs m_double_click_ms;
    int m_double_click_distance;
    std::vector<Active> m_active;
    bool m_primary_known = false;
    std::uint32_t m_primary = 0;
    int m_mouse_x = 0, m_mouse_y = 0;
    bool m_last_press_known = false;
    TickMs m_last_press = 0;
    int m_last_press_x = 0, m_last_press_y = 0;
};

// The batches handed out during a WM_TOUCH message. A handle is valid from open until close (or until
// the message is over); any other number reads nothing, so a stray WM_TOUCH cannot point anywhere.
std::intptr_t open_touch_batch(std::vector<TouchInput> batch);
// Copies min(count, batch size) inputs; the rest of `inputs` is cleared. False for an unknown handle or
// when `size` is not sizeof(TouchInput).
bool get_touch_input_info(std::intptr_t handle, unsigned count, TouchInput* inputs, int size);
bool close_touch_input_handle(std::intptr_t handle);

// The system services touch and coloured-pen input need besides the window.
class InputApi {
public:
    virtual ~InputApi() = default;
    virtual TouchCaps touch_caps() const = 0;
    // While a window is registered its touch changes arrive as WM_TOUCH too; mouse messages of the
    // primary contact arrive either way.
    virtual bool register_touch_window(WindowId window) = 0;
    virtual bool unregister_touch_window(WindowId window) = 0;
    virtual bool get_touch_input_info(std::intptr_t handle, unsigned count, TouchInput* inputs, int size) {
        return touch::get_touch_input_info(handle, count, inputs, size);
    }
    virtual bool close_touch_input_handle(std::intptr_t handle) {
        return touch::close_touch_input_handle(handle);
    }
    // Where the window's client area begins on the screen.
    virtual void client_origin(WindowId window, int* x, int* y) const = 0;
    // Arrival and removal of HID devices, posted to the window as WM_DEVICECHANGE with
    // DBT_DEVICEARRIVAL or DBT_DEVICEREMOVECOMPLETE; false when they cannot be watched.
    virtual bool register_device_notification(MessageLoop& loop, WindowId window) = 0;
    virtual void unregister_device_notification() = 0;
    virtual void set_cursor_pos(int x, int y) = 0;
};

}  // namespace platform::touch
