#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/desktop/desktop_windows.h"

namespace platform {
namespace {

// Windows of "another program" on the test display, made with a connection of their own.
class OtherProgram {
public:
    OtherProgram() : c(xcb_connect(nullptr, nullptr)) {
        const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        root = s->root;
        root_w = s->width_in_pixels;
        root_h = s->height_in_pixels;
    }
    ~OtherProgram() { xcb_disconnect(c); }
    xcb_window_t window(const std::string& instance, const std::string& cls, xcb_window_t parent = 0,
                        int w = 200, int h = 100) {
        const xcb_window_t id = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, id, parent ? parent : root, 0, 0, w, h, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        const std::string value = instance + '\0' + cls + '\0';
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, value.size(),
                            value.data());
        xcb_map_window(c, id);
        sync();
        return id;
    }
    void transient_for(xcb_window_t w, xcb_window_t owner) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                            &owner);
        sync();
    }
    void destroy(xcb_window_t w) {
        xcb_destroy_window(c, w);
        sync();
    }
    void sync() { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

    xcb_connection_t* c;
    xcb_window_t root = 0;
    int root_w = 0;
    int root_h = 0;
};

TEST(DesktopWindows, FindsOwnersAndSurvivesWindowsThatGo) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    const std::unique_ptr<DesktopWindows> desk = open_x11_desktop_windows();
    ASSERT_TRUE(desk);
    OtherProgram other;
    const xcb_window_t show = other.window("POWERPNT", "screenClass");
    const xcb_window_t pane = other.window("pane", "paneClassDC", show, 50, 50);
    const xcb_window_t dialog = other.window("dlg", "Dialog");
    other.transient_for(dialog, show);

    EXPECT_EQ(desk->find("screenClass"), show);
    EXPECT_EQ(desk->find("POWERPNT"), show);  // the instance name counts too
    EXPECT_EQ(desk->find("PP11FrameClass"), 0u);
    EXPECT_EQ(desk->find_child(show, "paneClassDC"), pane);
    EXPECT_EQ(desk->find_child(dialog, "paneClassDC"), 0u);
    EXPECT_EQ(desk->owner(dialog), show);
    EXPECT_EQ(desk->owner(show), 0u);
    EXPECT_FALSE(desk->minimised(show));
    EXPECT_FALSE(desk->fullscreen(show));

    desk->activate(dialog);
    EXPECT_EQ(desk->foreground(), dialog);
    desk->activate(show);
    EXPECT_EQ(desk->foreground(), show);

    // A full-screen window without a window manager only covers the screen.
    const xcb_window_t full =
        other.window("libreoffice", "libreoffice-impress", 0, other.root_w, other.root_h);
    EXPECT_TRUE(desk->fullscreen(full));
    // The office suite's show shares its instance name with the editor that came first: every window
    // of the name is found, in order.
    const xcb_window_t presenting = other.window("libreoffice", "LibreOffice 7.4");
    EXPECT_EQ(desk->find_all("libreoffice"), (std::vector<DesktopWindow>{full, presenting}));
    EXPECT_EQ(desk->find_all("LibreOffice 7.4"), (std::vector<DesktopWindow>{presenting}));
    EXPECT_EQ(desk->find("libreoffice"), full);
    other.destroy(presenting);

    // Gone between the finding and the asking: answers of nothing, no end of the process.
    other.destroy(dialog);
    EXPECT_EQ(desk->owner(dialog), 0u);
    EXPECT_FALSE(desk->minimised(dialog));
    EXPECT_FALSE(desk->fullscreen(dialog));
    EXPECT_EQ(desk->find_child(dialog, "x"), 0u);
    desk->activate(dialog);
    desk->show_desktop();
    EXPECT_EQ(desk->find("Dialog"), 0u);
    EXPECT_EQ(desk->find("screenClass"), show);
    other.destroy(show);
    other.destroy(full);
    EXPECT_EQ(desk->find("screenClass"), 0u);
}

}  // namespace
}  // namespace platform
