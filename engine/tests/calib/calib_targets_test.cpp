#include "engine/calib/calib_targets.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace engine;

namespace {

std::vector<PixelPoint> pts(std::initializer_list<PixelPoint> l) {
    return l;
}

}  // namespace

TEST(MakeTargets, NineTargetsOnFullHd) {
    const MonitorInfo one[] = {{{0, 0, 1920, 1080}, true}};
    const MonitorRects m = EnumMonitorRects(one);
    CalibParams p;
    // mx = trunc(1920 * 0.05) = 96, my = trunc(1080 * 0.07) = 75; middle column 96 + 1728 / 2, middle row
    // 75 + 930 / 2; last ones at 1920 - 96 and 1080 - 75.
    const CalibTargets snake = MakeTargets(CalibLayout::ColumnSnake, 0, m, calib_grid_for(9), p);
    EXPECT_EQ(std::vector<PixelPoint>(snake.list().begin(), snake.list().end()), pts({{96, 75},
                                                                                      {96, 540},
                                                                                      {96, 1005},
                                                                                      {960, 1005},
                                                                                      {960, 540},
                                                                                      {960, 75},
                                                                                      {1824, 75},
                                                                                      {1824, 540},
                                                                                      {1824, 1005}}));
    EXPECT_EQ(snake.monitor, (PixelRect{0, 0, 1920, 1080}));
    const CalibTargets rows = MakeTargets(CalibLayout::Rows, 0, m, calib_grid_for(9), p);
    EXPECT_EQ(std::vector<PixelPoint>(rows.list().begin(), rows.list().end()), pts({{96, 75},
                                                                                    {960, 75},
                                                                                    {1824, 75},
                                                                                    {96, 540},
                                                                                    {960, 540},
                                                                                    {1824, 540},
                                                                                    {96, 1005},
                                                                                    {960, 1005},
                                                                                    {1824, 1005}}));
}

TEST(MakeTargets, IntegerDivisionAndTheLastColumn) {
    // 1000 x 700, 2 x 3 grid: mx = 50, my = 49; columns 50, 50 + 900 / 2 = 500, 950; rows 49, 651.
    const MonitorInfo one[] = {{{0, 0, 1000, 700}, true}};
    const CalibTargets t =
        MakeTargets(CalibLayout::Rows, 0, EnumMonitorRects(one), calib_grid_for(6), CalibParams{});
    EXPECT_EQ(std::vector<PixelPoint>(t.list().begin(), t.list().end()),
              pts({{50, 49}, {500, 49}, {950, 49}, {50, 651}, {500, 651}, {950, 651}}));
    // 1001 wide, 3 x 4 grid: mx = 50, step (1001 - 100) / 3 = 300 (truncated): 50, 350, 650, and the last at
    // 1001 - 50 = 951 rather than 950.
    const MonitorInfo odd[] = {{{0, 0, 1001, 700}, true}};
    const CalibTargets u =
        MakeTargets(CalibLayout::Rows, 0, EnumMonitorRects(odd), calib_grid_for(12), CalibParams{});
    EXPECT_EQ(u.points[0].x, 50);
    EXPECT_EQ(u.points[1].x, 350);
    EXPECT_EQ(u.points[2].x, 650);
    EXPECT_EQ(u.points[3].x, 951);
}

TEST(MakeTargets, SecondMonitorInModeTwoOnly) {
    const MonitorInfo two[] = {{{0, 0, 1920, 1080}, true}, {{1920, 0, 3200, 1024}, false}};
    const MonitorRects m = EnumMonitorRects(two);
    const CalibTargets t = MakeTargets(CalibLayout::ColumnSnake, 2, m, calib_grid_for(4), CalibParams{});
    // 1280 x 1024: mx = 64, my = 71.
    EXPECT_EQ(t.monitor, (PixelRect{1920, 0, 3200, 1024}));
    EXPECT_EQ(t.points[0], (PixelPoint{1920 + 64, 71}));
    EXPECT_EQ(t.points[3], (PixelPoint{1920 + 1216, 71}));
    EXPECT_EQ(MakeTargets(CalibLayout::ColumnSnake, 1, m, calib_grid_for(4), CalibParams{}).monitor,
              m.primary);
    const MonitorInfo one[] = {{{0, 0, 1920, 1080}, true}};
    EXPECT_EQ(
        MakeTargets(CalibLayout::ColumnSnake, 2, EnumMonitorRects(one), calib_grid_for(4), CalibParams{})
            .monitor,
        (PixelRect{0, 0, 1920, 1080}));
}

TEST(EnumMonitorRects, PrimaryIsTheOriginMonitorWithAnX11Fallback) {
    struct Case {
        const char* why;
        std::vector<MonitorInfo> monitors;
        PixelRect primary, second;
    };
    const Case cases[] = {
        {"one monitor", {{{0, 0, 1920, 1080}, true}}, {0, 0, 1920, 1080}, {}},
        {"origin monitor listed second",
         {{{1920, 0, 3840, 1080}, true}, {{0, 0, 1920, 1080}, false}},
         {0, 0, 1920, 1080},
         {1920, 0, 3840, 1080}},
        {"three: the second is the last other",
         {{{0, 0, 100, 100}, true}, {{100, 0, 200, 100}, false}, {{200, 0, 300, 100}, false}},
         {0, 0, 100, 100},
         {200, 0, 300, 100}},
        {"no monitor at the origin: the platform's primary",
         {{{0, 200, 1280, 1224}, false}, {{1280, 0, 3200, 1080}, true}},
         {1280, 0, 3200, 1080},
         {0, 200, 1280, 1224}},
        {"no monitor at the origin and none marked: the first",
         {{{10, 10, 20, 20}, false}, {{30, 30, 40, 40}, false}},
         {10, 10, 20, 20},
         {30, 30, 40, 40}},
        {"none at all", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const MonitorRects m = EnumMonitorRects(c.monitors);
        EXPECT_EQ(m.primary, c.primary);
        EXPECT_EQ(m.second, c.second);
        EXPECT_EQ(m.count, int(c.monitors.size()));
    }
}

TEST(WidenUserArea, MarginFactors) {
    CalibParams p;
    EXPECT_EQ(WidenUserArea({100, 50, 1100, 850}, p), (PixelRect{100, 50, 1100, 850}));
    // Width 1000, height 800: left grows trunc(1000 * 0.2 / 2) = 100, right trunc(1000 * 0.1 / 2) = 50,
    // top trunc(800 * 0.5 / 2) = 200, bottom shrinks by trunc(800 * 0.1 / 2) = 40.
    p.area_factor_left = 1.2f;
    p.area_factor_right = 1.1f;
    p.area_factor_top = 1.5f;
    p.area_factor_bottom = 0.9f;
    EXPECT_EQ(WidenUserArea({100, 50, 1100, 850}, p), (PixelRect{0, -150, 1150, 810}));
}

TEST(CalibProfileValues, AbsurdMarginsAreHeldAtTheEndsOfTheRange) {
    // Factors and margins come from the device's profile file: huge ones saturate, they never overflow.
    constexpr int MIN = std::numeric_limits<int>::min(), MAX = std::numeric_limits<int>::max();
    CalibParams p;
    p.area_factor_left = p.area_factor_top = p.area_factor_right = p.area_factor_bottom = 1e30f;
    EXPECT_EQ(WidenUserArea({100, 50, 1100, 850}, p), (PixelRect{100 - MAX, 50 - MAX, MAX, MAX}));
    EXPECT_EQ(WidenUserArea({MIN, MIN, MAX, MAX}, p), (PixelRect{MIN, MIN, MAX, MAX}));

    const MonitorInfo one[] = {{{0, 0, 1920, 1080}, true}};
    for (float margin : {1e30f, -1e30f}) {
        SCOPED_TRACE(margin);
        p.target_margin_x = p.target_margin_y = margin;
        const CalibTargets t = MakeTargets(CalibLayout::Rows, 0, EnumMonitorRects(one), {3, 3}, p);
        ASSERT_EQ(t.count, 9);
        // The first column sits at the (saturated) margin, the last one the margin short of the width.
        EXPECT_EQ(t.points[0].x, margin > 0 ? MAX : MIN);
        EXPECT_EQ(t.points[2].x, margin > 0 ? 1920 - static_cast<long long>(MAX) : MAX);
        CCalibMapper mapper;
        std::array<CalibPoint, 9> samples{};
        for (int i = 0; i < 9; ++i) samples[i] = {float(100 + 300 * (i % 3)), float(100 + 200 * (i / 3))};
        EXPECT_EQ(mapper.BuildRows(samples, t.list()), 0);  // such targets make no grid
    }
}

TEST(IsRomPointListValid, Table) {
    struct Case {
        const char* why;
        std::vector<PixelPoint> slots;
        int want, want_count;
    };
    // Four points of a 2 x 2 grid: sum of x + y = 100+100 + 700+100 + 100+500 + 700+500 = 2800, between
    // 800 + 600 and 4 x 1400.
    const std::vector<PixelPoint> good = {{4, 0}, {100, 100}, {700, 100}, {100, 500}, {700, 500}};
    auto with = [&](int i, PixelPoint p) {
        auto s = good;
        s[i] = p;
        return s;
    };
    const Case cases[] = {
        {"a usable 2 x 2 list", good, ROM_LIST_USABLE, 4},
        {"points on the device edges", with(4, {800, 600}), ROM_LIST_USABLE, 4},
        {"x beyond the width", with(2, {801, 100}), ROM_LIST_UNUSABLE, 4},
        {"negative y", with(3, {100, -1}), ROM_LIST_UNUSABLE, 4},
        {"sum too small", {{4, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10}}, ROM_LIST_UNUSABLE, 4},
        {"sum at the upper bound",
         {{4, 0}, {800, 600}, {800, 600}, {800, 600}, {800, 600}},
         ROM_LIST_USABLE,
         4},
        {"sum exactly the lower bound", {{4, 0}, {800, 600}, {0, 0}, {0, 0}, {0, 0}}, ROM_LIST_USABLE, 4},
        // A count of 5 becomes 9, which needs slots 1..9: this list has only 4 points.
        {"count that is no grid, too few slots", with(0, {5, 0}), ROM_LIST_UNUSABLE, 9},
        {"stored count over 100", with(0, {101, 0}), ROM_LIST_UNUSABLE, 9},
        {"empty memory", {}, ROM_LIST_UNUSABLE, 9},
        {"count only", {{4, 0}}, ROM_LIST_UNUSABLE, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        int count = -7;
        EXPECT_EQ(IsRomPointListValid(c.slots, 800, 600, count), c.want);
        EXPECT_EQ(count, c.want_count);
    }
}
