// The reading, parsing and processing threads against the simulated device, on the real clock.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>

#include "engine/device_link.h"
#include "platform/debug_log.h"
#include "tools/simdevice/sim_touch_device.h"

namespace {

using namespace std::chrono_literals;

struct Event {
    int x;
    int y;
    int event;
    int id;  // -1 for single-pen events
};

// Records events from the engine's thread; a test can hold the thread inside the sink.
class RecordingLink final : public CDeviceLink {
public:
    using CDeviceLink::CDeviceLink;
    ~RecordingLink() override {
        StopProcessData();
        StopProcessDataThread();
    }
    int Open() override { return 0; }
    void OnSinglePoint(float x, float y, int event) override { record({int(x), int(y), event, -1}); }
    void OnMultiPoint(float x, float y, int event, int id) override { record({int(x), int(y), event, id}); }

    std::vector<Event> events() const {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    // Waits until `pred(events)` holds or the time is up.
    template <typename Pred>
    bool wait_until(Pred pred, std::chrono::milliseconds limit = 3000ms) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return pred(m_events); });
    }
    void hold(bool on) {
        std::lock_guard lock(m_mutex);
        m_hold = on;
        m_changed.notify_all();
    }

private:
    void record(const Event& e) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_hold; });
        m_events.push_back(e);
        m_changed.notify_all();
    }
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Event> m_events;
    bool m_hold = false;
};

class Recorder final : public platform::MessageHandler {
public:
    void on_message(const platform::Message& m) override { messages.push_back(m); }
    std::vector<platform::Message> messages;
};

sim::Frame pen(int count, int id, int x, int y) {
    return sim::point_frame(static_cast<std::uint8_t>(count << 4 | id), static_cast<std::uint16_t>(x * 8),
                            static_cast<std::uint16_t>(y * 8));
}
sim::Frame single(int x, int y) {
    return sim::point_frame(0xFF, static_cast<std::uint16_t>(x * 8), static_cast<std::uint16_t>(y * 8));
}

struct RigOptions {
    bool polled = false;
    std::uint16_t product_id = 0x0001;
    int parse_switch = 0;
};

struct Rig {
    std::shared_ptr<sim::SimTouchDevice> device = std::make_shared<sim::SimTouchDevice>();
    sim::SimHidBackend backend;
    CDeviceProfile profile{std::filesystem::path("/nonexistent")};
    CCmosFile cmos{std::filesystem::path("/nonexistent")};
    CHidPort port{backend, profile, cmos};
    platform::ManualClock loop_clock;
    platform::ManualMessageLoop loop{loop_clock};
    Recorder main_window;
    RecordingLink link{profile, cmos};
    platform::ScopedCapture log;

    explicit Rig(RigOptions o = {}) : backend(device, o.product_id) {
        EXPECT_EQ(port.Open(), 1);
        DeviceProfileValues v;
        v.model = o.polled ? "S10" : "T10";
        v.debug_print = 0;
        v.parse_switch = o.parse_switch;
        profile.set_values(v);
        // The product 4 model is polled by the program but streams on its own.
        if (o.polled && o.product_id != UNPOLLED_PRODUCT_ID) device->set_mode(sim::ReportMode::Poll);
        // A streaming camera sends what it sees only once asked to report (as after StartReporting).
        sim::DeviceState s = device->state();
        s.reporting = true;
        device->set_state(s);
        link.AttachPort(&port);
        link.SetNotifyWindow(&loop, loop.add_window(main_window));
    }
    int lost_messages() {
        loop.pump();
        int n = 0;
        for (const platform::Message& m : main_window.messages) n += m.msg == WM_DEVICE_LOST;
        return n;
    }
};

// Per contact id, the events in order; checks each contact is 1...1 then 3 at its last point.
void expect_strokes(const std::vector<Event>& events, int contacts, int min_moves) {
    for (int id = 0; id < contacts; ++id) {
        SCOPED_TRACE(id);
        std::vector<Event> mine;
        for (const Event& e : events)
            if (e.id == id) mine.push_back(e);
        ASSERT_GE(static_cast<int>(mine.size()), min_moves + 1);
        for (std::size_t i = 0; i + 1 < mine.size(); ++i) EXPECT_EQ(mine[i].event, PEN_EVENT_PRESENT);
        EXPECT_EQ(mine.back().event, PEN_EVENT_UP);
        EXPECT_EQ(mine.back().x, mine[mine.size() - 2].x);
    }
}

}  // namespace

TEST(LinkThreads, StreamedTwoFingerStrokesComeOutWithStableIds) {
    Rig rig;
    ASSERT_EQ(rig.link.StartProcessData(), 1);
    std::vector<sim::Frame> script;
    for (int i = 0; i < 60; ++i) {
        script.push_back(pen(2, 0, 100 + i, 200));
        script.push_back(pen(2, 1, 500 - i, 300));
    }
    rig.device->play(script, 500);
    rig.device->wait_played();
    ASSERT_TRUE(rig.link.wait_until([](const std::vector<Event>& ev) {
        int ups = 0;
        for (const Event& e : ev) ups += e.event == PEN_EVENT_UP;
        return ups == 2;
    }));
    const std::vector<Event> events = rig.link.events();
    expect_strokes(events, 2, 50);
    for (const Event& e : events) EXPECT_EQ(e.y, e.id == 0 ? 200 : 300) << "contact " << e.id << " swapped";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(rig.link.StopProcessData(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    EXPECT_FALSE(rig.link.stream_threads_running());
    EXPECT_EQ(rig.lost_messages(), 0);
}

TEST(LinkThreads, MalformedInputIsLoggedAndNeverMakesAContact) {
    Rig rig;
    ASSERT_EQ(rig.link.StartProcessData(), 1);
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        std::vector<std::uint8_t> junk(static_cast<std::size_t>(random() % 20));
        for (auto& b : junk) b = static_cast<std::uint8_t>(random());
        rig.device->push_raw(junk);
    }
    sim::Frame bad = pen(1, 0, 100, 100);
    bad[12] ^= 0x40;
    rig.device->push_raw({bad.begin(), bad.end()});
    const sim::Frame whole = pen(1, 0, 100, 100);
    rig.device->push_raw({whole.begin(), whole.begin() + 6});  // one frame split over two reports
    rig.device->push_raw({whole.begin() + 6, whole.end()});
    // Then a real touch still comes through.
    for (int i = 0; i < 5; ++i) rig.device->push_point(pen(1, 0, 400 + i, 400));
    ASSERT_TRUE(rig.link.wait_until([](const std::vector<Event>& ev) { return ev.size() >= 5; }));
    for (const Event& e : rig.link.events()) EXPECT_EQ(e.y, 400);
    EXPECT_TRUE(rig.log.contains("ReadData is inValid:"));
    rig.link.StopProcessData();
}

TEST(LinkThreads, AFullRingHoldsTheReaderAndLosesNothing) {
    Rig rig;
    constexpr int REPORTS = 8400;  // more than twice what the ring holds
    rig.link.hold(true);           // the parser stops in its first event
    ASSERT_EQ(rig.link.StartProcessData(), 1);
    for (int i = 0; i < REPORTS; ++i) rig.device->push_point(pen(1, 0, 100 + (i % 2), 100));
    // The reader fills the ring and then waits for room.
    for (int i = 0; i < 300 && rig.link.ring().free_bytes() > 12; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_LE(rig.link.ring().free_bytes(), 12u);
    rig.link.hold(false);
    ASSERT_TRUE(rig.link.wait_until(
        [](const std::vector<Event>& ev) { return !ev.empty() && ev.back().event == PEN_EVENT_UP; },
        10'000ms));
    // Every report after the first made one event; the last event is the up.
    EXPECT_EQ(rig.link.events().size(), static_cast<std::size_t>(REPORTS - 1 + 1));
    rig.link.StopProcessData();
}

TEST(LinkThreads, UnplugMidStreamEndsTheContactsAndTellsTheMainWindow) {
    Rig rig;
    ASSERT_EQ(rig.link.StartProcessData(), 1);
    for (int i = 0; i < 10; ++i) rig.device->push_point(pen(1, 0, 100 + i, 100));
    ASSERT_TRUE(rig.link.wait_until([](const std::vector<Event>& ev) { return ev.size() >= 9; }));
    rig.device->unplug();
    ASSERT_TRUE(rig.loop.wait_for_message(3000));
    EXPECT_EQ(rig.lost_messages(), 1);
    const std::vector<Event> events = rig.link.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().event, PEN_EVENT_UP);  // the contact ended before the message went
    const auto start = std::chrono::steady_clock::now();
    rig.link.StopProcessData();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    EXPECT_EQ(rig.lost_messages(), 1);
}

TEST(LinkThreads, PolledDeviceIsPolledAndStopsQuietly) {
    Rig rig({.polled = true});
    for (int i = 0; i < 20; ++i) rig.device->push_point(single(200 + i, 300));
    ASSERT_EQ(rig.link.StartProcessDataThread(), 1);
    ASSERT_TRUE(rig.link.wait_until(
        [](const std::vector<Event>& ev) { return !ev.empty() && ev.back().event == PEN_EVENT_UP; }));
    const std::vector<Event> events = rig.link.events();
    EXPECT_EQ(events.size(), 20u);  // the first sample of the touch is dropped; one up
    for (const Event& e : events) EXPECT_EQ(e.id, -1);
    EXPECT_EQ(events.front().x, 201);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(rig.link.StopProcessDataThread(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    EXPECT_EQ(rig.lost_messages(), 0);
    EXPECT_GT(rig.device->received().size(), 20u);  // every report was asked for
}

TEST(LinkThreads, APolledDeviceThatStopsAnsweringEndsTheThreadAndIsReported) {
    Rig rig({.polled = true});
    ASSERT_EQ(rig.link.StartProcessDataThread(), 1);
    std::this_thread::sleep_for(20ms);
    rig.device->inject(sim::Fault::NoReply, 1000000);
    ASSERT_TRUE(rig.loop.wait_for_message(3000));
    EXPECT_EQ(rig.lost_messages(), 1);
    EXPECT_TRUE(rig.log.contains("Read Data Time Out!!!"));
    rig.link.StopProcessDataThread();
    EXPECT_EQ(rig.lost_messages(), 1);
}

TEST(LinkThreads, TheProductFourModelIsReadWithoutPolls) {
    Rig rig({.polled = true, .product_id = UNPOLLED_PRODUCT_ID});
    ASSERT_EQ(rig.link.StartProcessDataThread(), 1);
    for (int i = 0; i < 10; ++i) rig.device->push_point(single(100 + i, 100));
    ASSERT_TRUE(rig.link.wait_until([](const std::vector<Event>& ev) { return ev.size() >= 9; }));
    rig.link.StopProcessDataThread();
    for (const sim::Frame& f : rig.device->received()) EXPECT_NE(f[5], CMD_REPORT);
}

TEST(LinkThreads, TheParseSwitchPutsAStreamDeviceOnTheSinglePenParser) {
    Rig rig({.parse_switch = 1});
    ASSERT_EQ(rig.link.StartProcessData(), 1);
    for (int i = 0; i < 10; ++i) rig.device->push_point(single(100 + i, 100));
    ASSERT_TRUE(rig.link.wait_until([](const std::vector<Event>& ev) { return ev.size() >= 9; }));
    rig.link.StopProcessData();
    for (const Event& e : rig.link.events()) EXPECT_EQ(e.id, -1);
}

TEST(LinkThreads, StartAndStopRepeatedWhileTheDeviceStreams) {
    Rig rig;
    std::vector<sim::Frame> script;
    for (int i = 0; i < 2000; ++i) script.push_back(pen(1, 0, 100 + i % 50, 100));
    rig.device->play(script, 100);
    for (int round = 0; round < 40; ++round) {
        ASSERT_EQ(rig.link.StartProcessData(), 1);
        std::this_thread::sleep_for(1ms);
        ASSERT_EQ(rig.link.StopProcessData(), 1);
        ASSERT_FALSE(rig.link.stream_threads_running());
        if (round % 10 == 9) {
            // A reopen between runs, as the device preparation does.
            rig.port.Close();
            ASSERT_EQ(rig.port.Open(), 1);
        }
    }
    rig.device->wait_played();
    EXPECT_EQ(rig.lost_messages(), 0);
}

TEST(LinkThreads, StartNeedsAnOpenPort) {
    Rig rig;
    rig.port.Close();
    EXPECT_EQ(rig.link.StartProcessData(), 0);
    EXPECT_EQ(rig.link.port(), nullptr);  // a failed start forgets the port
    rig.link.AttachPort(&rig.port);
    EXPECT_EQ(rig.link.StartProcessDataThread(), 0);
}
