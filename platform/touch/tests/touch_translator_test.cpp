#include <gtest/gtest.h>

#include <vector>

#include "platform/touch/touch_input.h"

using namespace platform::touch;

namespace {

constexpr std::uint32_t MOVE = 0x0200, DOWN = 0x0201, UP = 0x0202, DBLCLK = 0x0203;

std::intptr_t at(int x, int y) {
    return (static_cast<std::intptr_t>(y) << 16) | x;
}

TouchPoint pt(std::uint32_t id, PointState s, int x, int y) {
    // The window's client area begins at (100, 50) on the screen.
    return TouchPoint{id, s, x + 100.25, y + 50.5, x, y};
}

std::vector<std::uint32_t> flags_of(const TouchTranslator::Output& out) {
    std::vector<std::uint32_t> f;
    for (const TouchInput& i : out.batch) f.push_back(i.flags);
    return f;
}

TEST(TouchTranslator, PrimaryContactGivesBatchAndMouseOnce) {
    TouchTranslator t;
    auto down = t.translate({pt(7, PointState::Pressed, 10, 20)}, 1000);
    ASSERT_EQ(down.batch.size(), 1u);
    EXPECT_EQ(down.batch[0].flags, TOUCHEVENTF_DOWN | TOUCHEVENTF_PRIMARY);
    EXPECT_EQ(down.batch[0].x, 11025);  // hundredths of a screen pixel
    EXPECT_EQ(down.batch[0].y, 7050);
    EXPECT_EQ(down.batch[0].id, 7u);
    EXPECT_EQ(down.batch[0].time, 1000u);
    EXPECT_EQ(down.mouse, (std::vector<WindowMessage>{{MOVE, 0, at(10, 20)}, {DOWN, 1, at(10, 20)}}));

    auto move = t.translate({pt(7, PointState::Moved, 15, 22)}, 1010);
    EXPECT_EQ(flags_of(move), std::vector<std::uint32_t>{TOUCHEVENTF_MOVE | TOUCHEVENTF_PRIMARY});
    EXPECT_EQ(move.mouse, (std::vector<WindowMessage>{{MOVE, 1, at(15, 22)}}));

    // A move to the same pixel is a batch entry but no mouse message.
    auto same = t.translate({pt(7, PointState::Moved, 15, 22)}, 1015);
    EXPECT_EQ(same.batch.size(), 1u);
    EXPECT_TRUE(same.mouse.empty());

    auto up = t.translate({pt(7, PointState::Released, 16, 22)}, 1020);
    EXPECT_EQ(flags_of(up), std::vector<std::uint32_t>{TOUCHEVENTF_UP | TOUCHEVENTF_PRIMARY});
    EXPECT_EQ(up.mouse, (std::vector<WindowMessage>{{MOVE, 1, at(16, 22)}, {UP, 0, at(16, 22)}}));
    EXPECT_FALSE(t.has_primary());
    EXPECT_EQ(t.active(), 0u);
}

TEST(TouchTranslator, SecondContactIsNeverMouseAndDoesNotInheritPrimary) {
    TouchTranslator t;
    auto both = t.translate({pt(1, PointState::Pressed, 10, 10), pt(2, PointState::Pressed, 40, 40)}, 0);
    EXPECT_EQ(flags_of(both),
              (std::vector<std::uint32_t>{TOUCHEVENTF_DOWN | TOUCHEVENTF_PRIMARY, TOUCHEVENTF_DOWN}));
    EXPECT_EQ(both.mouse.size(), 2u);  // move and down of contact 1 only

    auto moves = t.translate({pt(1, PointState::Stationary, 10, 10), pt(2, PointState::Moved, 45, 45)}, 10);
    EXPECT_EQ(flags_of(moves), std::vector<std::uint32_t>{TOUCHEVENTF_MOVE});  // stationary points left out
    EXPECT_TRUE(moves.mouse.empty());

    // The primary lifts; the other contact goes on without becoming primary.
    auto up1 = t.translate({pt(1, PointState::Released, 10, 10), pt(2, PointState::Moved, 50, 50)}, 20);
    EXPECT_EQ(flags_of(up1),
              (std::vector<std::uint32_t>{TOUCHEVENTF_UP | TOUCHEVENTF_PRIMARY, TOUCHEVENTF_MOVE}));
    EXPECT_EQ(up1.mouse, (std::vector<WindowMessage>{{UP, 0, at(10, 10)}}));

    // A new finger while contact 2 is still down is not primary either.
    auto third = t.translate({pt(3, PointState::Pressed, 70, 70)}, 30);
    EXPECT_EQ(flags_of(third), std::vector<std::uint32_t>{TOUCHEVENTF_DOWN});
    EXPECT_TRUE(third.mouse.empty());

    auto ends = t.translate({pt(2, PointState::Released, 50, 50), pt(3, PointState::Released, 70, 70)}, 40);
    EXPECT_EQ(flags_of(ends), (std::vector<std::uint32_t>{TOUCHEVENTF_UP, TOUCHEVENTF_UP}));
    EXPECT_TRUE(ends.mouse.empty());

    // With every contact lifted, the next one is primary again.
    auto next = t.translate({pt(4, PointState::Pressed, 5, 5)}, 3000);
    EXPECT_EQ(flags_of(next), std::vector<std::uint32_t>{TOUCHEVENTF_DOWN | TOUCHEVENTF_PRIMARY});
    EXPECT_EQ(next.mouse.back().msg, DOWN);
}

TEST(TouchTranslator, QuickSecondTapIsDoubleClickOnlyOnce) {
    TouchTranslator t(500, 16);
    struct Case {
        int x;
        platform::TickMs at;
        std::uint32_t expected;
    } cases[] = {
        {100, 0, DOWN}, {105, 200, DBLCLK}, {105, 400, DOWN}, {140, 600, DOWN}, {140, 1200, DOWN},
    };
    for (const Case& c : cases) {
        auto d = t.translate({pt(1, PointState::Pressed, c.x, 100)}, c.at);
        ASSERT_FALSE(d.mouse.empty());
        EXPECT_EQ(d.mouse.back().msg, c.expected) << "tap at " << c.at;
        t.translate({pt(1, PointState::Released, c.x, 100)}, c.at + 50);
    }
}

TEST(TouchTranslator, CancelEndsEveryContactAndTheMouseButton) {
    TouchTranslator t;
    t.translate({pt(1, PointState::Pressed, 10, 10), pt(2, PointState::Pressed, 20, 20)}, 0);
    t.translate({pt(1, PointState::Moved, 12, 12)}, 10);
    auto out = t.cancel(20);
    EXPECT_EQ(flags_of(out),
              (std::vector<std::uint32_t>{TOUCHEVENTF_UP | TOUCHEVENTF_PRIMARY, TOUCHEVENTF_UP}));
    EXPECT_EQ(out.batch[0].x, 11225);
    EXPECT_EQ(out.mouse, (std::vector<WindowMessage>{{UP, 0, at(12, 12)}}));
    EXPECT_EQ(t.active(), 0u);
    EXPECT_TRUE(t.cancel(30).batch.empty());
}

TEST(TouchTranslator, UnknownPointsAreToldButMakeNoMouse) {
    TouchTranslator t;
    auto stray_up = t.translate({pt(9, PointState::Released, 1, 1)}, 0);
    EXPECT_EQ(flags_of(stray_up), std::vector<std::uint32_t>{TOUCHEVENTF_UP});
    EXPECT_TRUE(stray_up.mouse.empty());
    auto stray_move = t.translate({pt(8, PointState::Moved, 1, 1)}, 0);
    EXPECT_EQ(flags_of(stray_move), std::vector<std::uint32_t>{TOUCHEVENTF_MOVE});
    EXPECT_TRUE(stray_move.mouse.empty());
    // Contact 8 is down now, so a new press is not primary until it lifts.
    EXPECT_TRUE(t.translate({pt(5, PointState::Pressed, 3, 3)}, 1).mouse.empty());
}

TEST(TouchBatches, HandlesReadOnlyWhileOpenAndWithTheRightRecordSize) {
    const std::intptr_t h = open_touch_batch({TouchInput{100, 200, 3, TOUCHEVENTF_DOWN, 5}});
    TouchInput in[4];
    in[2].id = 99;
    EXPECT_FALSE(get_touch_input_info(h, 4, in, 40));
    EXPECT_FALSE(get_touch_input_info(h + 1000, 4, in, sizeof(TouchInput)));
    ASSERT_TRUE(get_touch_input_info(h, 4, in, sizeof(TouchInput)));
    EXPECT_EQ(in[0].id, 3u);
    EXPECT_EQ(in[0].x, 100);
    EXPECT_EQ(in[2].id, 0u);  // past the batch: cleared
    EXPECT_EQ(in[2].flags, 0u);
    EXPECT_TRUE(close_touch_input_handle(h));
    EXPECT_FALSE(close_touch_input_handle(h));
    EXPECT_FALSE(get_touch_input_info(h, 1, in, sizeof(TouchInput)));
    EXPECT_FALSE(get_touch_input_info(0, 1, in, sizeof(TouchInput)));
}

TEST(TouchBatches, ForgottenHandlesDoNotPileUp) {
    const std::intptr_t first = open_touch_batch({TouchInput{}});
    for (int i = 0; i < 100; ++i) open_touch_batch({TouchInput{}});
    TouchInput in{};
    EXPECT_FALSE(get_touch_input_info(first, 1, &in, sizeof in));
}

}  // namespace
