// Other programs' top-level windows on X11, found by their WM_CLASS.
#include "platform/whiteboard/wb_x11_windows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace platform::wb {
namespace {

constexpr std::uint32_t ICONIC_STATE = 3;
constexpr int MAX_CHILDREN = 4096;  // a root with more children than this is not walked further

class X11Windows final : public ForeignWindows {
public:
    X11Windows(xcb_connection_t* c, int screen_number) : m_c(c) {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screen_number && it.rem; ++i) xcb_screen_next(&it);
        m_root = it.data ? it.data->root : 0;
        m_wm_state = atom("WM_STATE");
        m_protocols = atom("WM_PROTOCOLS");
        m_delete = atom("WM_DELETE_WINDOW");
    }
    ~X11Windows() override { xcb_disconnect(m_c); }

    bool find(const std::string& window_class, std::uint32_t* handle, int* shown_state) override {
        if (window_class.empty() || xcb_connection_has_error(m_c) || !m_root) return false;
        // Top-level windows are the root's children, or their children when a window manager frames
        // them.
        for (xcb_window_t top : children(m_root)) {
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
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, w, m_protocols, XCB_ATOM_ATOM, 0, 32), nullptr);
        if (!r) return false;
        const int n = xcb_get_property_value_length(r) / 4;
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
        bool found = false;
        for (int i = 0; i < n && !found; ++i) found = atoms[i] == m_delete;
        std::free(r);
        return found;
    }

    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, std::strlen(name), name), nullptr);
        if (!r) return XCB_ATOM_NONE;
        const xcb_atom_t a = r->atom;
        std::free(r);
        return a;
    }

    std::vector<xcb_window_t> children(xcb_window_t w) {
        std::vector<xcb_window_t> out;
        xcb_query_tree_reply_t* r = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, w), nullptr);
        if (!r) return out;
        const int n = xcb_query_tree_children_length(r);
        const xcb_window_t* list = xcb_query_tree_children(r);
        if (n > 0 && n <= MAX_CHILDREN) out.assign(list, list + n);
        std::free(r);
        return out;
    }

    // WM_CLASS holds two zero-terminated names: the instance and the class.
    bool has_class(xcb_window_t w, const std::string& window_class) {
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr);
        if (!r) return false;
        const int length = xcb_get_property_value_length(r);
        const std::string_view value(static_cast<const char*>(xcb_get_property_value(r)),
                                     length > 0 ? static_cast<std::size_t>(length) : 0);
        bool match = false;
        std::size_t start = 0;
        while (start < value.size() && !match) {
            std::size_t end = value.find('\0', start);
            if (end == std::string_view::npos) end = value.size();
            match = value.substr(start, end - start) == window_class;
            start = end + 1;
        }
        std::free(r);
        return match;
    }

    int show_state(xcb_window_t w) {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, w), nullptr);
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        if (m_wm_state != XCB_ATOM_NONE) {
            xcb_get_property_reply_t* r = xcb_get_property_reply(
                m_c, xcb_get_property(m_c, 0, w, m_wm_state, m_wm_state, 0, 2), nullptr);
            bool iconic = false;
            if (r && xcb_get_property_value_length(r) >= 4) {
                std::uint32_t state = 0;
                std::memcpy(&state, xcb_get_property_value(r), 4);
                iconic = state == ICONIC_STATE;
            }
            std::free(r);
            if (iconic) return SHOW_STATE_MINIMIZED;
        }
        return viewable ? SHOW_STATE_NORMAL : SHOW_STATE_HIDDEN;
    }

    xcb_connection_t* m_c;
    xcb_window_t m_root = 0;
    xcb_atom_t m_wm_state = XCB_ATOM_NONE;
    xcb_atom_t m_protocols = XCB_ATOM_NONE;
    xcb_atom_t m_delete = XCB_ATOM_NONE;
};

}  // namespace

bool x11_display_reachable() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool ok = c && !xcb_connection_has_error(c);
    if (c) xcb_disconnect(c);
    return ok;
}

bool x11_window_manager_running() {
    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    bool running = false;
    if (c && !xcb_connection_has_error(c)) {
        // A window manager owns the selection WM_S<screen> while it runs.
        const std::string name = "WM_S" + std::to_string(screen);
        xcb_intern_atom_reply_t* a =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, name.size(), name.c_str()), nullptr);
        if (a && a->atom != XCB_ATOM_NONE) {
            xcb_get_selection_owner_reply_t* o =
                xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, a->atom), nullptr);
            running = o && o->owner != XCB_NONE;
            std::free(o);
        }
        std::free(a);
    }
    if (c) xcb_disconnect(c);
    return running;
}

std::unique_ptr<ForeignWindows> open_x11_windows() {
    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return nullptr;
    }
    return std::make_unique<X11Windows>(c, screen);
}

}  // namespace platform::wb
