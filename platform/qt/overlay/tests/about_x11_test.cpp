// The About box's opacity on a real X display: each step must reach the server at once (a compositing
// manager reads it from there), not only when something else happens to flush the connection.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/qt/application.h"
#include "platform/qt/overlay/about_window.h"
#include "platform/qt/tests/frame_hints.h"

namespace platform::qt {
namespace {

int g_argc = 1;
char g_name[] = "platform_about_x11_test";
char* g_argv[] = {g_name, nullptr};

// The opacity property of the top-level window named `title`, read on a connection of its own; -1 when
// there is none.
double server_opacity(const std::string& title) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const char* name = "_NET_WM_WINDOW_OPACITY";
    xcb_intern_atom_reply_t* a =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t opacity = a ? a->atom : 0;
    std::free(a);
    double result = -1;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    const xcb_window_t* kids = tree ? xcb_query_tree_children(tree) : nullptr;
    for (int i = 0; tree && i < xcb_query_tree_children_length(tree); ++i) {
        xcb_get_property_reply_t* n = xcb_get_property_reply(
            c, xcb_get_property(c, 0, kids[i], XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 64), nullptr);
        const bool match = n && std::string(static_cast<const char*>(xcb_get_property_value(n)),
                                            xcb_get_property_value_length(n)) == title;
        std::free(n);
        if (!match) continue;
        xcb_get_property_reply_t* p = xcb_get_property_reply(
            c, xcb_get_property(c, 0, kids[i], opacity, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        if (p && xcb_get_property_value_length(p) == 4)
            result = *static_cast<const std::uint32_t*>(xcb_get_property_value(p)) / 4294967295.0;
        std::free(p);
    }
    std::free(tree);
    xcb_disconnect(c);
    return result;
}

TEST(AboutWindowOnX11, EachOpacityStepReachesTheServer) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    Application app(g_argc, g_argv);
    AboutWindow w({u"About on X", u"p", u"c", u"OK", u"v", u"d"});
    w.show();
    Application::process_events();
    // No event is handled between the step and the reading.
    for (const int alpha : {26, 128, 229}) {
        w.set_alpha(alpha);
        EXPECT_NEAR(server_opacity("About on X"), alpha / 255.0, 0.01) << "alpha " << alpha;
    }
}

TEST(AboutWindowOnX11, OffersNoMinimiseOrMaximiseBox) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    Application app(g_argc, g_argv);
    AboutWindow w({u"About the frame", u"p", u"c", u"OK", u"v", u"d"});
    w.show();
    Application::process_events();
    testing::FrameHints hints;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowTitle() == QStringLiteral("About the frame"))
            hints = testing::read_frame_hints(static_cast<std::uint32_t>(top->winId()));
    ASSERT_TRUE(hints.found);
    EXPECT_FALSE(hints.offers_minimise());
    EXPECT_FALSE(hints.offers_maximise());
}

}  // namespace
}  // namespace platform::qt
