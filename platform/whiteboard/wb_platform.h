#pragma once
// The whiteboard's window system, in the vocabulary its shell speaks: one top-level window addressed
// by id whose client area is a 24-bit bottom-up pixel buffer (the back buffer) presented on paint;
// window messages of two integers; timers by id; a synchronous call from another thread; keys as
// virtual-key codes; the balanced system-cursor counter; single instance by window class; message
// boxes; fonts. This header includes no toolkit: the Qt implementation is in wb_qt.cpp (library
// platform_whiteboard), an in-memory one for tests in wb_fake.h (platform_whiteboard_fake).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/message.h"

namespace platform::touch {
class InputApi;
}

namespace platform::wb {

// Window messages, numbered as the system numbers them.
constexpr std::uint32_t WM_CREATE = 0x0001;
constexpr std::uint32_t WM_DESTROY = 0x0002;
constexpr std::uint32_t WM_ACTIVATE = 0x0006;  // wparam 1 active, 0 inactive
constexpr std::uint32_t WM_PAINT = 0x000F;
constexpr std::uint32_t WM_CLOSE = platform::WM_CLOSE;
constexpr std::uint32_t WM_ACTIVATEAPP = 0x001C;  // wparam 1 active, 0 inactive
constexpr std::uint32_t WM_DISPLAYCHANGE = 0x007E;
constexpr std::uint32_t WM_KEYDOWN = 0x0100;  // wparam virtual-key code
constexpr std::uint32_t WM_KEYUP = 0x0101;
constexpr std::uint32_t WM_TIMER = platform::WM_TIMER;  // wparam timer id
constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;          // lparam x in the low, y in the high 16 bits
constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;  // takes the place of the second press
constexpr std::uint32_t WM_DEVICECHANGE = 0x0219;
constexpr std::uint32_t WM_USER = platform::WM_USER;

constexpr std::intptr_t make_point_lparam(int x, int y) {
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) |
                                      static_cast<std::uint32_t>(x & 0xFFFF));
}
constexpr int point_x(std::intptr_t lparam) {
    return static_cast<std::int16_t>(lparam & 0xFFFF);
}
constexpr int point_y(std::intptr_t lparam) {
    return static_cast<std::int16_t>((lparam >> 16) & 0xFFFF);
}

// Virtual-key codes the programs compare against (letters and digits are their ASCII capitals).
namespace vk {
constexpr std::uint32_t BACK = 0x08, TAB = 0x09, RETURN = 0x0D, SHIFT = 0x10, CONTROL = 0x11, MENU = 0x12,
                        PAUSE = 0x13, CAPITAL = 0x14, ESCAPE = 0x1B, SPACE = 0x20, PRIOR = 0x21, NEXT = 0x22,
                        END = 0x23, HOME = 0x24, LEFT = 0x25, UP = 0x26, RIGHT = 0x27, DOWN = 0x28,
                        INSERT = 0x2D, DELETE_KEY = 0x2E, F1 = 0x70, ADD = 0x6B, SUBTRACT = 0x6D;
}

// Show commands (ShowWindow) and show states (odd = shown normally or maximised).
enum class Show : std::uint8_t { Hide = 0, Normal = 1, Minimize = 6, Maximize = 3, Show = 5, Restore = 9 };
constexpr int SHOW_STATE_HIDDEN = 0, SHOW_STATE_NORMAL = 1, SHOW_STATE_MINIMIZED = 2,
              SHOW_STATE_MAXIMIZED = 3;

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The back buffer as the window presents it: 24-bit blue-green-red rows, bottom row first, each
// `stride` bytes (the layout of a packed DIB). The owner keeps it alive while the window shows it.
struct PixelRows {
    int width = 0;
    int height = 0;
    int stride = 0;
    const std::uint8_t* rows = nullptr;
};

// What the window asks of its owner. Messages arrive on the UI thread; the result is the window
// procedure's. paint() fills the back buffer for the update rectangle; the window presents it after.
class Window;
class WindowProc {
public:
    virtual ~WindowProc() = default;
    // The window being made, before its WM_CREATE; null after WM_DESTROY.
    virtual void attach(Window* window) { (void)window; }
    virtual std::intptr_t on_message(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) = 0;
    virtual void on_paint(const Rect& update) = 0;
};

struct WindowOptions {
    std::string window_class;  // single-instance name as well
    std::string title;
    bool full_screen = true;  // frameless, at (0, 0), the primary screen's size
    Rect geometry;            // used when not full screen
    bool stay_on_top = false;
};

class Window : public platform::MessageLoop {
public:
    ~Window() override = default;

    virtual WindowId id() const = 0;
    virtual void show(Show command) = 0;
    virtual int show_state() const = 0;
    virtual void bring_to_top() = 0;
    virtual void set_geometry(const Rect& rect) = 0;
    virtual Rect client_rect() const = 0;  // (0, 0, width, height)
    virtual void set_title(const std::string& title) = 0;
    // Which pixels present the client area; null shows black.
    virtual void set_back_buffer(const PixelRows& rows) = 0;
    // Marks a part (null: all) for repainting; update_now() paints what is marked at once.
    virtual void invalidate(const Rect* rect) = 0;
    virtual void update_now() = 0;
    virtual void destroy() = 0;  // WM_DESTROY, then the window is gone
    virtual bool is_alive() const = 0;

    // From any thread: runs the message on the UI thread and returns its result once it has run. On
    // the UI thread it runs at once. Returns 0 without running when the window is gone or is closing
    // (close_sends), so a thread blocked here is released before the UI thread waits for it.
    virtual std::intptr_t send(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) = 0;
    virtual void close_sends() = 0;

    // platform::MessageLoop: the window id given must be this window's.
    bool post(WindowId window, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) override = 0;
    void set_timer(WindowId window, std::uint32_t id, TickMs period_ms) override = 0;
    void kill_timer(WindowId window, std::uint32_t id) override = 0;
    bool post(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) {
        return post(id(), msg, wparam, lparam);
    }
    void set_timer(std::uint32_t timer, TickMs period_ms) { set_timer(id(), timer, period_ms); }
    void kill_timer(std::uint32_t timer) { kill_timer(id(), timer); }
};

// A request from a second start of the program to the running one, delivered to its window as a
// posted message. `msg` 0 means "show yourself".
struct InstanceRequest {
    std::uint32_t msg = 0;
    std::uintptr_t wparam = 0;
    std::intptr_t lparam = 0;
};

// The one running instance per window class (and user).
class SingleInstance {
public:
    virtual ~SingleInstance() = default;
    // True when this process now owns the class name; false when another instance runs.
    virtual bool claim() = 0;
    // Hands the running instance a request; false when none runs.
    virtual bool send_to_running(const InstanceRequest& request) = 0;
    // In the owner: requests arrive here, on the UI thread.
    virtual void on_request(std::function<void(const InstanceRequest&)> handler) = 0;

    // Hands the running instance a request and waits until it has been handled, with no time limit
    // (the running program may be asking its user). `result` gets the handler's answer, 0 when the
    // running program ended before it answered. False when none runs.
    virtual bool call_running(const InstanceRequest& request, std::intptr_t* result) {
        if (result) *result = 0;
        return send_to_running(request);
    }
    // True while another instance answers on the class's channel.
    virtual bool running() { return false; }
    // In the owner: requests of call_running arrive here and are answered with the result; without
    // this handler they go to on_request's and are answered with 0.
    virtual void on_call(std::function<std::intptr_t(const InstanceRequest&)> handler) {
        on_request([handler = std::move(handler)](const InstanceRequest& r) { handler(r); });
    }
};

struct FontSpec {
    std::string face;  // empty: the system's default face
    int height = 16;   // pixels
    int weight = 400;  // 400 normal, 700 bold
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

struct TextSize {
    int width = 0;
    int height = 0;
};

enum class TextAlign : std::uint8_t { Left, Centre, CentreBoth };

// Writable 24-bit bottom-up rows to draw text into.
struct MutableRows {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::uint8_t* rows = nullptr;
};

class Fonts {
public:
    virtual ~Fonts() = default;
    virtual std::vector<std::string> families() const = 0;
    virtual TextSize text_extent(const FontSpec& font, const std::string& text) const = 0;
    // Draws UTF-8 text in `colour` (0x00BBGGRR) into the rectangle, clipped to it and to the rows.
    virtual void draw_text(const MutableRows& target, const Rect& rect, const std::string& text,
                           const FontSpec& font, std::uint32_t colour, TextAlign align) = 0;
};

// The services of the running program (one per process).
class System {
public:
    virtual ~System() = default;
    virtual std::unique_ptr<Window> create_window(WindowProc& proc, const WindowOptions& options) = 0;
    virtual std::unique_ptr<SingleInstance> single_instance(const std::string& window_class) = 0;
    virtual Fonts& fonts() = 0;
    // Touch screens, device notifications and the pointer position (platform/touch); null without.
    virtual platform::touch::InputApi* input_api() { return nullptr; }
    // Runs the message loop until quit(); returns its code.
    virtual int run() = 0;
    virtual void quit(int code) = 0;
    // ShowCursor: adds 1 (show) or takes 1; the cursor shows while the count is at least 0. Returns it.
    virtual int show_cursor(bool show) = 0;
    virtual void message_box(const std::string& text, const std::string& title) = 0;
    // A short note beside the pointer that goes away by itself (nothing to answer).
    virtual void balloon(const std::string& text) = 0;
    virtual Rect primary_screen() const = 0;
    virtual TickMs tick_count() const = 0;
    // Starts a program with arguments (never through a shell); false when it cannot be started.
    virtual bool start_program(const std::string& program, const std::vector<std::string>& arguments) = 0;
    // Lets the window system catch up for a while (a hidden window disappears from the screen), with
    // no input delivered meanwhile.
    virtual void wait_ms(int milliseconds) = 0;
    // Another program's top-level window by its class (X11 WM_CLASS, either name); false when none.
    // `shown_state` gets its show state (SHOW_STATE_*).
    virtual bool find_window(const std::string& window_class, std::uint32_t* handle, int* shown_state) = 0;
    // Brings another program's window to the top.
    virtual void raise_window(std::uint32_t handle) = 0;
    // Asks another program's window to close, as its close button does.
    virtual void close_window(std::uint32_t handle) = 0;
    // The full path of an installed program found on the search path; empty when there is none.
    virtual std::string find_program(const std::string& name) = 0;
};

// The Qt system; makes the application object (high-DPI scaling off: client pixels are physical).
// Null when there is no display to open.
std::unique_ptr<System> make_qt_system(int& argc, char** argv);

}  // namespace platform::wb

namespace platform::wb {
// For tests of the Qt implementation: the colour (0x00RRGGBB) the window shows at client pixel (x, y),
// painted afresh; 0xFFFFFFFF when the window is not a Qt window or the point lies outside.
std::uint32_t presented_pixel(Window& window, int x, int y);
}  // namespace platform::wb
