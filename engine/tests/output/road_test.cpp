// The engine's main road end to end: the simulated device streams (or answers polls with) point reports,
// the link's threads decode and track them, the device object maps them through the calibration and the
// output sends them on, as touch contacts or as mouse input.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/tests/output/output_fixture.h"

using namespace engine;
using namespace outtest;
using namespace std::chrono_literals;

namespace {

sim::Frame pen(int count, int id, int x, int y) {
    return sim::point_frame(static_cast<std::uint8_t>(count << 4 | id), static_cast<std::uint16_t>(x * 8),
                            static_cast<std::uint16_t>(y * 8));
}
sim::Frame single(int x, int y) {
    return sim::point_frame(0xFF, static_cast<std::uint16_t>(x * 8), static_cast<std::uint16_t>(y * 8));
}

template <typename Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = 3000ms) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (pred()) return true;
        std::this_thread::sleep_for(2ms);
    }
    return pred();
}

// Opening the device loads its profile afresh (the simulated device has no profile file: the defaults), so
// the values a test wants are set once it is open; the threads take them when they start.
void open_with(Rig& rig, const char* model, float smoothing_weight = 1.0f) {
    ASSERT_EQ(rig.device->Open(), 1);
    DeviceProfileValues v = rig.profile.values();
    v.model = model;
    v.debug_print = 0;
    v.smoothing_weight = smoothing_weight;
    rig.profile.set_values(v);
}

int screen_x(Rig& rig, float dx, float dy) {
    float sx, sy;
    rig.device->mapper().DeviceToScreen(dx, dy, sx, sy);
    return int(sx);
}

}  // namespace

TEST(EngineRoad, StreamedStrokesBecomeTouchContacts) {
    Rig rig(1.0f, &platform::SteadyClock::instance());
    open_with(rig, "T10");
    ASSERT_EQ(rig.device->StartReporting(), 1);
    ASSERT_EQ(rig.device->StartProcessData(), 1);
    std::vector<sim::Frame> script;
    for (int i = 0; i < 40; ++i) {
        script.push_back(pen(2, 0, 200 + 2 * i, 200));
        script.push_back(pen(2, 1, 600 - 2 * i, 400));
    }
    rig.sim_device->play(script, 1000);
    rig.sim_device->wait_played();
    ASSERT_TRUE(eventually([&] {
        int lifts = 0;
        for (const Sent& s : rig.sent()) lifts += s.status == 6;
        return lifts == 2;
    }));
    rig.device->ClosePort();
    EXPECT_FALSE(rig.device->stream_threads_running());

    const std::vector<Sent> sent = rig.sent();
    for (int id = 0; id < 2; ++id) {
        SCOPED_TRACE(id);
        std::vector<Sent> mine;
        for (const Sent& s : sent)
            if (s.id == id) mine.push_back(s);
        ASSERT_GE(mine.size(), 20u);
        // Touching all along, on the contact's own row, moving its own way; then lifted where it was.
        const int row = to_device_y(int(1.8f * (id == 0 ? 200 : 400)));
        for (std::size_t i = 0; i + 1 < mine.size(); ++i) {
            EXPECT_EQ(mine[i].status, 7);
            EXPECT_NEAR(mine[i].y, row, 12);
            if (i > 0) {
                EXPECT_TRUE(id == 0 ? mine[i].x > mine[i - 1].x : mine[i].x < mine[i - 1].x) << i;
            }
        }
        EXPECT_EQ(mine.back().status, 6);
        EXPECT_EQ(mine.back().x, mine[mine.size() - 2].x);
        const int start = to_device_x(screen_x(rig, id == 0 ? 200 : 600, id == 0 ? 200 : 400));
        EXPECT_NEAR(mine.front().x, start, 60) << "the down is where the stroke began";
    }
    EXPECT_TRUE(rig.pointer.events().empty());
}

TEST(EngineRoad, ListedMouseWindowTakesTheFirstContactAsThePointer) {
    Rig rig(1.0f, &platform::SteadyClock::instance());
    rig.use_class_list({"classes", "1 Slides"});
    rig.foreground.publish({5, "Slides", false});
    open_with(rig, "T10");
    ASSERT_EQ(rig.device->StartReporting(), 1);
    ASSERT_EQ(rig.device->StartProcessData(), 1);
    std::vector<sim::Frame> script;
    for (int i = 0; i < 30; ++i) {
        script.push_back(pen(2, 0, 300 + 2 * i, 300));
        script.push_back(pen(2, 1, 500, 200 + 2 * i));
    }
    rig.sim_device->play(script, 1000);
    rig.sim_device->wait_played();
    ASSERT_TRUE(eventually([&] {
        return !rig.pointer.events().empty() && rig.pointer.events().back().flags == platform::MOUSE_LEFT_UP;
    }));
    rig.device->ClosePort();
    const auto e = rig.pointer.events();
    ASSERT_GE(e.size(), 10u);
    EXPECT_EQ(e[0].flags, platform::MOUSE_MOVE);
    EXPECT_EQ(e[1].flags, platform::MOUSE_LEFT_DOWN);
    for (std::size_t i = 2; i + 1 < e.size(); ++i) {
        EXPECT_EQ(e[i].flags, platform::MOUSE_MOVE);
        EXPECT_NEAR(e[i].y, 540, 6) << "only contact 0 (on row 300) drives the pointer";
    }
    EXPECT_TRUE(rig.sent().empty()) << "no touch output while the mouse window is in front";
    EXPECT_EQ(rig.registry.read_dword(platform::RegistryRoot::CurrentUser, TOUCH_HOLD_KEY, TOUCH_HOLD_VALUE),
              1u);
}

TEST(EngineRoad, PolledSinglePenDrivesTheMouse) {
    Rig rig(1.0f, &platform::SteadyClock::instance());
    rig.sim_device->set_mode(sim::ReportMode::Poll);
    for (int i = 0; i < 30; ++i) rig.sim_device->push_point(single(300 + 2 * i, 300));
    open_with(rig, "S10");
    ASSERT_EQ(rig.device->StartProcessDataThread(), 1);
    ASSERT_TRUE(eventually([&] {
        return !rig.pointer.events().empty() && rig.pointer.events().back().flags == platform::MOUSE_LEFT_UP;
    }));
    rig.device->ClosePort();
    EXPECT_FALSE(rig.device->process_thread_running());
    const auto e = rig.pointer.events();
    ASSERT_GE(e.size(), 10u);
    EXPECT_EQ(e[1].flags, platform::MOUSE_LEFT_DOWN);
    EXPECT_GT(e[e.size() - 2].x, e[2].x);
}

// With the profile's smoothing weight and a detect area that ends mid-screen: the contact the threads
// deliver is smoothed report by report and lifted at its last point inside the area. The expected reports
// are worked out here from the mapped points with the smoothing formula and the area's edge.
TEST(EngineRoad, StreamedStrokeIsSmoothedAndClippedToTheDetectArea) {
    const float weight = 0.618f;
    Rig rig(1.0f, &platform::SteadyClock::instance());
    float edge_x, edge_y;
    rig.device->mapper().DeviceToScreen(400, 300, edge_x, edge_y);
    const int edge = int(edge_x);
    rig.device->set_detect_rect({0, 0, edge, 1079});

    std::vector<sim::Frame> script;
    std::vector<std::pair<float, float>> mapped;  // the screen point of each report
    for (int i = 0; i < 60; ++i) {
        const int x = 300 + 4 * i;
        script.push_back(pen(1, 0, x, 300));
        float sx, sy;
        rig.device->mapper().DeviceToScreen(float(x), 300, sx, sy);
        mapped.push_back({sx, sy});
    }
    // The first report only starts the pen; the second is its down, held back until the first move.
    std::vector<Sent> want;
    float px = mapped[1].first, py = mapped[1].second;
    want.push_back(touching(0, int(px), int(py)));
    for (std::size_t i = 2; i < mapped.size(); ++i) {
        const float sx = px + weight * (mapped[i].first - px), sy = py + weight * (mapped[i].second - py);
        ASSERT_GE(std::hypot(sx - px, sy - py), 2.0f);  // above the dead zone, below the jump guard
        ASSERT_LE(std::hypot(sx - px, sy - py), 50.0f);
        if (sx > edge) {
            want.push_back(lifted(0, int(px), int(py)));
            break;
        }
        px = sx;
        py = sy;
        want.push_back(touching(0, int(px), int(py)));
    }
    ASSERT_GT(want.size(), 10u);
    ASSERT_LT(want.size(), mapped.size() - 10);

    open_with(rig, "T10", weight);
    DeviceProfileValues v = rig.profile.values();
    v.release_timeout_ms = 400;  // a loaded machine must not split the stroke
    rig.profile.set_values(v);
    ASSERT_EQ(rig.device->StartReporting(), 1);
    ASSERT_EQ(rig.device->StartProcessData(), 1);
    rig.sim_device->play(script, 1000);
    rig.sim_device->wait_played();
    ASSERT_TRUE(eventually([&] {
        for (const Posted& p : rig.main_posts())
            if (p.msg == WM_CONTACT_UP) return true;
        return false;
    }));
    rig.device->ClosePort();
    EXPECT_EQ(rig.sent(), want);
}

// A display change remaps the user area while the parsing thread maps a stroke: the calibration is rebuilt
// over and over, for one monitor layout and then another, and every contact that goes out lies where one
// whole calibration (the one or the other, never a mix) puts its report.
TEST(EngineRoad, RemappingWhileStreamingMapsEveryPointThroughOneWholeCalibration) {
    Rig rig(1.0f, &platform::SteadyClock::instance());
    const MonitorInfo wide[] = {{{0, 0, 1920, 1080}, true}};
    const MonitorInfo narrow[] = {{{0, 0, 1280, 720}, true}};
    // What the device program does on a display change, with the device's own sampled points.
    const auto remap = [&](std::span<const MonitorInfo> layout) {
        rig.device->set_monitors(layout);
        (void)rig.device->MakeTargetsSnake(0);
        const PixelRect r = rig.device->detect_rect();
        return rig.device->BuildCalibrationSnake(rig.device->sampled_points(), r.left, r.top, r.right,
                                                 r.bottom);
    };

    // The stroke stays inside both layouts' detect areas, and the two layouts map it far apart (rows 540 and
    // 360), so a point mapped through a half-built calibration matches neither.
    std::vector<sim::Frame> script;
    std::vector<Sent> by_wide, by_narrow;
    const auto mapped = [&](std::vector<Sent>& into) {
        for (int i = 0; i < 300; ++i) {
            float sx, sy;
            rig.device->mapper().DeviceToScreen(float(200 + i), 300, sx, sy);
            into.push_back(touching(0, int(sx), int(sy)));
        }
    };
    ASSERT_EQ(remap(narrow), 1);
    mapped(by_narrow);
    ASSERT_EQ(remap(wide), 1);
    mapped(by_wide);
    for (int i = 0; i < 300; ++i) script.push_back(pen(1, 0, 200 + i, 300));

    open_with(rig, "T10");
    DeviceProfileValues v = rig.profile.values();
    v.release_timeout_ms = 400;  // a loaded machine must not split the stroke
    rig.profile.set_values(v);
    ASSERT_EQ(rig.device->StartReporting(), 1);
    ASSERT_EQ(rig.device->StartProcessData(), 1);
    rig.sim_device->play(script, 1000);
    int remaps = 0;
    std::atomic<bool> played{false};
    std::thread waiter([&] {
        rig.sim_device->wait_played();
        played = true;
    });
    while (!played) {
        if (remap(remaps % 2 == 0 ? narrow : wide) != 1) {
            ADD_FAILURE() << "remap " << remaps << " failed";
            break;
        }
        ++remaps;
    }
    waiter.join();
    ASSERT_TRUE(eventually([&] {
        for (const Sent& s : rig.sent())
            if (s.status == 6) return true;
        return false;
    }));
    rig.device->ClosePort();
    EXPECT_GT(remaps, 10);

    const std::vector<Sent> sent = rig.sent();
    ASSERT_GE(sent.size(), 20u);
    // Truncation and the smoothing's arithmetic may move a point by a pixel (2 to 3 units).
    const auto near = [](const Sent& a, const Sent& b) {
        return std::abs(a.x - b.x) <= 3 && std::abs(a.y - b.y) <= 3;
    };
    for (const Sent& s : sent) {
        const Sent touch{7, s.id, s.x, s.y};
        const bool whole =
            std::any_of(by_wide.begin(), by_wide.end(), [&](const Sent& w) { return near(touch, w); }) ||
            std::any_of(by_narrow.begin(), by_narrow.end(), [&](const Sent& w) { return near(touch, w); });
        EXPECT_TRUE(whole) << "status " << s.status << " at " << s.x << ", " << s.y;
    }
}
