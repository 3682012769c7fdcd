#pragma once
// Touch and coloured-pen input of the whiteboard's main window: registration for touch, the watch on
// USB device arrival and removal, the pen reader's start and stop, and the two trackers whose events go
// to the board as contacts (source 0 touch, 1 coloured pen). UI thread only.

#include <cstdint>

#include "platform/touch/touch_input.h"
#include "platform/whiteboard/wb_platform.h"
#include "toolkit/input/app_trackers.h"

constexpr int APP_SOURCE_TOUCH = 0;
constexpr int APP_SOURCE_PEN = 1;
constexpr int APP_PEN_CONTACTS = 4;
constexpr platform::TickMs APP_PEN_POLL_MS = 3000;
constexpr std::uint32_t APP_TIMER_PEN_POLL = 10;
constexpr std::int32_t APP_NOTIFY_RECREATE_TOOL = 0x40000;

// The coloured-pen reader's entry points; the library's by default.
struct app_pen_reader {
    int (*is_device_exist)() = nullptr;
    int (*start_read_data)(const void* window) = nullptr;  // a HueProbeWindow*
    int (*stop_read_data)() = nullptr;
};
// The coloured-pen library's (library toolkit_input_hueprobe, linked by the program that reads pens).
app_pen_reader app_hueprobe_reader();
// The reader the shell starts; none until the program sets one (no device is ever found).
void app_set_pen_reader(const app_pen_reader& reader);
const app_pen_reader& app_pen_reader_in_use();

// What the input asks of the shell.
class app_input_host {
public:
    virtual ~app_input_host() = default;
    virtual bool pen_tool_active() const = 0;
    virtual void set_pen_tool_active(bool active) = 0;
    virtual int ui_mode() const = 0;
    // One contact event for the board (the shell applies its own gates).
    virtual void contact(int source, int x, int y, int slot, int kind) = 0;
    // Runs the notification queue and repaints what changed.
    virtual void run_notify() = 0;
    virtual void post_notify(std::int32_t key, std::int32_t value) = 0;
    virtual platform::TickMs now() const = 0;
};

struct app_input_state {
    platform::touch::InputApi* api = nullptr;  // null: the system has no touch functions
    app_pen_reader reader;
    app_input_host* host = nullptr;
    bool touch_registered = false;
    int max_contacts = 0;  // registered for this many contacts (0..4)
    int pen_limit = 0;
    bool pen_device_wanted = false;
    bool reader_running = false;
    bool notifications = false;
    app_touch_event* touch = nullptr;
    trel_event* pens = nullptr;
};

app_input_state& app_input();

// 1 when touch functions exist (the system offers them).
int app_bind_touch_api(platform::wb::System* system);
void app_create_input_state(platform::wb::System* system, app_input_host* host, bool color_same,
                            const app_pen_reader& reader = app_pen_reader_in_use());
// For tests: the touch functions to use instead of the system's (null: none).
void app_override_touch_api(platform::touch::InputApi* api);
void app_destroy_input_state();

int app_register_touch(platform::wb::Window* window);
int app_register_device_notification(platform::wb::Window* window);
void app_start_input(platform::wb::Window* window);
void app_stop_input(platform::wb::Window* window);
void app_reset_trackers();
void app_on_device_change(platform::wb::Window* window, std::uintptr_t wparam);
void app_on_pen_poll(platform::wb::Window* window);
void app_on_touch(platform::wb::Window* window, std::uintptr_t wparam, std::intptr_t lparam);
void app_on_pen_message(platform::wb::Window* window, std::uintptr_t wparam, std::intptr_t lparam);
