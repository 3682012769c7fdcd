#include "platform/uinput/root_screen.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

// One connection for the process's life, made on first use and remade after the server went away.
struct XState {
    std::mutex mutex;
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    ScreenSize last;
    TickMs asked_at = 0;
    bool asked = false;

    bool connect() {
        if (connection && !xcb_connection_has_error(connection)) return true;
        if (connection) xcb_disconnect(connection);
        connection = nullptr;
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) return false;
        int screen_number = 0;
        xcb_connection_t* c = xcb_connect(nullptr, &screen_number);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return false;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screen_number && it.rem; ++i) xcb_screen_next(&it);
        if (!it.rem) {
            xcb_disconnect(c);
            return false;
        }
        connection = c;
        root = it.data->root;
        return true;
    }

    ScreenSize ask() {
        if (!connect()) return {};
        xcb_get_geometry_reply_t* reply =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, root), nullptr);
        if (!reply) return {};
        const ScreenSize s{reply->width, reply->height};
        std::free(reply);
        return s;
    }
};

// Never destroyed, for threads that still ask while the program ends; the system closes the connection.
XState& x_state() {
    static XState& state = *new XState;
    return state;
}

}  // namespace

RootScreen& RootScreen::instance() {
    static RootScreen screen;
    return screen;
}

ScreenSize RootScreen::size() {
    XState& x = x_state();
    std::lock_guard lock(x.mutex);
    const TickMs now = SteadyClock::instance().now_ms();
    if (!x.asked || ticks_between(x.asked_at, now) >= REFRESH_MS) {
        x.last = x.ask();
        x.asked_at = now;
        x.asked = true;
    }
    return x.last;
}

void RootScreen::refresh() {
    XState& x = x_state();
    std::lock_guard lock(x.mutex);
    x.asked = false;
}

}  // namespace platform
