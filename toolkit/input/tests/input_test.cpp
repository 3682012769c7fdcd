// The input operations against a fake window system, a fake touch screen and a fake pen reader.
#include <gtest/gtest.h>

#include <vector>

#include "board/tools/pen_tool_classes.h"
#include "hueprobe/hueprobe_window.h"
#include "platform/touch/touch_fake.h"
#include "platform/whiteboard/wb_fake.h"
#include "toolkit/input/app_input.h"

namespace touch = platform::touch;
namespace wb = platform::wb;

namespace {

struct FakeReader {
    int present = 1;
    int start_result = 1;
    int starts = 0, stops = 0;
    const HueProbeWindow* window = nullptr;
};
FakeReader g_reader;

app_pen_reader fake_reader() {
    app_pen_reader r;
    r.is_device_exist = [] { return g_reader.present; };
    r.start_read_data = [](const void* w) {
        ++g_reader.starts;
        g_reader.window = static_cast<const HueProbeWindow*>(w);
        return g_reader.start_result;
    };
    r.stop_read_data = [] {
        ++g_reader.stops;
        return 1;
    };
    return r;
}

struct Contact {
    int source, x, y, slot, kind, primary;
    friend bool operator==(const Contact&, const Contact&) = default;
};

struct Host : app_input_host {
    bool tool = true;
    int mode = 0;
    std::vector<Contact> contacts;
    std::vector<std::int32_t> posted;
    int runs = 0;
    platform::TickMs tick = 1000;
    bool pen_tool_active() const override { return tool; }
    void set_pen_tool_active(bool active) override { tool = active; }
    int ui_mode() const override { return mode; }
    void contact(int source, int x, int y, int slot, int kind) override {
        contacts.push_back(Contact{source, x, y, slot, kind, board::pen_input().primary_contact});
    }
    void run_notify() override { ++runs; }
    void post_notify(std::int32_t key, std::int32_t) override { posted.push_back(key); }
    platform::TickMs now() const override { return tick; }
};

struct Proc : wb::WindowProc {
    std::intptr_t on_message(std::uint32_t, std::uintptr_t, std::intptr_t) override { return 0; }
    void on_paint(const wb::Rect&) override {}
};

class Input : public ::testing::Test {
protected:
    void SetUp() override {
        g_reader = FakeReader{};
        app_override_touch_api(&api);
        window = system.create_window(proc, wb::WindowOptions{});
        fake = static_cast<wb::FakeWindow*>(window.get());
    }
    void TearDown() override {
        app_destroy_input_state();
        app_override_touch_api(nullptr);
    }
    void create(bool color_same) { app_create_input_state(&system, &host, color_same, fake_reader()); }
    void touch_batch(std::vector<touch::TouchInput> batch) {
        const auto n = batch.size();
        const std::intptr_t h = touch::open_touch_batch(std::move(batch));
        app_on_touch(window.get(), n, h);
    }

    platform::ManualClock clock;
    wb::FakeSystem system{clock};
    touch::FakeInputApi api;
    Proc proc;
    Host host;
    std::unique_ptr<wb::Window> window;
    wb::FakeWindow* fake = nullptr;
};

TEST_F(Input, StartRegistersTouchAndTellsThePenTools) {
    create(true);
    app_start_input(window.get());
    EXPECT_TRUE(app_input().touch_registered);
    EXPECT_EQ(app_input().max_contacts, 4);
    EXPECT_EQ(api.registered, std::vector<platform::WindowId>{window->id()});
    EXPECT_TRUE(board::pen_input().touch_registered);
    EXPECT_EQ(board::pen_input().touch_contacts, 4);
    EXPECT_EQ(board::pen_input().pen_contacts, 4);
    // COLOR_SAME 1: no pen device wanted, so no reader and no device watch.
    EXPECT_EQ(g_reader.starts, 0);
    EXPECT_EQ(api.loop, nullptr);
    // Registering again first drops the old registration.
    app_register_touch(window.get());
    EXPECT_EQ(api.unregister_calls, 1);
    app_stop_input(window.get());
    EXPECT_TRUE(api.registered.empty());
    EXPECT_FALSE(board::pen_input().touch_registered);
}

TEST_F(Input, TouchNeedsAReadyMultiTouchDigitizer) {
    struct Case {
        touch::TouchCaps caps;
        bool registered;
        int contacts;
    } cases[] = {
        {{touch::NID_READY, 10}, true, 4},
        {{touch::NID_MULTI_INPUT, 2}, true, 2},
        {{touch::NID_MULTI_INPUT, 3}, true, 3},
        {{touch::NID_READY, 1}, false, 0},
        {{touch::NID_INTEGRATED_TOUCH, 4}, false, 0},
        {{0, 0}, false, 0},
    };
    for (const Case& c : cases) {
        api.caps = c.caps;
        create(true);
        EXPECT_EQ(app_register_touch(window.get()), c.registered ? 1 : 0);
        EXPECT_EQ(app_input().max_contacts, c.contacts);
        app_stop_input(window.get());
    }
}

TEST_F(Input, WithoutTouchFunctionsOnlyPensAndMouseRemain) {
    app_override_touch_api(nullptr);
    create(false);
    app_start_input(window.get());
    EXPECT_FALSE(app_input().touch_registered);
    EXPECT_EQ(g_reader.starts, 1);
    EXPECT_TRUE(app_input().reader_running);
}

TEST_F(Input, ReaderStartsOnlyWhenWantedAndRunsOnlyOnOne) {
    struct Case {
        int result;
        bool running;
    } cases[] = {{1, true}, {0, false}, {-1, false}};
    for (const Case& c : cases) {
        g_reader = FakeReader{};
        g_reader.start_result = c.result;
        create(false);
        app_start_input(window.get());
        EXPECT_EQ(g_reader.starts, 1);
        ASSERT_NE(g_reader.window, nullptr);
        EXPECT_EQ(g_reader.window->id, window->id());
        EXPECT_EQ(app_input().reader_running, c.running) << c.result;
        app_stop_input(window.get());
        EXPECT_EQ(g_reader.stops, c.running ? 1 : 0);
        EXPECT_FALSE(app_input().reader_running);
    }
}

TEST_F(Input, ArrivalRestartsTheReaderAfterThreeSeconds) {
    create(false);
    app_start_input(window.get());
    ASSERT_NE(api.loop, nullptr);  // watching devices
    app_on_device_change(window.get(), touch::DBT_DEVICEARRIVAL);
    EXPECT_TRUE(fake->timer_running(APP_TIMER_PEN_POLL));
    app_on_pen_poll(window.get());
    EXPECT_FALSE(fake->timer_running(APP_TIMER_PEN_POLL));
    EXPECT_EQ(g_reader.starts, 2);
    EXPECT_TRUE(app_input().reader_running);
    EXPECT_EQ(host.posted, std::vector<std::int32_t>{APP_NOTIFY_RECREATE_TOOL});
    EXPECT_TRUE(app_input().touch_registered);
}

TEST_F(Input, RemovalWhilePresentChangesNothingElseTheReaderStops) {
    create(false);
    app_start_input(window.get());
    app_on_device_change(window.get(), touch::DBT_DEVICEREMOVECOMPLETE);
    EXPECT_TRUE(app_input().reader_running);
    EXPECT_EQ(g_reader.stops, 0);
    EXPECT_TRUE(host.posted.empty());

    g_reader.present = 0;
    app_on_device_change(window.get(), touch::DBT_DEVICEREMOVECOMPLETE);
    EXPECT_FALSE(app_input().reader_running);
    EXPECT_EQ(g_reader.stops, 1);  // its threads are joined now
    EXPECT_EQ(host.posted, std::vector<std::int32_t>{APP_NOTIFY_RECREATE_TOOL});
    EXPECT_TRUE(app_input().touch_registered);  // touch does not depend on the pen device

    // A poll that finds no device starts nothing.
    app_on_pen_poll(window.get());
    EXPECT_EQ(g_reader.starts, 1);
}

TEST_F(Input, TouchReachesTheBoardOnlyWithAPenToolInModeZero) {
    create(true);
    app_start_input(window.get());
    api.origin_x = 10;
    api.origin_y = 20;
    touch_batch({{11000, 22000, 7, touch::TOUCHEVENTF_DOWN | touch::TOUCHEVENTF_PRIMARY, 0},
                 {31000, 42000, 8, touch::TOUCHEVENTF_DOWN, 0}});
    EXPECT_EQ(host.contacts, (std::vector<Contact>{{0, 100, 200, 0, 1, 0}, {0, 300, 400, 1, 1, 0}}));
    EXPECT_EQ(host.runs, 1);
    touch_batch({{11000, 22000, 7, touch::TOUCHEVENTF_UP | touch::TOUCHEVENTF_PRIMARY, 0},
                 {31100, 42000, 8, touch::TOUCHEVENTF_MOVE, 0}});
    EXPECT_EQ(host.contacts.size(), 4u);
    EXPECT_EQ(host.contacts[2], (Contact{0, 100, 200, 0, 3, 0}));   // the primary's own up
    EXPECT_EQ(host.contacts[3], (Contact{0, 301, 400, 1, 2, -1}));  // no primary any more
    EXPECT_EQ(board::pen_input().primary_contact, -1);

    host.mode = 1;  // the mini bar: nothing for the board, the queue still runs
    touch_batch({{31200, 42000, 8, touch::TOUCHEVENTF_MOVE, 0}});
    EXPECT_EQ(host.contacts.size(), 4u);
    EXPECT_EQ(host.runs, 3);

    host.mode = 0;
    host.tool = false;  // no pen tool: the message is not even read
    touch_batch({{31300, 42000, 8, touch::TOUCHEVENTF_MOVE, 0}});
    EXPECT_EQ(host.contacts.size(), 4u);
    EXPECT_EQ(host.runs, 3);
}

TEST_F(Input, TheLastOfFiveLiftingFingersEndsItsContact) {
    create(true);
    app_start_input(window.get());
    auto at = [](std::int32_t x, std::uint32_t id, std::uint32_t flags) {
        return touch::TouchInput{x * 100, 10000, id, flags, 0};
    };
    touch_batch({at(10, 1, touch::TOUCHEVENTF_DOWN | touch::TOUCHEVENTF_PRIMARY),
                 at(20, 2, touch::TOUCHEVENTF_DOWN), at(30, 3, touch::TOUCHEVENTF_DOWN),
                 at(40, 4, touch::TOUCHEVENTF_DOWN), at(50, 5, touch::TOUCHEVENTF_DOWN)});
    ASSERT_EQ(host.contacts.size(), 4u);  // the fifth finger gets no slot
    host.contacts.clear();
    touch_batch({at(50, 5, touch::TOUCHEVENTF_UP),
                 at(10, 1, touch::TOUCHEVENTF_UP | touch::TOUCHEVENTF_PRIMARY),
                 at(20, 2, touch::TOUCHEVENTF_UP), at(30, 3, touch::TOUCHEVENTF_UP),
                 at(40, 4, touch::TOUCHEVENTF_UP)});
    ASSERT_EQ(host.contacts.size(), 4u);
    EXPECT_EQ(host.contacts.back(), (Contact{0, 40, 100, 3, 3, -1}));
}

TEST_F(Input, StrayTouchHandlesReadNothing) {
    create(true);
    app_start_input(window.get());
    app_on_touch(window.get(), 2, 123456789);
    EXPECT_TRUE(host.contacts.empty());
    EXPECT_EQ(host.runs, 1);
}

TEST_F(Input, PenMessagesBecomePenContacts) {
    create(false);
    app_start_input(window.get());
    app_on_pen_message(window.get(), (300u << 16) | 200u, (1 << 16) | 3);
    app_on_pen_message(window.get(), (310u << 16) | 200u, (1 << 16) | 3);
    app_on_pen_message(window.get(), (310u << 16) | 200u, (1 << 16) | 0);
    app_on_pen_message(window.get(), (310u << 16) | 200u, (4 << 16) | 3);
    ASSERT_EQ(host.contacts.size(), 3u);
    EXPECT_EQ(host.contacts[0].source, APP_SOURCE_PEN);
    EXPECT_EQ(host.contacts[0].slot, 1);
    EXPECT_EQ(host.contacts[0].x, 300);
    EXPECT_EQ(host.contacts[0].kind, 1);
    EXPECT_EQ(host.contacts[1].kind, 2);
    EXPECT_EQ(host.contacts[2].kind, 3);
    EXPECT_EQ(host.runs, 4);
}

TEST_F(Input, PenToolFlagAndCursorGoThroughThePenToolInfo) {
    create(false);
    host.tool = false;
    board::pen_input().set_pen_tool_active(true);
    EXPECT_TRUE(host.tool);
    board::pen_input().move_cursor(12, 34);
    EXPECT_EQ(api.cursor_moves, (std::vector<std::pair<int, int>>{{12, 34}}));
}

}  // namespace
