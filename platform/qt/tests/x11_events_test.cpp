// The global hot key on a real X display (the test run's Xvfb): Ctrl+Q reaches the window as WM_HOTKEY,
// also with Num Lock on; Q alone does not.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <thread>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "platform/qt/application.h"
#include "platform/qt/qt_message_loop.h"
#include "platform/qt/system_events.h"

namespace platform::qt {
namespace {

struct Recorder final : MessageHandler {
    std::vector<Message> seen;
    void on_message(const Message& m) override { seen.push_back(m); }
};

void pump_for(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void press(Display* d, const std::vector<KeySym>& held, KeySym key) {
    for (KeySym k : held) XTestFakeKeyEvent(d, XKeysymToKeycode(d, k), True, 0);
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, key), True, 0);
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, key), False, 0);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, *it), False, 0);
    XFlush(d);
}

TEST(X11HotKey, CtrlQReachesTheWindow) {
    const char* display_name = std::getenv("DISPLAY");
    if (!display_name || !*display_name) GTEST_SKIP() << "no X display";
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int argc = 1;
    char name[] = "x11_events_test";
    char* argv[] = {name, nullptr};
    Application app(argc, argv);
    QtMessageLoop loop;
    Recorder r;
    const WindowId w = loop.add_window(r);
    SystemEvents events(loop, w);
    ASSERT_TRUE(events.grab_ctrl_q());
    EXPECT_TRUE(events.watch_displays());

    Display* d = XOpenDisplay(display_name);
    ASSERT_NE(d, nullptr);
    press(d, {XK_Control_L}, XK_q);
    pump_for(300);
    ASSERT_EQ(r.seen.size(), 1u);
    EXPECT_EQ(r.seen[0].msg, 0x0312u);
    EXPECT_EQ(r.seen[0].lparam, 1);

    press(d, {}, XK_q);
    pump_for(200);
    EXPECT_EQ(r.seen.size(), 1u);

    press(d, {XK_Num_Lock}, XK_Num_Lock);  // Num Lock on
    press(d, {XK_Control_L}, XK_q);
    pump_for(300);
    EXPECT_EQ(r.seen.size(), 2u);
    press(d, {}, XK_Num_Lock);  // and off again
    XCloseDisplay(d);
    loop.remove_window(w);
}

}  // namespace
}  // namespace platform::qt
