// Every request about another program's window goes through xcb: an error (the window has gone) comes
// back as a missing reply, where Xlib's default handler would end the process.

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/desktop/desktop_windows.h"
#include "platform/desktop/wm_class.h"
#include "platform/desktop/x11_queries.h"

namespace platform {
namespace {

constexpr std::uint32_t ICONIC_STATE = 3;
constexpr std::uint32_t SOURCE_PAGER = 2;  // a request on the user's behalf, not an application's
constexpr int MAX_CHILD_DEPTH = 4;

using x11::Reply;

class X11DesktopWindows final : public DesktopWindows {
public:
    explicit X11DesktopWindows(std::unique_ptr<x11::Connection> x)
        : m_x(std::move(x)), m_c(m_x->get()), m_root(m_x->root()) {
        m_client_list = m_x->atom("_NET_CLIENT_LIST");
        m_active = m_x->atom("_NET_ACTIVE_WINDOW");
        m_state = m_x->atom("_NET_WM_STATE");
        m_hidden = m_x->atom("_NET_WM_STATE_HIDDEN");
        m_fullscreen = m_x->atom("_NET_WM_STATE_FULLSCREEN");
        m_showing_desktop = m_x->atom("_NET_SHOWING_DESKTOP");
        m_wm_state = m_x->atom("WM_STATE");
    }

    DesktopWindow find(std::string_view window_class) override {
        const std::vector<DesktopWindow> all = find_all(window_class);
        return all.empty() ? NO_DESKTOP_WINDOW : all.front();
    }

    std::vector<DesktopWindow> find_all(std::string_view window_class) override {
        if (!usable()) return {};
        // The window manager's list of clients; without one, the root's children.
        std::vector<xcb_window_t> windows = u32_list(m_root, m_client_list, XCB_ATOM_WINDOW);
        if (windows.empty()) windows = children(m_root);
        return all_of_class(windows, window_class);
    }

    DesktopWindow find_child(DesktopWindow parent, std::string_view window_class) override {
        if (!usable() || !parent) return NO_DESKTOP_WINDOW;
        std::vector<xcb_window_t> level = children(parent);
        for (int depth = 0; depth < MAX_CHILD_DEPTH && !level.empty(); ++depth) {
            if (const DesktopWindow w = first_of_class(level, window_class)) return w;
            std::vector<xcb_window_t> next;
            for (const xcb_window_t w : level) {
                const std::vector<xcb_window_t> c = children(w);
                next.insert(next.end(), c.begin(), c.end());
            }
            level = std::move(next);
        }
        return NO_DESKTOP_WINDOW;
    }

    DesktopWindow foreground() override {
        if (!usable()) return NO_DESKTOP_WINDOW;
        const std::vector<xcb_window_t> active = u32_list(m_root, m_active, XCB_ATOM_WINDOW);
        if (!active.empty() && active[0] && active[0] != m_root) return active[0];
        Reply<xcb_get_input_focus_reply_t> f(
            xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
        if (!f || f->focus == XCB_INPUT_FOCUS_POINTER_ROOT || f->focus == m_root) return NO_DESKTOP_WINDOW;
        return f->focus;
    }

    DesktopWindow owner(DesktopWindow window) override {
        if (!usable() || !window) return NO_DESKTOP_WINDOW;
        const std::vector<xcb_window_t> t = u32_list(window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
        return t.empty() || t[0] == m_root ? NO_DESKTOP_WINDOW : t[0];
    }

    bool minimised(DesktopWindow window) override {
        if (!usable() || !window) return false;
        if (has_state(window, m_hidden)) return true;
        const std::vector<xcb_window_t> s = u32_list(window, m_wm_state, m_wm_state);
        return !s.empty() && s[0] == ICONIC_STATE;
    }

    bool fullscreen(DesktopWindow window) override {
        if (!usable() || !window) return false;
        if (has_state(window, m_fullscreen)) return true;
        // An unmanaged presentation window only covers the screen.
        Reply<xcb_get_geometry_reply_t> g(
            xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr));
        return g && g->width >= m_x->root_width() && g->height >= m_x->root_height();
    }

    void activate(DesktopWindow window) override {
        if (!usable() || !window) return;
        if (m_active != XCB_ATOM_NONE && !u32_list(m_root, m_active, XCB_ATOM_WINDOW).empty()) {
            client_message(window, m_active, {SOURCE_PAGER, XCB_CURRENT_TIME, 0, 0, 0});
        } else {
            xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
            const std::uint32_t above = XCB_STACK_MODE_ABOVE;
            xcb_configure_window(m_c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        }
        settle();
    }

    void show_desktop() override {
        if (!usable()) return;
        client_message(m_root, m_showing_desktop, {1, 0, 0, 0, 0});
        settle();
    }

private:
    bool usable() {
        if (!m_x->usable()) return false;
        // Errors of requests without replies (a window gone) queue as events; nothing needs them.
        while (xcb_generic_event_t* e = xcb_poll_for_event(m_c)) std::free(e);
        return true;
    }

    void settle() {
        Reply<xcb_get_input_focus_reply_t> f(
            xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }

    std::vector<xcb_window_t> u32_list(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type) {
        return m_x->words(w, prop, type);
    }

    std::vector<xcb_window_t> children(xcb_window_t w) { return m_x->children(w); }

    bool has_state(xcb_window_t w, xcb_atom_t state) {
        if (state == XCB_ATOM_NONE) return false;
        for (const xcb_atom_t a : u32_list(w, m_state, XCB_ATOM_ATOM))
            if (a == state) return true;
        return false;
    }

    // WM_CLASS holds the instance and the class name, each ended by a zero; either may match. The
    // requests are sent together and their replies collected after, one round trip for the list.
    std::vector<DesktopWindow> all_of_class(const std::vector<xcb_window_t>& windows,
                                            std::string_view window_class) {
        std::vector<xcb_get_property_cookie_t> cookies;
        cookies.reserve(windows.size());
        for (const xcb_window_t w : windows)
            cookies.push_back(xcb_get_property(m_c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256));
        std::vector<DesktopWindow> found;
        for (std::size_t i = 0; i < windows.size(); ++i) {
            Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(m_c, cookies[i], nullptr));
            if (!r) continue;
            const int len = xcb_get_property_value_length(r.p);
            const std::string_view value(static_cast<const char*>(xcb_get_property_value(r.p)),
                                         len > 0 ? static_cast<std::size_t>(len) : 0);
            if (wm_class_matches(value, window_class)) found.push_back(windows[i]);
        }
        return found;
    }
    DesktopWindow first_of_class(const std::vector<xcb_window_t>& windows, std::string_view window_class) {
        const std::vector<DesktopWindow> all = all_of_class(windows, window_class);
        return all.empty() ? NO_DESKTOP_WINDOW : all.front();
    }

    void client_message(xcb_window_t window, xcb_atom_t type, std::initializer_list<std::uint32_t> data) {
        if (type == XCB_ATOM_NONE) return;
        xcb_client_message_event_t ev;
        std::memset(&ev, 0, sizeof ev);
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = window;
        ev.type = type;
        int i = 0;
        for (const std::uint32_t d : data) ev.data.data32[i++] = d;
        xcb_send_event(m_c, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
    }

    std::unique_ptr<x11::Connection> m_x;
    xcb_connection_t* m_c;
    xcb_window_t m_root;
    xcb_atom_t m_client_list = XCB_ATOM_NONE;
    xcb_atom_t m_active = XCB_ATOM_NONE;
    xcb_atom_t m_state = XCB_ATOM_NONE;
    xcb_atom_t m_hidden = XCB_ATOM_NONE;
    xcb_atom_t m_fullscreen = XCB_ATOM_NONE;
    xcb_atom_t m_showing_desktop = XCB_ATOM_NONE;
    xcb_atom_t m_wm_state = XCB_ATOM_NONE;
};

}  // namespace

std::unique_ptr<DesktopWindows> open_x11_desktop_windows() {
    std::unique_ptr<x11::Connection> x = x11::Connection::open();
    if (!x) return nullptr;
    return std::make_unique<X11DesktopWindows>(std::move(x));
}

}  // namespace platform
