#include <gtest/gtest.h>

#include <filesystem>

#include "engine/device_link.h"
#include "platform/debug_log.h"
#include "tools/simdevice/sim_touch_device.h"

namespace {

struct Event {
    bool multi;
    int x;
    int y;
    int event;
    int id;
    friend bool operator==(const Event&, const Event&) = default;
};

std::ostream& operator<<(std::ostream& os, const Event& e) {
    return os << (e.multi ? "multi" : "single") << "(" << e.x << "," << e.y << " ev" << e.event << " id"
              << e.id << ")";
}

class RecordingLink final : public CDeviceLink {
public:
    using CDeviceLink::CDeviceLink;
    int Open() override { return 0; }
    void OnSinglePoint(float x, float y, int event) override {
        events.push_back({false, static_cast<int>(x), static_cast<int>(y), event, -1});
    }
    void OnMultiPoint(float x, float y, int event, int id) override {
        events.push_back({true, static_cast<int>(x), static_cast<int>(y), event, id});
    }
    std::vector<Event> take() { return std::exchange(events, {}); }
    std::vector<Event> events;
};

// A pen report in device units: byte 7 = pens << 4 | id.
sim::Frame pen(int count, int id, int x, int y) {
    return sim::point_frame(static_cast<std::uint8_t>(count << 4 | id), static_cast<std::uint16_t>(x * 8),
                            static_cast<std::uint16_t>(y * 8));
}
sim::Frame single(int x, int y) {
    return sim::point_frame(0xFF, static_cast<std::uint16_t>(x * 8), static_cast<std::uint16_t>(y * 8));
}

Event up(int x, int y, int id) {
    return {true, x, y, PEN_EVENT_UP, id};
}
Event move(int x, int y, int id) {
    return {true, x, y, PEN_EVENT_PRESENT, id};
}
Event s_up(int x, int y) {
    return {false, x, y, PEN_EVENT_UP, -1};
}
Event s_move(int x, int y) {
    return {false, x, y, PEN_EVENT_PRESENT, -1};
}

struct Tracker {
    CDeviceProfile profile{std::filesystem::path("/nonexistent")};
    CCmosFile cmos{std::filesystem::path("/nonexistent")};
    platform::ManualClock clock;
    RecordingLink link{profile, cmos, clock};
    platform::ScopedCapture log;

    explicit Tracker(platform::TickMs start = 1'000'000, int release_ms = 70) : clock(start) {
        DeviceProfileValues v;
        v.debug_print = 0;
        v.release_timeout_ms = release_ms;
        profile.set_values(v);
        link.RefreshParams();
    }
    // Parses the reports as one pass, then `after_ms` later an empty pass.
    std::vector<Event> multi(const std::vector<sim::Frame>& reports) {
        std::vector<std::uint8_t> bytes;
        for (const sim::Frame& f : reports) bytes.insert(bytes.end(), f.begin(), f.end());
        std::size_t consumed = 0;
        link.ParseMultiPen(bytes.data(), bytes.size(), consumed);
        EXPECT_EQ(consumed, bytes.size());
        return link.take();
    }
    std::vector<Event> single_pass(const std::vector<std::uint8_t>& bytes, std::size_t want_consumed) {
        std::size_t consumed = 0;
        link.ParseSinglePen(bytes.data(), bytes.size(), consumed);
        EXPECT_EQ(consumed, want_consumed);
        return link.take();
    }
    std::vector<Event> single_reports(std::initializer_list<sim::Frame> reports) {
        std::vector<std::uint8_t> bytes;
        for (const sim::Frame& f : reports) bytes.insert(bytes.end(), f.begin(), f.end());
        return single_pass(bytes, bytes.size());
    }
    void wait(platform::TickMs ms) { clock.advance(ms); }
};

using Events = std::vector<Event>;

}  // namespace

TEST(MultiPenTracker, ANewPenPostsFromItsSecondReportAndIsReleasedAfterSilence) {
    // Also across a wrap of the tick counter.
    for (platform::TickMs start : {1'000'000u, 0xFFFFFFF0u}) {
        SCOPED_TRACE(start);
        Tracker t(start);
        EXPECT_EQ(t.multi({pen(1, 0, 100, 100)}), Events{});
        t.wait(8);
        EXPECT_EQ(t.multi({pen(1, 0, 102, 100)}), (Events{move(102, 100, 0)}));
        t.wait(8);
        EXPECT_EQ(t.multi({pen(1, 0, 104, 101)}), (Events{move(104, 101, 0)}));
        t.wait(70);
        EXPECT_EQ(t.multi({}), Events{});  // 70 ms is not more than the time-out
        t.wait(1);
        EXPECT_EQ(t.multi({}), (Events{up(104, 101, 0)}));
        EXPECT_EQ(t.link.multi_pen_state().active.size(), 0);
    }
}

TEST(MultiPenTracker, APenThatStayedHeldIsReleasedWithoutAnUp) {
    Tracker t;
    t.multi({pen(1, 0, 300, 200)});
    t.wait(71);
    EXPECT_EQ(t.multi({}), Events{});
    EXPECT_EQ(t.link.multi_pen_state().active.size(), 0);
}

TEST(MultiPenTracker, ImpossibleReportsAreSkipped) {
    Tracker t;
    EXPECT_EQ(t.multi({pen(5, 0, 100, 100), pen(5, 4, 100, 100)}), Events{});  // five pens
    EXPECT_EQ(t.multi({pen(2, 3, 100, 100), pen(2, 2, 100, 100)}), Events{});  // id beyond the count
    EXPECT_EQ(t.multi({pen(1, 0, 801, 100), pen(1, 0, 100, 601)}), Events{});  // outside the device
    EXPECT_EQ(t.multi({pen(0, 0, 100, 100)}), Events{});
    EXPECT_EQ(t.link.multi_pen_state().active.size(), 0);
    for (float v : t.link.multi_pen_state().x) EXPECT_EQ(v, 0.0f);
}

TEST(MultiPenTracker, MatchesByNearestWithinTheDistanceAndTheLowerCandidateWinsATie) {
    Tracker t;
    t.multi({pen(1, 0, 100, 100)});
    t.wait(8);
    t.multi({pen(1, 0, 100, 100)});
    t.wait(8);
    // Two candidates 10 units either side of pen 0: report id 0 takes it, report id 1 starts pen 1.
    EXPECT_EQ(t.multi({pen(2, 0, 110, 100), pen(2, 1, 90, 100)}), (Events{move(110, 100, 0)}));
    t.wait(8);
    EXPECT_EQ(t.multi({pen(2, 0, 112, 100), pen(2, 1, 88, 100)}),
              (Events{move(112, 100, 0), move(88, 100, 1)}));

    struct Case {
        int dx;
        bool matches;
    };
    for (const Case c : {Case{64, true}, Case{65, false}}) {
        SCOPED_TRACE(c.dx);
        Tracker u;
        u.multi({pen(1, 0, 100, 100)});
        u.wait(8);
        u.multi({pen(1, 0, 100, 100)});
        u.wait(8);
        const Events got = u.multi({pen(1, 0, 100 + c.dx, 100)});
        if (c.matches) {
            EXPECT_EQ(got, (Events{move(164, 100, 0)}));
        } else {
            EXPECT_EQ(got, Events{});  // a new pen on id 1, held
            EXPECT_TRUE(u.link.multi_pen_state().active.contains(1));
        }
    }
}

TEST(MultiPenTracker, TheLargestMatchDistanceOfAProfileMatchesAnywhere) {
    // Field 29 is read as %x: up to 0xFFFFFFFF, whose square does not fit the distance arithmetic.
    Tracker t;
    DeviceProfileValues v = t.profile.values();
    v.match_distance = 0xFFFFFFFFu;
    t.profile.set_values(v);
    t.link.RefreshParams();
    t.multi({pen(1, 0, 100, 100)});
    t.wait(8);
    t.multi({pen(1, 0, 100, 100)});
    t.wait(8);
    EXPECT_EQ(t.multi({pen(1, 0, 700, 500)}), (Events{move(700, 500, 0)}));
    EXPECT_EQ(t.link.multi_pen_state().active.size(), 1);
}

TEST(MultiPenTracker, AFifthPenIsLoggedAndDroppedWithoutAGhost) {
    Tracker t;
    const auto group = [](int dx) {
        return std::vector<sim::Frame>{pen(4, 0, 100 + dx, 100), pen(4, 1, 300 + dx, 100),
                                       pen(4, 2, 500 + dx, 100), pen(4, 3, 700 + dx, 100)};
    };
    t.multi(group(0));
    t.wait(8);
    EXPECT_EQ(t.multi(group(1)).size(), 4u);
    t.wait(8);
    // Report 3 lands far from every pen: with four pens active it is matched alone and finds no id.
    EXPECT_EQ(t.multi({pen(4, 3, 400, 500)}), Events{});
    EXPECT_TRUE(t.log.contains("Error!!! Can't Add New Pen !!!There is no idle ID"));
    EXPECT_EQ(t.link.multi_pen_state().x[3], 0.0f);
}

TEST(MultiPenTracker, ASkippedLastReportStillLetsThePenGo) {
    Tracker t;
    t.multi({pen(1, 0, 100, 100)});
    t.wait(8);
    t.multi({pen(1, 0, 101, 100)});
    t.wait(8);
    EXPECT_EQ(t.multi({pen(2, 3, 100, 100)}), Events{});  // skipped, and no group closed
    t.wait(71);
    EXPECT_EQ(t.multi({}), (Events{up(101, 100, 0)}));
}

TEST(MultiPenTracker, ASecondTapNearTheFirstSnapsWithALongReleaseTimeOut) {
    Tracker t(1'000'000, 150);
    t.multi({pen(1, 0, 200, 200)});
    t.wait(10);
    EXPECT_EQ(t.multi({pen(1, 0, 200, 200)}), (Events{move(200, 200, 0)}));
    t.wait(160);
    EXPECT_EQ(t.multi({}), (Events{up(200, 200, 0)}));
    t.wait(5);
    EXPECT_EQ(t.multi({pen(1, 0, 201, 200)}), Events{});  // starts again, held
    t.wait(10);
    EXPECT_EQ(t.multi({pen(1, 0, 201, 200)}), (Events{move(201, 200, 0)}));
    t.wait(120);  // a gap: the snap anchor is set
    EXPECT_EQ(t.multi({pen(1, 0, 202, 201)}), (Events{move(202, 201, 0)}));
    t.wait(120);  // a second gap within the double-tap window, inside the square
    EXPECT_EQ(t.multi({pen(1, 0, 203, 201)}),
              (Events{move(203, 201, 0), up(203, 201, 0), move(203, 201, 0)}));
}

TEST(MultiPenTracker, ReleaseAllEndsEveryPenThatPosted) {
    Tracker t;
    t.multi({pen(2, 0, 100, 100), pen(2, 1, 400, 400)});
    t.wait(8);
    t.multi({pen(2, 0, 101, 100), pen(2, 1, 400, 400)});
    t.wait(8);
    t.multi({pen(2, 0, 102, 100)});  // pen 1 stays at its last point
    t.link.ReleaseAllContacts();
    EXPECT_EQ(t.link.take(), (Events{up(102, 100, 0), up(400, 400, 1)}));
    EXPECT_EQ(t.link.multi_pen_state().active.size(), 0);
}

TEST(SinglePenParser, DropsTheFirstSampleOfEachTouchAndReleasesAfterSilence) {
    Tracker t;
    EXPECT_EQ(t.single_reports({single(100, 100)}), Events{});
    t.wait(8);
    EXPECT_EQ(t.single_reports({single(101, 100)}), (Events{s_move(101, 100)}));
    t.wait(8);
    EXPECT_EQ(t.single_reports({single(102, 100)}), (Events{s_move(102, 100)}));
    t.wait(71);
    EXPECT_EQ(t.single_reports({}), (Events{s_up(102, 100)}));
    t.wait(200);
    EXPECT_EQ(t.single_reports({single(300, 300)}), Events{});
    t.wait(8);
    EXPECT_EQ(t.single_reports({single(300, 301)}), (Events{s_move(300, 301)}));
}

TEST(SinglePenParser, ResynchronisesOnGarbageAndSkipsWhatIsNotASinglePen) {
    Tracker t;
    t.single_reports({single(50, 50)});  // dropped: first of the touch
    t.wait(8);
    std::vector<std::uint8_t> bytes{0x00, 0x13, 0xA4};
    for (const sim::Frame& f :
         {single(60, 60), pen(2, 1, 70, 70), single(0, 0), single(801, 10), single(61, 60)})
        bytes.insert(bytes.end(), f.begin(), f.end());
    bytes.insert(bytes.end(), {0xA5, 1, 2, 3});  // a partial frame waits for the rest
    EXPECT_EQ(t.single_pass(bytes, bytes.size() - 4), (Events{s_move(60, 60), s_move(61, 60)}));
}

TEST(SinglePenParser, AJumpIsReplacedOnceAndTheStrokeGoesOn) {
    Tracker t;
    t.single_reports({single(100, 100)});
    t.wait(8);
    t.single_reports({single(100, 100)});
    t.wait(8);
    // A spike 200 units away within 50 ms is held at the last point, keeping its event.
    EXPECT_EQ(t.single_reports({single(300, 100)}), (Events{s_move(100, 100)}));
    EXPECT_TRUE(t.log.contains("Exception point is dropped"));
    t.wait(8);
    // The stroke really moved: the next sample is taken.
    EXPECT_EQ(t.single_reports({single(305, 100)}), (Events{s_move(305, 100)}));
}

TEST(FrameRing, FillsToTheBrimAndEmptiesInOneTake) {
    CFrameRing ring;
    const sim::Frame f = single(10, 10);
    int stored = 0;
    while (ring.append(f.data())) ++stored;
    EXPECT_EQ(stored, 3924);
    EXPECT_EQ(ring.data_end(), 3924u * 13);
    EXPECT_LE(ring.free_bytes(), 12u);
    std::vector<std::uint8_t> out;
    EXPECT_EQ(ring.take(out), 3924u * 13);
    EXPECT_EQ(ring.data_end(), 0u);
    EXPECT_TRUE(ring.append(f.data()));
}
