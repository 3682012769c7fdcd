// The reader end to end through its exports, against the simulated two-pen device.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "hueprobe/exports_internal.h"
#include "hueprobe/hueprobe.h"
#include "hueprobe/hueprobe_window.h"
#include "platform/debug_log.h"
#include "platform/message.h"
#include "tools/simpen/sim_pen_device.h"

using namespace hueprobe;

namespace {

struct Msg {
    int x, y, pen, status;
    bool operator==(const Msg&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Msg& m) {
    return o << "{" << m.x << "," << m.y << " pen " << m.pen << " status " << m.status << "}";
}
using Msgs = std::vector<Msg>;

class Window final : public platform::MessageHandler {
public:
    void on_message(const platform::Message& m) override {
        if (m.msg != WM_HPR_PEN_DATA) return;
        got.push_back({static_cast<int>((m.wparam >> 16) & 0xFFFF), static_cast<int>(m.wparam & 0xFFFF),
                       static_cast<int>((m.lparam >> 16) & 0xFFFF), static_cast<int>(m.lparam & 0xFFFF)});
    }
    Msgs got;
};

class Reader : public ::testing::Test {
protected:
    void SetUp() override {
        backend.add_touch_device(true);  // same vendor, other report length: passed over
        Environment env;
        env.hid = &backend;
        env.screen = [] { return ScreenExtent{1280, 768}; };
        env.may_start_thread = [this](ThreadRole role) { return role != refuse_role.load(); };
        std::lock_guard lock(api_mutex());
        process_reader().set_environment(env);
    }
    void TearDown() override {
        EXPECT_EQ(HPRStopReadData(), 1);
        EXPECT_FALSE(process_reader().running()) << "a thread was left running";
        EXPECT_EQ(backend.open_handles(), 0) << "the device was left open";
        std::lock_guard lock(api_mutex());
        process_reader().set_environment(default_environment());
    }
    int start() { return HPRStartReadData(&target); }
    // Pumps the window until `count` messages arrived or a generous time passed.
    const Msgs& wait_for(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (window.got.size() < count && std::chrono::steady_clock::now() < deadline) {
            loop.wait_for_message(50);
            loop.pump();
        }
        return window.got;
    }
    // Waits, without delivering, until `count` messages are queued for the window.
    bool wait_queued(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (loop.pending() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return loop.pending() >= count;
    }

    std::shared_ptr<sim::SimPenDevice> device = std::make_shared<sim::SimPenDevice>();
    sim::SimPenBackend backend{device};
    platform::ManualClock clock;
    platform::ManualMessageLoop loop{clock};
    Window window;
    HueProbeWindow target{&loop, loop.add_window(window)};
    std::atomic<ThreadRole> refuse_role{static_cast<ThreadRole>(0xFF)};
    platform::ScopedCapture log;
};

TEST_F(Reader, ScriptedPensArriveInOrder) {
    EXPECT_EQ(HPRIsDeviceExist(), 1);
    ASSERT_EQ(start(), 1);
    device->push(sim::pen_report({3, 100, 100}, {0, 0, 0}));
    device->push(sim::pen_report({3, 200, 100}, {3, 1000, 700}));
    device->push(sim::pen_report({0, 200, 100}, {3, 1001, 700}));
    device->push(sim::pen_report({0, 0, 0}, {0, 0, 0}));
    const Msgs want{{100, 100, 0, 3}, {200, 100, 0, 3},  {1000, 700, 1, 3},
                    {200, 100, 0, 0}, {1001, 700, 1, 3}, {1001, 700, 1, 0}};
    EXPECT_EQ(wait_for(want.size()), want);
    EXPECT_TRUE(log.contains("Start Read and Parse Data Thread"));
    EXPECT_TRUE(log.contains("Open Device 33 Succeed"));
}

TEST_F(Reader, GarbageAndShortReportsAreDropped) {
    ASSERT_EQ(start(), 1);
    sim::PenReport bad_trailer = sim::pen_report({3, 1, 1}, {});
    bad_trailer[25] = 3;
    device->push(bad_trailer);
    device->push_raw({1, 3, 1, 0, 0});                      // short
    device->push_raw(std::vector<std::uint8_t>(40, 0xEE));  // long garbage
    device->push_raw(std::vector<std::uint8_t>(26, 0xAB));  // right length, not a report
    device->push(sim::pen_report({3, 640, 384}, {}));
    EXPECT_EQ(wait_for(1), (Msgs{{640, 384, 0, 3}}));
    EXPECT_TRUE(
        log.contains("01 03 01 01 00 01 00 00 02 00 00 00 00 00 03 00 00 00 00 00 04 00 00 00 00 03"));
    EXPECT_TRUE(log.contains("ab ab ab"));
}

TEST_F(Reader, StartAndStopAgainAndAgain) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(start(), 1);
        EXPECT_TRUE(process_reader().running());
        if (round % 5 == 0) device->push(sim::pen_report({3, static_cast<std::uint16_t>(round + 1), 5}, {}));
        if (round % 2 == 0) {
            EXPECT_EQ(HPRStopReadData(), 1);  // otherwise the next start stops it
        }
        EXPECT_LE(backend.open_handles(), 1);
    }
    EXPECT_EQ(HPRStopReadData(), 1);
    EXPECT_FALSE(process_reader().running());
    EXPECT_EQ(backend.open_handles(), 0);
    EXPECT_TRUE(log.contains("Close ReadData WAIT_OBJECT_0!!!"));
    EXPECT_TRUE(log.contains("Close ParseData WAIT_OBJECT_0!!!"));
}

TEST_F(Reader, UnplugEndsBothThreads) {
    ASSERT_EQ(start(), 1);
    device->push(sim::pen_report({3, 10, 20}, {}));
    EXPECT_EQ(wait_for(1), (Msgs{{10, 20, 0, 3}}));
    device->unplug();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (process_reader().reading() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(process_reader().reading()) << "both threads leave once the device is gone";
    EXPECT_TRUE(log.contains("the device is gone"));
    EXPECT_EQ(HPRStopReadData(), 1);
    EXPECT_EQ(HPRIsDeviceExist(), 0);
    EXPECT_EQ(start(), -1);
}

TEST_F(Reader, NoDeviceNoOpenNoWindow) {
    backend.set_present(false);
    EXPECT_EQ(HPRIsDeviceExist(), 0);
    EXPECT_EQ(start(), -1);
    EXPECT_TRUE(log.contains("No Device VID:0x2300"));
    backend.set_present(true);
    backend.set_openable(false);
    EXPECT_EQ(start(), -1);
    EXPECT_TRUE(log.contains("Open Device 33 Failed!"));
    backend.set_openable(true);
    EXPECT_EQ(HPRStartReadData(nullptr), -1);
    HueProbeWindow no_window{&loop, platform::NO_WINDOW};
    EXPECT_EQ(HPRStartReadData(&no_window), -1);
    EXPECT_EQ(backend.open_handles(), 0);
}

TEST_F(Reader, AThreadThatCannotStartLeavesNothingRunning) {
    for (ThreadRole role : {ThreadRole::Reader, ThreadRole::Parser}) {
        refuse_role = role;
        EXPECT_EQ(start(), 0);
        EXPECT_FALSE(process_reader().running());
        EXPECT_EQ(backend.open_handles(), 0);
    }
    refuse_role = static_cast<ThreadRole>(0xFF);
    EXPECT_EQ(start(), 1);
}

TEST_F(Reader, StopWhileTheWindowIsNotPumping) {
    // The window's thread is busy in the stop itself: posting never waits for it.
    ASSERT_EQ(start(), 1);
    for (int i = 0; i < 50; ++i)
        device->push(sim::pen_report({3, static_cast<std::uint16_t>(i * 10), 5}, {}));
    ASSERT_TRUE(wait_queued(50));
    EXPECT_EQ(HPRStopReadData(), 1);
    loop.pump();
    EXPECT_EQ(window.got.size(), 50u);
}

}  // namespace
