#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/desktop/wm_class.h"
#include "platform/desktop/x11_queries.h"
#include "platform/xinput/foreground_window.h"

namespace platform {
namespace {

// A window manager puts the top-level window's WM_CLASS on a frame's child, not on the focus window
// itself, so the walk up the tree is bounded.
constexpr int MAX_TREE_STEPS = 16;
constexpr std::uint32_t ICONIC_STATE = 3;

class X11Foreground final : public ForegroundSource {
public:
    explicit X11Foreground(std::unique_ptr<x11::Connection> x)
        : m_x(std::move(x)), m_c(m_x->get()), m_root(m_x->root()) {
        m_active = m_x->atom("_NET_ACTIVE_WINDOW");
        m_state = m_x->atom("_NET_WM_STATE");
        m_hidden = m_x->atom("_NET_WM_STATE_HIDDEN");
        m_wm_state = m_x->atom("WM_STATE");
    }

    ForegroundWindow foreground() override {
        ForegroundWindow w;
        if (!m_x->usable()) return w;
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
            win = m_x->parent(win);
        }
        if (!win) return ForegroundWindow{};
        w.id = win;
        w.minimised = minimised(win);
        return w;
    }

private:
    // The property's bytes; empty when absent or on error (a window may vanish at any time).
    std::string property(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type) {
        return m_x->property(w, prop, type, 1024);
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
        const WmClass c = split_wm_class(v);
        out.instance_name = c.instance;
        out.class_name = c.window_class;
        return true;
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

    std::unique_ptr<x11::Connection> m_x;
    xcb_connection_t* m_c;
    xcb_window_t m_root;
    xcb_atom_t m_active = XCB_ATOM_NONE, m_state = XCB_ATOM_NONE, m_hidden = XCB_ATOM_NONE,
               m_wm_state = XCB_ATOM_NONE;
};

}  // namespace

std::unique_ptr<ForegroundSource> open_x11_foreground() {
    std::unique_ptr<x11::Connection> x = x11::Connection::open();
    if (!x) return nullptr;
    return std::make_unique<X11Foreground>(std::move(x));
}

}  // namespace platform
