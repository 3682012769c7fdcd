// The reader's pure parts: report validation, the frame buffer walk, the pens' state machine.

#include <gtest/gtest.h>

#include <vector>

#include "hueprobe/auto_reset_event.h"
#include "hueprobe/frame_buffer.h"
#include "hueprobe/hueprobe.h"
#include "hueprobe/pen_report.h"
#include "hueprobe/pen_tracker.h"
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

Msg unpack(std::uintptr_t w, std::intptr_t l) {
    return {static_cast<int>((w >> 16) & 0xFFFF), static_cast<int>(w & 0xFFFF),
            static_cast<int>((l >> 16) & 0xFFFF), static_cast<int>(l & 0xFFFF)};
}

// A tracker on a 1280 x 768 screen, where device and screen points are the same.
struct Pens {
    std::vector<Msg> sent;
    PenTracker tracker{[this](std::uintptr_t w, std::intptr_t l) { sent.push_back(unpack(w, l)); }};
    ScreenExtent screen{1280, 768};
    std::vector<Msg> feed(int pen, std::uint8_t status, std::uint16_t x, std::uint16_t y) {
        sent.clear();
        tracker.OnPenPoint({status, static_cast<std::uint8_t>(pen + 1), x, y}, screen);
        return sent;
    }
};

using Msgs = std::vector<Msg>;

TEST(PenReport, Validation) {
    const sim::PenReport good = sim::pen_report({3, 100, 200}, {0, 0, 0});
    EXPECT_TRUE(pen_report_valid(good));
    struct Case {
        const char* why;
        std::size_t at;
        std::uint8_t value;
    };
    const Case cases[] = {{"report id 2", 0, 2},   {"trailer 3", 25, 3},     {"record 1 id 2", 2, 2},
                          {"record 2 id 1", 8, 1}, {"record 3 id 0", 14, 0}, {"record 4 id 5", 20, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        sim::PenReport bad = good;
        bad[c.at] = c.value;
        EXPECT_FALSE(pen_report_valid(bad));
    }
    EXPECT_FALSE(pen_report_valid(std::span(good).first(25)));
    std::vector<std::uint8_t> longer(good.begin(), good.end());
    longer.push_back(4);
    EXPECT_FALSE(pen_report_valid(longer));

    const PenRecord r = pen_record(good, 0);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.id, 1);
    EXPECT_EQ(r.x, 100);
    EXPECT_EQ(r.y, 200);
    EXPECT_EQ(pen_record(good, 4).id, 0) << "no fifth record";
}

TEST(PenMessage, Packing) {
    EXPECT_EQ(pen_wparam(0x1234, 0x0567), 0x12340567u);
    EXPECT_EQ(pen_lparam(1, 3), 0x00010003);
    EXPECT_EQ(WM_HPR_PEN_DATA, 1140);
}

TEST(FrameBuffer, WalksPastInvalidBlocksAndEmpties) {
    FrameBuffer b;
    sim::PenReport bad = sim::pen_report({3, 1, 1}, {});
    bad[25] = 3;
    const sim::PenReport good = sim::pen_report({3, 7, 8}, {});
    ASSERT_TRUE(b.append(bad));
    ASSERT_TRUE(b.append(good));
    ASSERT_TRUE(b.append(good));
    auto first = b.next_report();
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, good);
    EXPECT_EQ(b.m_nDataStart, 52u) << "one report per step";
    EXPECT_TRUE(b.next_report());
    EXPECT_EQ(b.m_nDataStart, 0u);
    EXPECT_EQ(b.m_nDataEnd, 0u);
    EXPECT_FALSE(b.next_report());

    EXPECT_FALSE(b.append(std::span(good).first(20))) << "only whole reports";
    int kept = 0;
    while (b.append(good)) ++kept;
    EXPECT_EQ(kept, 5120 / 26);
    EXPECT_FALSE(b.has_room());
}

TEST(PenTracker, DownMoveUp) {
    Pens p;
    EXPECT_EQ(p.feed(0, 3, 100, 200), (Msgs{{100, 200, 0, 3}}));
    EXPECT_EQ(p.tracker.down_count(), 1);
    EXPECT_EQ(p.feed(0, 3, 100, 200), Msgs{}) << "a repeated point sends nothing";
    EXPECT_EQ(p.feed(0, 3, 110, 210), (Msgs{{110, 210, 0, 3}}));
    EXPECT_EQ(p.feed(0, 0, 999, 999), (Msgs{{110, 210, 0, 0}})) << "the up goes at the last point reported";
    EXPECT_EQ(p.tracker.down_count(), 0);
    EXPECT_EQ(p.feed(0, 0, 5, 5), Msgs{}) << "an up for a pen that is up sends nothing";
    EXPECT_EQ(p.feed(1, 7, 5, 5), Msgs{}) << "other statuses are ignored";
    EXPECT_EQ(p.feed(1, 3, 5, 5), (Msgs{{5, 5, 1, 3}}));
}

TEST(PenTracker, PensTooNearAreMutedUntilTheyPart) {
    Pens p;
    EXPECT_EQ(p.feed(0, 3, 100, 100), (Msgs{{100, 100, 0, 3}}));
    EXPECT_EQ(p.feed(1, 3, 1000, 100), (Msgs{{1000, 100, 1, 3}}));
    // Pen 1 comes within 50 px of pen 0: each pen is answered with an up at its last point.
    EXPECT_EQ(p.feed(1, 3, 150, 100), (Msgs{{1000, 100, 1, 0}}));
    EXPECT_EQ(p.feed(0, 3, 105, 100), (Msgs{{100, 100, 0, 0}}));
    EXPECT_EQ(p.feed(0, 3, 110, 100), Msgs{});
    EXPECT_EQ(p.feed(1, 3, 140, 100), Msgs{});
    EXPECT_TRUE(p.tracker.pen(0).near);
    // Apart again, both are reported as they move.
    EXPECT_EQ(p.feed(1, 3, 400, 100), (Msgs{{400, 100, 1, 3}}));
    EXPECT_EQ(p.feed(0, 3, 111, 100), (Msgs{{111, 100, 0, 3}}));
    EXPECT_FALSE(p.tracker.pen(1).near);
}

TEST(PenTracker, TheOtherPensLiftEndsTheMute) {
    Pens p;
    p.feed(0, 3, 100, 100);
    p.feed(1, 3, 120, 100);
    p.feed(0, 3, 101, 100);  // muted
    p.feed(1, 0, 120, 100);  // pen 1 lifts where it was
    // Pen 0 still moves within 80 px of where pen 1 lifted; it must be reported at once.
    EXPECT_EQ(p.feed(0, 3, 102, 100), (Msgs{{102, 100, 0, 3}}));
}

TEST(PenTracker, MapsToTheScreenAndHoldsOutOfRangePointsAtTheEdge) {
    Pens p;
    p.screen = {1920, 1080};
    EXPECT_EQ(p.feed(0, 3, 640, 384), (Msgs{{960, 540, 0, 3}}));
    EXPECT_EQ(p.feed(0, 3, 1279, 767), (Msgs{{1918, 1078, 0, 3}}));
    EXPECT_EQ(p.feed(0, 3, 0xFFFF, 5000), (Msgs{{1920, 1080, 0, 3}}));
    p.screen = {0, 0};  // no display
    EXPECT_EQ(p.feed(1, 3, 640, 384), (Msgs{{0, 0, 1, 3}}));
}

TEST(PenTracker, RestartKeepsThePointsButCountsNoPenDown) {
    Pens p;
    p.feed(0, 3, 10, 10);
    p.tracker.restart();
    EXPECT_EQ(p.tracker.down_count(), 0);
    EXPECT_EQ(p.tracker.pen(0).last_x, 10);
}

TEST(AutoResetEvent, OneWaitPerSet) {
    AutoResetEvent e(true);
    EXPECT_TRUE(e.wait(0));
    EXPECT_FALSE(e.wait(1));
    e.set();
    e.set();  // stays set once, not twice
    EXPECT_TRUE(e.wait(0));
    EXPECT_FALSE(e.wait(0));
}

}  // namespace
