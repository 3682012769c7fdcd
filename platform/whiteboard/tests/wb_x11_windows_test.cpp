// Other programs' windows on a real X display (no window manager): found by either class name, at the
// top or inside a frame, with their show state; raised; asked to close only when they take the request.
#include "platform/whiteboard/wb_x11_windows.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace platform::wb {
namespace {

// Windows of "another program", on a connection of their own.
class OtherProgram {
public:
    OtherProgram() : c(xcb_connect(nullptr, nullptr)) {
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    }
    ~OtherProgram() { xcb_disconnect(c); }
    xcb_window_t window(const std::string& wm_class, xcb_window_t parent = 0, bool mapped = true) {
        const xcb_window_t id = xcb_generate_id(c);
        const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, id, parent ? parent : root, 0, 0, 80, 60, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        if (!wm_class.empty())
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                                wm_class.size(), wm_class.data());
        if (mapped) xcb_map_window(c, id);
        sync();
        return id;
    }
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }
    void set_atoms(xcb_window_t w, const char* prop, const char* type, std::vector<std::uint32_t> values) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(prop), atom(type), 32, values.size(),
                            values.data());
        sync();
    }
    void sync() { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }
    // Whether a WM_DELETE_WINDOW request has come for `w` (waits a little for it).
    bool asked_to_close(xcb_window_t w) {
        for (int i = 0; i < 50; ++i) {
            sync();
            while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
                const bool hit = (e->response_type & 0x7F) == XCB_CLIENT_MESSAGE &&
                                 reinterpret_cast<xcb_client_message_event_t*>(e)->window == w &&
                                 reinterpret_cast<xcb_client_message_event_t*>(e)->data.data32[0] ==
                                     atom("WM_DELETE_WINDOW");
                std::free(e);
                if (hit) return true;
            }
        }
        return false;
    }

    xcb_connection_t* c;
    xcb_window_t root = 0;
};

int state_of(ForeignWindows& windows, const std::string& cls) {
    std::uint32_t handle = 0;
    int state = -1;
    return windows.find(cls, &handle, &state) ? state : -1;
}

TEST(WbX11Windows, FindsRaisesAndClosesOtherProgramsWindows) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    // The other program connects first: the server resets when its last client leaves.
    OtherProgram other;
    ASSERT_TRUE(x11_display_reachable());
    const std::unique_ptr<ForeignWindows> windows = open_x11_windows();
    ASSERT_TRUE(windows);
    const std::string probe("qbprobe\0QbProbeClass\0", 21);
    const xcb_window_t top = other.window(probe);
    const xcb_window_t frame = other.window("");
    const xcb_window_t framed = other.window(std::string("inner\0QbFramedClass\0", 20), frame);
    const xcb_window_t hidden = other.window(std::string("hid\0QbHiddenClass\0", 18), 0, false);

    std::uint32_t handle = 0;
    int state = -1;
    EXPECT_TRUE(windows->find("QbProbeClass", &handle, &state));
    EXPECT_EQ(handle, top);
    EXPECT_EQ(state, SHOW_STATE_NORMAL);
    EXPECT_TRUE(windows->find("qbprobe", &handle, nullptr));  // the instance name counts too
    EXPECT_EQ(handle, top);
    EXPECT_TRUE(windows->find("QbFramedClass", &handle, nullptr));
    EXPECT_EQ(handle, framed);
    EXPECT_FALSE(windows->find("QbNoSuchClass", &handle, &state));
    EXPECT_FALSE(windows->find("", &handle, &state));
    EXPECT_FALSE(windows->find("QbProbe", &handle, &state));  // whole names only

    EXPECT_EQ(state_of(*windows, "QbHiddenClass"), SHOW_STATE_HIDDEN);
    windows->raise(hidden);
    other.sync();
    EXPECT_EQ(state_of(*windows, "QbHiddenClass"), SHOW_STATE_NORMAL);
    other.set_atoms(top, "WM_STATE", "WM_STATE", {3, 0});  // iconic
    EXPECT_EQ(state_of(*windows, "QbProbeClass"), SHOW_STATE_MINIMIZED);

    // Only a window that lists WM_DELETE_WINDOW among its protocols is asked.
    windows->close(framed);
    EXPECT_FALSE(other.asked_to_close(framed));
    other.set_atoms(top, "WM_PROTOCOLS", "ATOM",
                    {other.atom("WM_TAKE_FOCUS"), other.atom("WM_DELETE_WINDOW")});
    windows->close(top);
    EXPECT_TRUE(other.asked_to_close(top));
    windows->close(0);  // nothing to close

    // A window that has gone is simply not found.
    xcb_destroy_window(other.c, top);
    other.sync();
    EXPECT_FALSE(windows->find("QbProbeClass", &handle, &state));
}

}  // namespace
}  // namespace platform::wb
