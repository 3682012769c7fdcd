// Under the test display (scripts/test runs everything inside Xvfb): XTest really moves the pointer and
// clicks into a window, and the foreground window's class is read back.
// gtest first: the X11 headers define macros (None, Bool) that its names would collide with.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/xinput/foreground_window.h"
#include "platform/xinput/pointer_output.h"

namespace {

// Xvfb resets itself when its last client leaves, and a connection tried meanwhile fails; so the test
// opens with retries, and one connection stays open for the whole program so no reset happens between tests.
Display* open_with_retries() {
    if (!std::getenv("DISPLAY")) return nullptr;
    for (int i = 0; i < 40; ++i) {
        if (Display* d = XOpenDisplay(nullptr)) return d;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return nullptr;
}

Display* keep_alive() {
    static Display* d = open_with_retries();
    return d;
}

struct Display_ {
    Display* d = nullptr;
    Display_() : d(keep_alive() ? open_with_retries() : nullptr) {}
    ~Display_() {
        if (d) XCloseDisplay(d);
    }
};

std::pair<int, int> pointer_now(Display* d) {
    Window root, child;
    int rx = -1, ry = -1, wx, wy;
    unsigned mask;
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &mask);
    return {rx, ry};
}

// The injected motion travels on another connection: wait (briefly) until the server shows it.
std::pair<int, int> pointer(Display* d, std::pair<int, int> expected) {
    std::pair<int, int> p = pointer_now(d);
    for (int i = 0; i < 200 && p != expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        p = pointer_now(d);
    }
    return p;
}

Window make_window(Display* d, const char* instance, const char* klass, long events) {
    XSetWindowAttributes a{};
    a.event_mask = events;
    a.override_redirect = True;
    const Window w = XCreateWindow(d, DefaultRootWindow(d), 0, 0, 400, 300, 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWEventMask | CWOverrideRedirect, &a);
    XClassHint hint{const_cast<char*>(instance), const_cast<char*>(klass)};
    XSetClassHint(d, w, &hint);
    XMapRaised(d, w);
    XSync(d, False);
    return w;
}

bool wait_for(Display* d, int type, XEvent& out) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until) {
        while (XPending(d)) {
            XNextEvent(d, &out);
            if (out.type == type) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

}  // namespace

TEST(XTestOutput, MovesThePointerAndClicks) {
    Display_ x;
    if (!x.d) GTEST_SKIP() << "no display";
    auto out = platform::open_xtest_output();
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(out->send({123, 234, platform::MOUSE_MOVE}));
    EXPECT_EQ(pointer(x.d, {123, 234}), (std::pair{123, 234}));
    // Clamped to the root window.
    ASSERT_TRUE(out->send({-50, 99999, platform::MOUSE_MOVE}));
    const std::pair<int, int> corner{0, DisplayHeight(x.d, DefaultScreen(x.d)) - 1};
    EXPECT_EQ(pointer(x.d, corner), corner);

    const Window w = make_window(x.d, "clicktest", "ClickTest", ButtonPressMask | ButtonReleaseMask);
    ASSERT_TRUE(out->send({50, 60, platform::MOUSE_MOVE | platform::MOUSE_LEFT_DOWN}));
    XEvent e;
    ASSERT_TRUE(wait_for(x.d, ButtonPress, e));
    EXPECT_EQ(e.xbutton.button, 1u);
    EXPECT_EQ(e.xbutton.x, 50);
    EXPECT_EQ(e.xbutton.y, 60);
    ASSERT_TRUE(out->send({50, 60, platform::MOUSE_LEFT_UP}));
    ASSERT_TRUE(wait_for(x.d, ButtonRelease, e));
    EXPECT_EQ(e.xbutton.button, 1u);
    ASSERT_TRUE(out->send({70, 80, platform::MOUSE_RIGHT_DOWN}));
    ASSERT_TRUE(wait_for(x.d, ButtonPress, e));
    EXPECT_EQ(e.xbutton.button, 3u);
    ASSERT_TRUE(out->send({70, 80, platform::MOUSE_RIGHT_UP}));
    ASSERT_TRUE(wait_for(x.d, ButtonRelease, e));
    EXPECT_EQ(e.xbutton.button, 3u);
    XDestroyWindow(x.d, w);
    XSync(x.d, False);
}

TEST(XTestOutput, KeyStrokes) {
    Display_ x;
    if (!x.d) GTEST_SKIP() << "no display";
    auto out = platform::open_xtest_output();
    ASSERT_NE(out, nullptr);
    const Window w = make_window(x.d, "keytest", "KeyTest", KeyPressMask);
    XSetInputFocus(x.d, w, RevertToParent, CurrentTime);
    XSync(x.d, False);
    ASSERT_TRUE(out->send_key(0xFF0D, true));  // Return
    ASSERT_TRUE(out->send_key(0xFF0D, false));
    XEvent e;
    ASSERT_TRUE(wait_for(x.d, KeyPress, e));
    EXPECT_EQ(XLookupKeysym(&e.xkey, 0), 0xFF0Du);
    EXPECT_FALSE(out->send_key(0x12345678, true));  // no key makes this symbol
    XDestroyWindow(x.d, w);
    XSync(x.d, False);
}

TEST(X11Foreground, ClassOfTheFocusAndOfTheActiveWindow) {
    Display_ x;
    if (!x.d) GTEST_SKIP() << "no display";
    auto fg = platform::open_x11_foreground();
    ASSERT_NE(fg, nullptr);
    const Window a = make_window(x.d, "slides", "SlideShow", 0);
    const Window b = make_window(x.d, "board", "Board", 0);
    const Atom active = XInternAtom(x.d, "_NET_ACTIVE_WINDOW", False);
    XDeleteProperty(x.d, DefaultRootWindow(x.d), active);

    // No window manager: the input focus decides.
    XSetInputFocus(x.d, a, RevertToParent, CurrentTime);
    XSync(x.d, False);
    platform::ForegroundWindow f = fg->foreground();
    EXPECT_EQ(f.id, a);
    EXPECT_EQ(f.instance_name, "slides");
    EXPECT_EQ(f.class_name, "SlideShow");
    EXPECT_FALSE(f.minimised);

    // A window manager's active window wins over the focus, and its hidden state reads as minimised.
    XChangeProperty(x.d, DefaultRootWindow(x.d), active, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&b), 1);
    const Atom state = XInternAtom(x.d, "_NET_WM_STATE", False);
    const Atom hidden = XInternAtom(x.d, "_NET_WM_STATE_HIDDEN", False);
    XChangeProperty(x.d, b, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&hidden), 1);
    XSync(x.d, False);
    f = fg->foreground();
    EXPECT_EQ(f.id, b);
    EXPECT_EQ(f.class_name, "Board");
    EXPECT_TRUE(f.minimised);

    // An active window that no longer exists gives nothing, not an error that ends the program.
    XDestroyWindow(x.d, b);
    XSync(x.d, False);
    f = fg->foreground();
    EXPECT_EQ(f.id, 0u);
    XDeleteProperty(x.d, DefaultRootWindow(x.d), active);
    XDestroyWindow(x.d, a);
    XSync(x.d, False);
}
