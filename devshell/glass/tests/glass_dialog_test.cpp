#include "devshell/glass/glass_dialog.h"

#include <gtest/gtest.h>

#include <vector>

namespace devshell {
namespace {

class GlassTest : public ::testing::Test {
protected:
    GlassTest() : loop(clock), glass(loop, clock) {
        glass.set_window(loop.add_window(glass));
        glass.set_alpha = [this](int a) { alphas.push_back(a); };
        glass.flush = [this] { ++flushes; };
        glass.end_dialog = [this](int code) { ends.push_back(code); };
    }
    void tick() {
        clock.advance(GLASS_PERIOD_MS);
        loop.pump();
    }
    bool timer(std::uint32_t id) const { return loop.timer_running(glass.window(), id); }

    platform::ManualClock clock;
    platform::ManualMessageLoop loop;
    CGlassDialog glass;
    std::vector<int> alphas;
    std::vector<int> ends;
    int flushes = 0;
};

TEST_F(GlassTest, FadesInOverNinetyTicksAndStaysAtNinetyPercent) {
    glass.OnCreate();
    ASSERT_EQ(alphas, std::vector<int>{0});
    EXPECT_EQ(flushes, 1);
    EXPECT_EQ(clock.now_ms(), GLASS_PERIOD_MS);  // waits one period after the first step
    EXPECT_TRUE(timer(TIMER_FADE_IN));
    // Ticks 1, 89 and 90 show 1 %, 89 % and 90 %.
    for (int k = 1; k <= 90; ++k) {
        tick();
        ASSERT_EQ(alphas.back(), glass_alpha(k)) << "tick " << k;
    }
    EXPECT_EQ(alphas[1], 2);     // 1 %
    EXPECT_EQ(alphas[89], 226);  // 89 %
    EXPECT_EQ(alphas[90], 229);  // 90 %
    EXPECT_FALSE(timer(TIMER_FADE_IN));
    const std::size_t shown = alphas.size();
    for (int k = 0; k < 20; ++k) tick();
    EXPECT_EQ(alphas.size(), shown);
    EXPECT_EQ(glass.opacity(), 90);
    EXPECT_TRUE(ends.empty());
}

TEST_F(GlassTest, FadeOutStopsTheFadeInAndClosesAsOkAtTenPercent) {
    glass.OnCreate();
    for (int k = 0; k < 40; ++k) tick();  // now at 41 %
    glass.StartFadeOut();
    EXPECT_FALSE(timer(TIMER_FADE_IN));
    EXPECT_TRUE(timer(TIMER_FADE_OUT));
    alphas.clear();
    int ticks = 0;
    while (ends.empty() && ticks < 200) {
        tick();
        ++ticks;
    }
    ASSERT_EQ(ends, std::vector<int>{DIALOG_OK});
    // 41 % down to 10 %, one step per tick, the last one shown.
    EXPECT_EQ(ticks, 41 - 10 + 1);
    EXPECT_EQ(alphas.front(), glass_alpha(41));
    EXPECT_EQ(alphas.back(), glass_alpha(10));
    EXPECT_FALSE(timer(TIMER_FADE_OUT));
    for (int k = 0; k < 5; ++k) tick();
    EXPECT_EQ(ends.size(), 1u);
}

TEST_F(GlassTest, DestroyStopsBothFades) {
    glass.OnCreate();
    glass.StartFadeOut();
    glass.DestroyWindow();
    EXPECT_FALSE(timer(TIMER_FADE_IN));
    EXPECT_FALSE(timer(TIMER_FADE_OUT));
}

}  // namespace
}  // namespace devshell
