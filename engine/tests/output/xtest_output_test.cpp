// The mouse road for real: pen events of the device object move the test display's pointer through XTest.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/tests/output/output_fixture.h"

// Last: the X11 headers define macros (None, Bool) that names above would collide with.
#include <X11/Xlib.h>

using namespace engine;

namespace {

Display* open_display() {
    if (!std::getenv("DISPLAY")) return nullptr;
    for (int i = 0; i < 40; ++i) {  // Xvfb refuses connections while it resets after its last client
        if (Display* d = XOpenDisplay(nullptr)) return d;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return nullptr;
}

std::pair<int, int> wait_pointer(Display* d, std::pair<int, int> want) {
    std::pair<int, int> p{-1, -1};
    for (int i = 0; i < 200; ++i) {
        Window root, child;
        int wx, wy;
        unsigned mask;
        XQueryPointer(d, DefaultRootWindow(d), &root, &child, &p.first, &p.second, &wx, &wy, &mask);
        if (p == want) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return p;
}

}  // namespace

TEST(XTestMouseRoad, PenEventsMoveThePointer) {
    Display* d = open_display();
    if (!d) GTEST_SKIP() << "no display";
    auto xtest = platform::open_xtest_output();
    ASSERT_NE(xtest, nullptr);
    outtest::Rig rig;
    // Swap the recording pointer for the real one: a second device object with XTest.
    OutputServices s;
    s.loop = &rig.loop;
    s.main_window = rig.main_id;
    s.pointer = xtest.get();
    CTouchDevice device(rig.profile, rig.cmos, rig.backend, s, rig.clock);
    const MonitorInfo one[] = {{{0, 0, 1920, 1080}, true}};
    device.set_monitors(one);
    ASSERT_EQ(device.MakeTargetsSnake(0), 1);
    std::vector<PixelPoint> samples;
    for (const PixelPoint& t : device.targets()) samples.push_back({t.x * 10 / 24, t.y * 10 / 18});
    ASSERT_EQ(device.BuildCalibrationSnake(samples, 0, 0, 1920, 1080), 1);

    for (auto [dx, dy] : {std::pair{400.0f, 300.0f}, std::pair{410.0f, 305.0f}, std::pair{420.0f, 310.0f}}) {
        device.OnSinglePoint(dx, dy, PEN_EVENT_PRESENT);
        float sx, sy;
        device.mapper().DeviceToScreen(dx, dy, sx, sy);
        const std::pair<int, int> want{int(std::floor(sx + 0.5f)), int(std::floor(sy + 0.5f))};
        EXPECT_EQ(wait_pointer(d, want), want);
    }
    device.OnSinglePoint(420, 310, PEN_EVENT_UP);
    XCloseDisplay(d);
}
