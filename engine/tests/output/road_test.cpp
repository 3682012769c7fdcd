// The engine's main road end to end: the simulated device streams (or answers polls with) point reports,
// the link's threads decode and track them, the device object maps them through the calibration and the
// output sends them on, as touch contacts or as mouse input.
#include <gtest/gtest.h>

#include <chrono>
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

void set_model(Rig& rig, const char* model) {
    DeviceProfileValues v = rig.profile.values();
    v.model = model;
    v.debug_print = 0;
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
    set_model(rig, "T10");
    ASSERT_EQ(rig.device->Open(), 1);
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
    set_model(rig, "T10");
    rig.use_class_list({"classes", "1 Slides"});
    rig.foreground.publish({5, "Slides", false});
    ASSERT_EQ(rig.device->Open(), 1);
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
    set_model(rig, "S10");
    rig.sim_device->set_mode(sim::ReportMode::Poll);
    for (int i = 0; i < 30; ++i) rig.sim_device->push_point(single(300 + 2 * i, 300));
    ASSERT_EQ(rig.device->Open(), 1);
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
