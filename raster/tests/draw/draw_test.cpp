#include "raster/draw/draw.h"

#include <gtest/gtest.h>

#include "raster/tests/dib/dib_test_util.h"

namespace raster {
namespace {

using test::DibPtr;
using test::make;

// On white, black at opacity 0.5 leaves 127 after one plot and 63 after two, so the counts show.
int plots_at(const packed_dib* d, int x, int y) {
    switch (red_of(dib_get_pixel(d, x, y))) {
        case 255:
            return 0;
        case 127:
            return 1;
        case 63:
            return 2;
        case 31:
            return 3;
        default:
            return -1;
    }
}

TEST(DrawPolygon, JointsArePlottedOnce) {
    DibPtr d = make(8, 8, true, 0xFFFFFF);
    const dib_point tri[] = {{0, 0}, {4, 0}, {4, 4}};
    ASSERT_EQ(dib_draw_polygon(d.get(), tri, 3, 0, 0.5f, false), 1);
    EXPECT_EQ(plots_at(d.get(), 0, 0), 2);  // the first vertex ends the closing segment too
    EXPECT_EQ(plots_at(d.get(), 4, 0), 1);
    EXPECT_EQ(plots_at(d.get(), 4, 4), 1);
    EXPECT_EQ(plots_at(d.get(), 2, 0), 1);
    EXPECT_EQ(plots_at(d.get(), 4, 2), 1);
    EXPECT_EQ(plots_at(d.get(), 2, 2), 1);  // the diagonal's centre
}

TEST(DrawPolygon, TwoPointsGoThereAndBack) {
    DibPtr d = make(6, 3, true, 0xFFFFFF);
    const dib_point pts[] = {{0, 1}, {3, 1}};
    ASSERT_EQ(dib_draw_polygon(d.get(), pts, 2, 0, 0.5f, false), 1);
    EXPECT_EQ(plots_at(d.get(), 0, 1), 2);
    EXPECT_EQ(plots_at(d.get(), 1, 1), 2);
    EXPECT_EQ(plots_at(d.get(), 2, 1), 2);
    EXPECT_EQ(plots_at(d.get(), 3, 1), 1);
    EXPECT_EQ(plots_at(d.get(), 4, 1), 0);
    EXPECT_EQ(dib_draw_polygon(d.get(), pts, 1, 0, 0.5f, false), 0);
    EXPECT_EQ(dib_draw_polygon(nullptr, pts, 2, 0, 0.5f, false), 0);
}

TEST(DrawRect, CornersTwice) {
    DibPtr d = make(6, 6, true, 0xFFFFFF);
    ASSERT_EQ(dib_draw_rect(d.get(), 1, 1, 5, 4, 0, 0.5f, false), 1);
    EXPECT_EQ(plots_at(d.get(), 1, 1), 2);
    EXPECT_EQ(plots_at(d.get(), 4, 1), 2);
    EXPECT_EQ(plots_at(d.get(), 4, 3), 2);
    EXPECT_EQ(plots_at(d.get(), 1, 3), 2);
    EXPECT_EQ(plots_at(d.get(), 2, 1), 1);
    EXPECT_EQ(plots_at(d.get(), 1, 2), 1);
    EXPECT_EQ(plots_at(d.get(), 2, 2), 0);
    EXPECT_EQ(plots_at(d.get(), 5, 1), 0);  // right and bottom are exclusive
}

TEST(DrawLine, DottedAndInvert) {
    DibPtr d = make(6, 1, true, rgb(0x10, 0x20, 0x30));
    ASSERT_EQ(dib_draw_line(d.get(), 0, 0, 5, 0, 0, 1.0f, true, Dotted::Yes), 1);
    EXPECT_EQ(dib_get_pixel(d.get(), 0, 0), rgb(0xEF, 0xDF, 0xCF));
    EXPECT_EQ(dib_get_pixel(d.get(), 1, 0), rgb(0x10, 0x20, 0x30));
    EXPECT_EQ(dib_get_pixel(d.get(), 4, 0), rgb(0xEF, 0xDF, 0xCF));
}

TEST(DrawPie, RadiiAndArcInOneTrace) {
    DibPtr d = make(40, 40, true, 0xFFFFFF);
    ASSERT_EQ(dib_draw_pie(d.get(), 20, 20, 10, 0, 90, 0, 1.0f, false), 1);
    for (int x = 20; x <= 30; ++x) EXPECT_EQ(dib_get_pixel(d.get(), x, 20), 0u) << x;  // radius to 0 degrees
    // The closing radius runs to the point at 89 degrees, (20, 10): a general line, its centres full.
    EXPECT_EQ(dib_get_pixel(d.get(), 20, 10), 0u);
    EXPECT_EQ(dib_get_pixel(d.get(), 20, 15), 0u);
    EXPECT_EQ(dib_get_pixel(d.get(), 10, 20), 0xFFFFFFu);  // 180 degrees is not in the pie
    EXPECT_EQ(dib_get_pixel(d.get(), 24, 16), 0xFFFFFFu);  // inside is not filled
    // A radius scaled to nothing draws only the centre and stays finite.
    DibPtr z = make(5, 5, true, 0xFFFFFF);
    ASSERT_EQ(dib_draw_pie(z.get(), 2, 2, 0, 10, 50, 0, 1.0f, false), 1);
    EXPECT_EQ(dib_get_pixel(z.get(), 2, 2), 0u);
    EXPECT_EQ(dib_get_pixel(z.get(), 1, 2), 0xFFFFFFu);
}

TEST(CirclePoint, RoundsHalvesAway) {
    const dib_point p = circle_point(0, 0, 10, 90);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, -10);
    const dib_point q = circle_point(5, 5, 10, 225);
    EXPECT_EQ(q.x, 5 - 7);
    EXPECT_EQ(q.y, 5 + 7);
}

TEST(Bezier, PointCounts) {
    const dib_point line[] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
    auto pts = dib_bezier_points(line);
    ASSERT_EQ(pts->count(), 11);  // P0, t = 0.1 .. 0.9, P3
    for (int i = 0; i <= 10; ++i) EXPECT_EQ((*pts)[i].x, 3 * i) << i;

    // Chords of 30 pixels get s = 0.03: three extra points before each of the nine curve points.
    const dib_point long_line[] = {{0, 0}, {100, 0}, {200, 0}, {300, 0}};
    auto many = dib_bezier_points(long_line);
    ASSERT_EQ(many->count(), 1 + 9 * 4 + 1);
    for (int i = 1; i < many->count(); ++i) EXPECT_GT((*many)[i].x, (*many)[i - 1].x) << i;
    EXPECT_EQ((*many)[1].x, 9);
}

TEST(Bezier, ChainLayouts) {
    dib_point pts[8];
    for (int i = 0; i < 8; ++i) pts[i] = {i, i % 2};
    EXPECT_EQ(dib_polybezier_points(5, pts, BezierLayout::Shared), nullptr);
    EXPECT_EQ(dib_polybezier_points(3, pts, BezierLayout::Shared), nullptr);
    EXPECT_EQ(dib_polybezier_points(7, pts, BezierLayout::Separate), nullptr);
    EXPECT_EQ(dib_polybezier_points(0, pts, BezierLayout::Separate), nullptr);
    EXPECT_EQ(dib_polybezier_points(4, nullptr, BezierLayout::Shared), nullptr);
    auto one = dib_polybezier_points(4, pts, BezierLayout::Shared);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->count(), 11);
    auto shared = dib_polybezier_points(7, pts, BezierLayout::Shared);
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->count(), 22);
    EXPECT_EQ((*shared)[10].x, 3);  // the joint appears twice
    EXPECT_EQ((*shared)[11].x, 3);
    auto separate = dib_polybezier_points(8, pts, BezierLayout::Separate);
    ASSERT_TRUE(separate);
    EXPECT_EQ(separate->count(), 22);
    EXPECT_EQ((*separate)[11].x, 4);
    DibPtr d = make(10, 10, true, 0xFFFFFF);
    EXPECT_EQ(dib_draw_bezier(d.get(), pts, 5, BezierLayout::Shared, 0, 1.0f, false), 0);
    EXPECT_EQ(dib_draw_bezier(d.get(), pts, 4, BezierLayout::Shared, 0, 1.0f, false), 1);
    EXPECT_EQ(dib_get_pixel(d.get(), 0, 0), 0u);
}

}  // namespace
}  // namespace raster
