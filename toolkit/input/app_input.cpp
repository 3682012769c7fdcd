#include "toolkit/input/app_input.h"

#include <algorithm>

#include "board/tools/pen_tool_classes.h"
#include "hueprobe/hueprobe_window.h"
#include "platform/debug_log.h"

namespace touch = platform::touch;
namespace wb = platform::wb;

namespace {

app_input_state g_input;
HueProbeWindow g_reader_window;
bool g_api_overridden = false;
touch::InputApi* g_api_override = nullptr;

// What the pen tools learn about this input.
void publish() {
    board::pen_input_info& info = board::pen_input();
    info.touch_registered = g_input.touch_registered;
    info.touch_contacts = g_input.touch_registered ? g_input.max_contacts : 0;
    info.pen_contacts = g_input.pen_limit;
    info.primary_contact = g_input.touch ? g_input.touch->primary_slot() : -1;
}

void unregister_touch(wb::Window* window) {
    if (!g_input.touch_registered) return;
    if (g_input.api && window) g_input.api->unregister_touch_window(window->id());
    g_input.touch_registered = false;
    g_input.max_contacts = 0;
    publish();
}

// HPRStartReadData: 1 is reading; 0 (a thread did not start, nothing left running) and -1 are not.
void start_reader(wb::Window* window) {
    g_input.reader_running = false;
    if (!g_input.reader.start_read_data || !window) return;
    g_reader_window = HueProbeWindow{window, window->id()};
    const int result = g_input.reader.start_read_data(&g_reader_window);
    g_input.reader_running = result == 1;
    if (!g_input.reader_running) platform::debug_output("quillbox: the coloured pens are not read");
}

void stop_reader() {
    if (g_input.reader.stop_read_data) g_input.reader.stop_read_data();
    g_input.reader_running = false;
}

bool pen_device_present() {
    return g_input.reader.is_device_exist && g_input.reader.is_device_exist() != 0;
}

bool pen_tool_active() {
    return g_input.host && g_input.host->pen_tool_active();
}

platform::TickMs now() {
    return g_input.host ? g_input.host->now() : platform::SteadyClock::instance().now_ms();
}

}  // namespace

app_input_state& app_input() {
    return g_input;
}

app_pen_reader& reader_in_use() {
    static app_pen_reader reader;
    return reader;
}

void app_set_pen_reader(const app_pen_reader& reader) {
    reader_in_use() = reader;
}

const app_pen_reader& app_pen_reader_in_use() {
    return reader_in_use();
}

void app_override_touch_api(touch::InputApi* api) {
    g_api_overridden = true;
    g_api_override = api;
}

int app_bind_touch_api(wb::System* system) {
    if (g_api_overridden)
        g_input.api = g_api_override;
    else
        g_input.api = system ? system->input_api() : nullptr;
    return g_input.api ? 1 : 0;
}

void app_create_input_state(wb::System* system, app_input_host* host, bool color_same,
                            const app_pen_reader& reader) {
    app_destroy_input_state();
    app_bind_touch_api(system);
    g_input.host = host;
    g_input.reader = reader;
    g_input.touch = new app_touch_event();
    g_input.pens = new trel_event();
    g_input.pen_device_wanted = !color_same;
    g_input.reader_running = false;
    g_input.pen_limit = APP_PEN_CONTACTS;
    board::pen_input_info& info = board::pen_input();
    info.set_pen_tool_active = [](bool active) {
        if (g_input.host) g_input.host->set_pen_tool_active(active);
    };
    info.move_cursor = [](int x, int y) {
        if (g_input.api) g_input.api->set_cursor_pos(x, y);
    };
    publish();
}

void app_destroy_input_state() {
    if (g_input.notifications && g_input.api) g_input.api->unregister_device_notification();
    delete g_input.touch;
    delete g_input.pens;
    g_input = app_input_state{};
    board::pen_input() = board::pen_input_info{};
}

int app_register_touch(wb::Window* window) {
    unregister_touch(window);
    if (!g_input.api || !window) return 0;
    const touch::TouchCaps caps = g_input.api->touch_caps();
    const int maximum = caps.max_touches & 0xFF;
    if (!(caps.digitizer & (touch::NID_READY | touch::NID_MULTI_INPUT)) || maximum < 2) return 0;
    if (!g_input.api->register_touch_window(window->id())) return 0;
    g_input.touch_registered = true;
    g_input.max_contacts = std::min(maximum, APP_CONTACT_SLOTS);
    publish();
    return 1;
}

int app_register_device_notification(wb::Window* window) {
    if (!g_input.pen_device_wanted || !g_input.api || !window) return 0;
    g_input.notifications = g_input.api->register_device_notification(*window, window->id());
    return g_input.notifications ? 1 : 0;
}

void app_start_input(wb::Window* window) {
    app_register_touch(window);
    app_register_device_notification(window);
    if (g_input.pen_device_wanted) start_reader(window);
}

void app_stop_input(wb::Window* window) {
    unregister_touch(window);
    if (g_input.pen_device_wanted && g_input.reader_running) stop_reader();
    app_reset_trackers();
}

void app_reset_trackers() {
    if (g_input.touch_registered && g_input.touch) g_input.touch->reset();
    if (g_input.reader_running && g_input.pens) g_input.pens->reset();
    publish();
}

void app_on_device_change(wb::Window* window, std::uintptr_t wparam) {
    if (!g_input.pen_device_wanted || !window) return;
    if (wparam == touch::DBT_DEVICEARRIVAL) {
        window->kill_timer(APP_TIMER_PEN_POLL);
        window->set_timer(APP_TIMER_PEN_POLL, APP_PEN_POLL_MS);
        return;
    }
    if (wparam != touch::DBT_DEVICEREMOVECOMPLETE || pen_device_present()) return;
    // The pen device went away. Touch stays as it is: it never depended on that device. The reader is
    // stopped so that its threads are joined now rather than never.
    if (g_input.reader_running) {
        stop_reader();
        if (pen_tool_active() && g_input.host) g_input.host->post_notify(APP_NOTIFY_RECREATE_TOOL, 0);
    }
}

void app_on_pen_poll(wb::Window* window) {
    if (!window) return;
    window->kill_timer(APP_TIMER_PEN_POLL);
    if (pen_device_present()) {
        app_register_touch(window);
        if (g_input.pen_device_wanted) {
            start_reader(window);
            if (pen_tool_active() && g_input.host) g_input.host->post_notify(APP_NOTIFY_RECREATE_TOOL, 0);
        }
    }
    app_reset_trackers();
}

void app_on_touch(wb::Window* window, std::uintptr_t wparam, std::intptr_t lparam) {
    if (!pen_tool_active() || !g_input.touch || !g_input.host) return;
    const int count = static_cast<int>(std::min<std::uintptr_t>(wparam, APP_TOUCH_BATCH));
    touch::TouchInput inputs[APP_TOUCH_BATCH];
    bool read = false;
    int ox = 0, oy = 0;
    if (count > 0 && g_input.api) {
        read = g_input.api->get_touch_input_info(lparam, static_cast<unsigned>(count), inputs,
                                                 static_cast<int>(sizeof(touch::TouchInput)));
        g_input.api->close_touch_input_handle(lparam);
        if (window) g_input.api->client_origin(window->id(), &ox, &oy);
    }
    if (g_input.touch->take(read ? inputs : nullptr, count, now(), ox, oy)) {
        for (int i = 0; i < g_input.touch->event_count(); ++i) {
            const app_contact_event e = g_input.touch->event(i);
            if (g_input.host->ui_mode() != 0) continue;
            // The primary contact draws through its mouse messages; the tools tell it by its slot.
            const int primary = g_input.touch->primary_slot();
            board::pen_input().primary_contact = e.primary ? e.slot : (primary == e.slot ? -1 : primary);
            g_input.host->contact(APP_SOURCE_TOUCH, e.x, e.y, e.slot, e.kind);
        }
        publish();
    }
    const int mode = g_input.host->ui_mode();
    if (mode == 0 || mode == 1) g_input.host->run_notify();
}

void app_on_pen_message(wb::Window* window, std::uintptr_t wparam, std::intptr_t lparam) {
    (void)window;
    if (!pen_tool_active() || !g_input.pens || !g_input.host) return;
    if (g_input.pens->take(wparam, lparam, now()) && g_input.host->ui_mode() == 0) {
        const app_contact_event& e = g_input.pens->current();
        g_input.host->contact(APP_SOURCE_PEN, e.x, e.y, e.slot, e.kind);
    }
    g_input.host->run_notify();
}
