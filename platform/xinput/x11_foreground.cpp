#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/xinput/foreground_window.h"

namespace platform {
namespace {

// A window manager puts the top-level window's WM_CLASS on a frame's child, not on the focus window
// itself, so the walk up the tree is bounded.
constexpr int MAX_TREE_STEPS = 16;
constexpr std::uint32_t ICONIC_STATE = 3;

class X11Foreground final : public ForegroundSource {
public:
    explicit X11Foreground(xcb_connection_t* c, int screen_number) : m_c(c) {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screen_number && it.rem; ++i) xcb_screen_next(&it);
        m_root = it.data ? it.data->root : 0;
        m_active = atom("_NET_ACTIVE_WINDOW");
        m_state = atom("_NET_WM_STATE");
        m_hidden = atom("_NET_WM_STATE_HIDDEN");
        m_wm_state = atom("WM_STATE");
    }
    ~X11Foreground() override { xcb_disconnect(m_c); }

    ForegroundWindow foreground() override {
        ForegroundWindow w;
        if (xcb_connection_has_error(m_c) || !m_root) return w;
        xcb_window_t win = active_window();
        if (!win) {
            xcb_get_input_focus_reply_t* f =
                xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr);
            if (f) {
                win = f->focus;
                std::free(f);
            }
            if (win == XCB_INPUT_FOCUS_POINTER_ROOT || win == m_root) win = 0;
        }
        for (int step = 0; win && step < MAX_TREE_STEPS; ++step) {
            if (read_class(win, w)) break;
            win = parent_of(win);
        }
        if (!win) return ForegroundWindow{};
        w.id = win;
        w.minimised = minimised(win);
        return w;
    }

private:
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, std::strlen(name), name), nullptr);
        if (!r) return XCB_ATOM_NONE;
        const xcb_atom_t a = r->atom;
        std::free(r);
        return a;
    }

    // The property's bytes; empty when absent or on error (a window may vanish at any time).
    std::string property(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type) {
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, w, prop, type, 0, 1024), nullptr);
        if (!r) return {};
        const int len = xcb_get_property_value_length(r);
        std::string out(static_cast<const char*>(xcb_get_property_value(r)), len > 0 ? len : 0);
        std::free(r);
        return out;
    }

    static std::uint32_t first_u32(const std::string& bytes) {
        if (bytes.size() < 4) return 0;
        std::uint32_t v;
        std::memcpy(&v, bytes.data(), 4);
        return v;
    }

    xcb_window_t active_window() {
        if (m_active == XCB_ATOM_NONE) return 0;
        return first_u32(property(m_root, m_active, XCB_ATOM_WINDOW));
    }

    bool read_class(xcb_window_t w, ForegroundWindow& out) {
        const std::string v = property(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
        if (v.empty()) return false;
        // Two NUL-terminated strings: instance, then class.
        const std::size_t cut = v.find('\0');
        out.instance_name = v.substr(0, cut);
        if (cut != std::string::npos) {
            const std::string rest = v.substr(cut + 1);
            out.class_name = rest.substr(0, rest.find('\0'));
        }
        return true;
    }

    xcb_window_t parent_of(xcb_window_t w) {
        xcb_query_tree_reply_t* r = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, w), nullptr);
        if (!r) return 0;
        const xcb_window_t p = r->parent;
        std::free(r);
        return p == m_root ? 0 : p;
    }

    bool minimised(xcb_window_t w) {
        if (m_state != XCB_ATOM_NONE && m_hidden != XCB_ATOM_NONE) {
            const std::string states = property(w, m_state, XCB_ATOM_ATOM);
            for (std::size_t i = 0; i + 4 <= states.size(); i += 4)
                if (first_u32(states.substr(i, 4)) == m_hidden) return true;
        }
        if (m_wm_state != XCB_ATOM_NONE)
            return first_u32(property(w, m_wm_state, m_wm_state)) == ICONIC_STATE;
        return false;
    }

    xcb_connection_t* m_c;
    xcb_window_t m_root = 0;
    xcb_atom_t m_active = XCB_ATOM_NONE, m_state = XCB_ATOM_NONE, m_hidden = XCB_ATOM_NONE,
               m_wm_state = XCB_ATOM_NONE;
};

}  // namespace

std::unique_ptr<ForegroundSource> open_x11_foreground() {
    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return nullptr;
    }
    return std::make_unique<X11Foreground>(c, screen);
}

}  // namespace platform
