// Other programs' top-level windows on X11, found by their WM_CLASS.
#include "platform/whiteboard/wb_x11_windows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

#include "platform/desktop/wm_class.h"
#include "platform/desktop/x11_queries.h"

namespace platform::wb {
namespace {

constexpr std::uint32_t ICONIC_STATE = 3;
constexpr std::size_t MAX_CHILDREN = 4096;  // a root with more children than this is not walked further

class X11Windows final : public ForeignWindows {
public:
    explicit X11Windows(std::unique_ptr<x11::Connection> x) : m_x(std::move(x)), m_c(m_x->get()) {
        m_wm_state = m_x->atom("WM_STATE");
        m_protocols = m_x->atom("WM_PROTOCOLS");
        m_delete = m_x->atom("WM_DELETE_WINDOW");
    }

    bool find(const std::string& window_class, std::uint32_t* handle, int* shown_state) override {
        if (window_class.empty() || !m_x->usable()) return false;
        // Top-level windows are the root's children, or their children when a window manager frames
        // them.
        for (xcb_window_t top : children(m_x->root())) {
            xcb_window_t found = 0;
            if (has_class(top, window_class)) {
                found = top;
            } else {
                for (xcb_window_t inner : children(top))
                    if (has_class(inner, window_class)) {
                        found = inner;
                        break;
                    }
            }
            if (!found) continue;
            if (handle) *handle = found;
            if (shown_state) *shown_state = show_state(found);
            return true;
        }
        return false;
    }

    void raise(std::uint32_t handle) override {
        if (!handle || xcb_connection_has_error(m_c)) return;
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_map_window(m_c, handle);
        xcb_configure_window(m_c, handle, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_flush(m_c);
    }

    void close(std::uint32_t handle) override {
        if (!handle || xcb_connection_has_error(m_c) || m_protocols == XCB_ATOM_NONE ||
            m_delete == XCB_ATOM_NONE || !takes_delete(handle))
            return;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = handle;
        event.type = m_protocols;
        event.data.data32[0] = m_delete;
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_c, 0, handle, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_flush(m_c);
    }

private:
    bool takes_delete(xcb_window_t w) {
        for (const xcb_atom_t a : m_x->words(w, m_protocols, XCB_ATOM_ATOM, 32))
            if (a == m_delete) return true;
        return false;
    }

    std::vector<xcb_window_t> children(xcb_window_t w) {
        std::vector<xcb_window_t> out = m_x->children(w);
        if (out.size() > MAX_CHILDREN) out.clear();
        return out;
    }

    bool has_class(xcb_window_t w, const std::string& window_class) {
        return wm_class_matches(m_x->property(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256), window_class);
    }

    int show_state(xcb_window_t w) {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, w), nullptr);
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        const std::vector<std::uint32_t> state = m_x->words(w, m_wm_state, m_wm_state, 2);
        if (!state.empty() && state[0] == ICONIC_STATE) return SHOW_STATE_MINIMIZED;
        return viewable ? SHOW_STATE_NORMAL : SHOW_STATE_HIDDEN;
    }

    std::unique_ptr<x11::Connection> m_x;
    xcb_connection_t* m_c;
    xcb_atom_t m_wm_state = XCB_ATOM_NONE;
    xcb_atom_t m_protocols = XCB_ATOM_NONE;
    xcb_atom_t m_delete = XCB_ATOM_NONE;
};

}  // namespace

bool x11_display_reachable() {
    return x11::Connection::open() != nullptr;
}

bool x11_window_manager_running() {
    const std::unique_ptr<x11::Connection> x = x11::Connection::open();
    if (!x) return false;
    // A window manager owns the selection WM_S<screen> while it runs.
    const std::string name = "WM_S" + std::to_string(x->screen_number());
    xcb_connection_t* c = x->get();
    x11::Reply<xcb_intern_atom_reply_t> a(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, name.size(), name.c_str()), nullptr));
    if (!a || a->atom == XCB_ATOM_NONE) return false;
    x11::Reply<xcb_get_selection_owner_reply_t> o(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, a->atom), nullptr));
    return o && o->owner != XCB_NONE;
}

std::unique_ptr<ForeignWindows> open_x11_windows() {
    std::unique_ptr<x11::Connection> x = x11::Connection::open();
    if (!x) return nullptr;
    return std::make_unique<X11Windows>(std::move(x));
}

}  // namespace platform::wb
