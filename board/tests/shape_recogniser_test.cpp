#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "board/recognise/vq_recognise.h"

namespace board {
namespace {

struct Pt {
    double x, y;
};

// Feeds a path to the stroke the way the tools do: sampled densely, thinned by the point spacing.
template <class Stroke>
void feed(Stroke& stroke, const std::vector<Pt>& path) {
    stroke.clear();
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const double len = std::hypot(path[i + 1].x - path[i].x, path[i + 1].y - path[i].y);
        const int steps = std::max(1, static_cast<int>(len));
        for (int s = 0; s < steps; ++s) {
            const double t = static_cast<double>(s) / steps;
            stroke.add_point(static_cast<int>(std::lround(path[i].x + t * (path[i + 1].x - path[i].x))),
                             static_cast<int>(std::lround(path[i].y + t * (path[i + 1].y - path[i].y))));
        }
    }
    stroke.add_point(static_cast<int>(std::lround(path.back().x)),
                     static_cast<int>(std::lround(path.back().y)), vq_spacing::Forced);
}

// An ellipse drawn from angle start for sweep degrees; rotation counter-clockwise on screen.
std::vector<Pt> ellipse_path(double cx, double cy, double a, double b, double rotation, double start = 0,
                             double sweep = 360) {
    std::vector<Pt> path;
    const double rot = rotation * M_PI / 180;
    for (int i = 0; i <= 720; ++i) {
        const double t = (start + sweep * i / 720) * M_PI / 180;
        const double x = a * std::cos(t), y = b * std::sin(t);
        path.push_back(
            {cx + x * std::cos(rot) - y * std::sin(rot), cy - (x * std::sin(rot) + y * std::cos(rot))});
    }
    return path;
}

std::vector<Pt> rotated_box(double cx, double cy, double w, double h, double rotation, double gap = 0) {
    const double r = rotation * M_PI / 180;
    auto at = [&](double x, double y) {
        return Pt{cx + x * std::cos(r) - y * std::sin(r), cy - (x * std::sin(r) + y * std::cos(r))};
    };
    return {at(-w / 2, -h / 2), at(w / 2, -h / 2), at(w / 2, h / 2), at(-w / 2, h / 2),
            at(-w / 2, -h / 2 + gap)};
}

std::vector<Pt> zigzag(int teeth, double width, double height) {
    std::vector<Pt> path;
    for (int i = 0; i <= teeth; ++i) path.push_back({100 + i * width, i % 2 ? 100 + height : 100});
    return path;
}

TEST(VqData, AddPointKeepsSpacingUnlessForced) {
    vq_data stroke;
    EXPECT_EQ(stroke.text(), "Auto Detect Ellipse,Circle,Rectangle and Lines...");
    EXPECT_EQ(stroke.add_point(10, 10), 1);
    EXPECT_EQ(stroke.add_point(13, 13), 0);  // 4.24 px
    EXPECT_EQ(stroke.add_point(13, 14), 1);  // exactly 5 px
    EXPECT_EQ(stroke.add_point(14, 14, vq_spacing::Forced), 1);
    EXPECT_EQ(stroke.points().size(), 3u);
    EXPECT_EQ(stroke.bounds(), (vq_bounds{9, 9, 16, 16}));
    stroke.clear();
    EXPECT_TRUE(stroke.bounds().empty());
    EXPECT_EQ(stroke.text(), "");
}

TEST(VqData, Segmentation) {
    struct Case {
        const char* why;
        std::vector<Pt> path;
        int segments;
    };
    const Case cases[] = {
        {"two points", {{10, 10}, {20, 10}}, 1},
        {"straight", {{100, 100}, {400, 250}}, 1},
        {"25 degree bend",
         {{100, 300}, {300, 300}, {300 + 200 * std::cos(0.436), 300 - 200 * std::sin(0.436)}},
         1},
        {"L shape", {{100, 100}, {100, 300}, {300, 300}}, 2},
        {"box", rotated_box(500, 400, 200, 120, 0), 4},
        {"short hook merges", {{100, 100}, {400, 100}, {400, 107}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        vq_data stroke;
        feed(stroke, c.path);
        vq_line line;
        ASSERT_EQ(stroke.segment(line), 1);
        EXPECT_EQ(line.count(), c.segments);
        EXPECT_EQ(stroke.text(), "Line(line=" + std::to_string(c.segments) + ")");
    }
    vq_data single;
    single.add_point(5, 5);
    vq_line line;
    EXPECT_EQ(single.segment(line), 0);
}

TEST(VqData, ClosingSnapsTheEndOntoTheStart) {
    vq_data stroke;
    feed(stroke, rotated_box(500, 400, 300, 200, 0, 20));
    vq_line line;
    ASSERT_EQ(stroke.segment(line), 1);
    EXPECT_TRUE(vq_same(line[line.count() - 1].end(), line[0].start()));
}

TEST(VqData, SegmentsStopAtOneHundred) {
    vq_data stroke;
    feed(stroke, zigzag(150, 12, 60));
    vq_line line;
    ASSERT_EQ(stroke.segment(line), 1);
    EXPECT_EQ(line.count(), vq_line::MAX_SEGMENTS);
}

TEST(VqRecognise, StrokesToShapes) {
    struct Case {
        const char* why;
        std::vector<Pt> path;
        vq_kind kind;
        std::string text;  // exact, or empty to skip
    };
    const Case cases[] = {
        {"straight line", {{100, 100}, {500, 300}}, vq_kind::Line, "Line(line=1)"},
        {"rectangle", rotated_box(600, 400, 300, 160, 0), vq_kind::Rectangle,
         "Rectangle(width=300,height=160)"},
        {"near square", rotated_box(600, 400, 100, 110, 0), vq_kind::Rectangle, "Equal Rectangle(width=100)"},
        {"rotated rectangle", rotated_box(600, 400, 300, 160, 25), vq_kind::Rectangle, ""},
        {"rectangle left open", rotated_box(600, 400, 300, 160, 0, 80), vq_kind::Polyline, ""},
        {"circle", ellipse_path(600, 400, 100, 100, 0), vq_kind::Ellipse, ""},
        {"rotated ellipse", ellipse_path(600, 400, 160, 70, 30), vq_kind::Ellipse, ""},
        {"open circle", ellipse_path(600, 400, 120, 120, 0, 0, 250), vq_kind::Arc, ""},
        {"L shape", {{100, 100}, {100, 300}, {300, 300}}, vq_kind::Polyline, "Line(line=2)"},
        {"zig-zag", zigzag(6, 60, 80), vq_kind::Polyline, "Line(line=6)"},
        {"back and forth", {{100, 300}, {600, 300}, {100, 300}, {600, 300}}, vq_kind::Polyline, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        vq_data stroke;
        feed(stroke, c.path);
        const vq_shape shape = vq_recognise(stroke);
        EXPECT_EQ(shape.kind, c.kind) << to_string(shape.kind) << ": " << stroke.text();
        if (!c.text.empty()) {
            EXPECT_EQ(stroke.text(), c.text);
        }
    }
}

TEST(VqRecognise, RectangleIsSquaredOnItsFirstSide) {
    vq_data stroke;
    feed(stroke, rotated_box(600, 400, 100, 110, 0));
    const vq_shape shape = vq_recognise(stroke);
    ASSERT_EQ(shape.kind, vq_kind::Rectangle);
    EXPECT_EQ(shape.rect.square, 1);
    const auto& p = shape.rect.corners;
    EXPECT_TRUE(vq_same(p[4], p[0]));
    EXPECT_NEAR(vq_distance(p[1], p[2]), 100, 1.5);
    EXPECT_NEAR(vq_distance(p[2], p[3]), 100, 1.5);
}

TEST(VqRecognise, EllipseParameters) {
    struct Case {
        double a, b, rotation;
        int rx, ry, angle;
    };
    // Radii 50 and 54 are within a tenth of each other and snap to one circle with angle 0.
    const Case cases[] = {{50, 54, 0, 52, 52, 0},
                          {100, 100, 0, 100, 100, 0},
                          {160, 70, 30, 160, 70, 30},
                          {150, 60, 0, 150, 60, 0},
                          {70, 160, 0, 160, 70, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << "x" << c.b << " at " << c.rotation);
        vq_data stroke;
        feed(stroke, ellipse_path(600, 400, c.a, c.b, c.rotation));
        vq_ellipse e;
        ASSERT_EQ(vq_ellipse_test(stroke, e), 1) << stroke.text();
        EXPECT_NEAR(e.centre_x, 600, 1);
        EXPECT_NEAR(e.centre_y, 400, 1);
        EXPECT_NEAR(e.radius_x, c.rx, 1);
        EXPECT_NEAR(e.radius_y, c.ry, 1);
        const int gap = std::abs(e.angle - c.angle) % 180;
        EXPECT_LE(std::min(gap, 180 - gap), 1) << e.angle;
        if (e.radius_x == e.radius_y) {
            EXPECT_EQ(e.angle, 0);
            EXPECT_EQ(stroke.text(), vq_format("Ellipse Circle(cx=%d,cy=%d,r=%d,percent=%d%%)", e.centre_x,
                                               e.centre_y, e.radius_x, e.percent));
        }
    }
}

TEST(VqRecognise, CircleWithEndsApartIsNoEllipse) {
    vq_data stroke;
    feed(stroke, ellipse_path(600, 400, 100, 100, 0, 0, 300));  // ends 100 px apart, over r / 4
    vq_ellipse e;
    EXPECT_EQ(vq_ellipse_test(stroke, e), 0);
    vq_arc arc;
    ASSERT_EQ(vq_arc_fit(arc, stroke), 1);
    EXPECT_NE(arc.step, 0);
}

TEST(VqRecognise, ArcDirectionAndOutline) {
    struct Case {
        double start, sweep;
        int step;
    };
    const Case cases[] = {{0, 200, +1}, {200, -200, -1}, {90, 120, +1}, {300, -90, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " sweep " << c.sweep);
        vq_data stroke;
        feed(stroke, ellipse_path(700, 500, 150, 150, 0, c.start, c.sweep));
        vq_arc arc;
        ASSERT_EQ(vq_arc_fit(arc, stroke), 1);
        EXPECT_EQ(arc.step, c.step);
        EXPECT_NEAR(arc.radius, 150, 2);
        EXPECT_EQ(stroke.text(), vq_format("Arc(cx=%d,cy=%d,r=%d,from=%d,to=%d,step=%d", arc.centre_x,
                                           arc.centre_y, arc.radius, arc.from, arc.to, arc.step));
        const auto outline = arc.outline();
        EXPECT_NEAR(static_cast<double>(outline.size()), std::fabs(c.sweep) + 1, 3);
    }
}

TEST(VqRecognise, ArcEndsWithinFourDegreesIsAFullCircle) {
    vq_data stroke;
    feed(stroke, ellipse_path(700, 500, 150, 150, 0, 10, 357));
    vq_arc arc;
    ASSERT_EQ(vq_arc_fit(arc, stroke), 1);
    EXPECT_EQ(arc.step, 0);
    EXPECT_EQ(stroke.text(),
              vq_format("Arc Circle(cx=%d,cy=%d,r=%d)", arc.centre_x, arc.centre_y, arc.radius));
}

TEST(VqRecognise, TooManyOutliersRejectTheEllipse) {
    // A closed stroke with a deep notch: an ellipse fits most of it but far more than 5 % stray.
    std::vector<Pt> path = ellipse_path(600, 400, 150, 100, 0);
    for (std::size_t i = 100; i < 260; ++i)
        path[i] = {600 + (path[i].x - 600) * 0.4, 400 + (path[i].y - 400) * 0.4};
    vq_data stroke;
    feed(stroke, path);
    vq_ellipse e;
    EXPECT_EQ(vq_ellipse_test(stroke, e), 0);
}

TEST(VqRecognise, EraserNeverFindsArcs) {
    vq_rdata stroke;
    feed(stroke, ellipse_path(600, 400, 120, 120, 0, 0, 250));
    EXPECT_EQ(vq_recognise_eraser(stroke).kind, vq_kind::Polyline);
    feed(stroke, {{100, 100}, {500, 100}});
    EXPECT_EQ(vq_recognise_eraser(stroke).kind, vq_kind::Line);
}

TEST(VqRecognise, EraserRegions) {
    vq_rdata stroke;
    feed(stroke, rotated_box(300, 200, 200, 100, 0));
    const vq_shape box = vq_recognise_eraser(stroke);
    ASSERT_EQ(box.kind, vq_kind::Rectangle);
    vq_rrect rect;
    static_cast<vq_rect&>(rect) = box.rect;
    raster::rgn_region* r = rect.to_region();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(raster::rgn_is_inside(r, 300, 200));
    EXPECT_FALSE(raster::rgn_is_inside(r, 300, 300));
    raster::rgn_free(r);

    vq_rellipse ellipse;
    ellipse.centre_x = 300, ellipse.centre_y = 200, ellipse.radius_x = 80, ellipse.radius_y = 40,
    ellipse.angle = 30;
    r = ellipse.to_region();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(raster::rgn_is_inside(r, 300, 200));
    EXPECT_FALSE(raster::rgn_is_inside(r, 300, 250));
    raster::rgn_free(r);
    ellipse.radius_x = 0;
    EXPECT_EQ(ellipse.to_region(), nullptr);

    vq_rline line;
    line.add(10, 10, 200, 10);
    EXPECT_EQ(line.to_region(), nullptr);
    line.add(200, 10, 100, 150);
    r = line.to_region();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(raster::rgn_is_inside(r, 110, 40));
    raster::rgn_free(r);
}

TEST(VqData, OverlayDrawsTheStrokeAndItsText) {
    vq_data stroke;
    stroke.clear();
    stroke.add_point(50, 60);
    stroke.add_point(150, 60);
    raster::packed_dib* dib = raster::dib_create(220, 100, true, 0xFFFFFF);
    stroke.draw_overlay(dib);  // no text after clear: no box
    int dark = 0;
    for (int x = 50; x < 150; ++x) dark += raster::dib_get_pixel(dib, x, 60) != 0xFFFFFF;
    EXPECT_GT(dark, 20);
    EXPECT_LT(dark, 100);  // dotted
    stroke.set_text("Line(line=1)");
    raster::dib_fill(dib, 0x00FF00);
    stroke.draw_overlay(dib);
    EXPECT_EQ(raster::dib_get_pixel(dib, 199, 19), 0xFFFFFFu);
    EXPECT_EQ(raster::dib_get_pixel(dib, 201, 19), 0x00FF00u);
    raster::dib_free(dib);
}

TEST(VqEllipse, OutlineLiesOnTheRotatedEllipse) {
    vq_ellipse e;
    e.centre_x = 400;
    e.centre_y = 300;
    e.radius_x = 80;
    e.radius_y = 40;
    e.angle = 30;
    const auto pts = e.outline();
    ASSERT_FALSE(pts.empty());
    const double r = 30 * VQ_PI / 180;
    for (const vq_pointf& p : pts) {
        // Back into the ellipse's own frame (y up), where (x / 80)^2 + (y / 40)^2 is 1.
        const double dx = p.x - 400, dy = -(p.y - 300);
        const double u = dx * std::cos(r) + dy * std::sin(r);
        const double v = -dx * std::sin(r) + dy * std::cos(r);
        EXPECT_NEAR(std::hypot(u / 80, v / 40), 1, 0.08);
    }
    e.radius_y = 0;
    EXPECT_TRUE(e.outline().empty());
}

TEST(VqRecognise, RandomStrokesAlwaysFinish) {
    std::mt19937 rng(11);
    for (int trial = 0; trial < 300; ++trial) {
        std::uniform_int_distribution<int> count(0, 80);
        std::uniform_int_distribution<int> spread(trial % 3 == 0 ? 0 : -2000, 2000);
        vq_data stroke;
        stroke.clear();
        const int n = count(rng);
        for (int i = 0; i < n; ++i)
            stroke.add_point(spread(rng), trial % 5 == 0 ? 300 : spread(rng), vq_spacing::Forced);
        (void)vq_recognise(stroke);
    }
}

}  // namespace
}  // namespace board
