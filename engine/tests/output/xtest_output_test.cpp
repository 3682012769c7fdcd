// The mouse road for real: pen events of the device object, and a stroke played by the simulated device
// through the link's threads, move the test display's pointer through XTest.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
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
    outtest::Rig::calibrate(device);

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

TEST(XTestMouseRoad, SimulatedStrokeMovesThePointer) {
    Display* d = open_display();
    if (!d) GTEST_SKIP() << "no display";
    auto xtest = platform::open_xtest_output();
    ASSERT_NE(xtest, nullptr);
    outtest::Rig rig;
    DeviceProfileValues v = rig.profile.values();
    v.model = "S10";  // a polled single-pen device drives the mouse
    v.debug_print = 0;
    rig.profile.set_values(v);
    rig.sim_device->set_mode(sim::ReportMode::Poll);
    for (int i = 0; i < 30; ++i)
        rig.sim_device->push_point(sim::point_frame(0xFF, static_cast<std::uint16_t>((300 + 3 * i) * 8),
                                                    static_cast<std::uint16_t>(250 * 8)));
    OutputServices s;
    s.pointer = xtest.get();
    CTouchDevice device(rig.profile, rig.cmos, rig.backend, s, platform::SteadyClock::instance());
    outtest::Rig::calibrate(device);

    ASSERT_EQ(device.Open(), 1);
    ASSERT_EQ(device.StartProcessDataThread(), 1);
    float sx, sy;
    device.mapper().DeviceToScreen(300 + 3 * 29, 250, sx, sy);
    const std::pair<int, int> want{int(std::floor(sx + 0.5f)), int(std::floor(sy + 0.5f))};
    // The parser may release a few units short of the last report; the pointer must end near it.
    std::pair<int, int> got{-1, -1};
    for (int i = 0; i < 3 && std::abs(got.first - want.first) > 8; ++i) got = wait_pointer(d, want);
    EXPECT_NEAR(got.first, want.first, 8) << "the pointer ends where the stroke ends";
    EXPECT_NEAR(got.second, want.second, 2);
    device.ClosePort();
    XCloseDisplay(d);
}
