#include "raster/draw/trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <utility>

#include "raster/draw/geometry.h"
#include "raster/tests/dib/dib_test_util.h"

namespace raster {
namespace {

using test::Tally;

TEST(PointList, RoomRule) {
    Tally t;
    {
        dib_zorb_trace trace;
        EXPECT_EQ(trace.capacity(), 0);
        ASSERT_EQ(trace.reserve(10), 1);
        EXPECT_EQ(trace.capacity(), 10);  // the first block is exactly what was asked
        for (int i = 0; i < 10; ++i) trace.push(i, 0, 1.0f);
        EXPECT_EQ(trace.capacity(), 10);
        trace.push(10, 0, 1.0f);
        EXPECT_EQ(trace.capacity(), 4096);  // 11 rounded up to the step
        ASSERT_EQ(trace.reserve(4095 - 11 + 4096), 1);
        EXPECT_EQ(trace.capacity(), 8192);
        for (int i = 0; i < 11; ++i) EXPECT_EQ(trace[i].x, i);
        EXPECT_EQ(t.live(), 1);
        trace.release();
        EXPECT_EQ(trace.count(), 0);
        EXPECT_EQ(trace.capacity(), 0);
    }
    EXPECT_EQ(t.live(), 0);
}

TEST(PointList, PushClampsCoverage) {
    dib_zorb_trace trace;
    trace.push(0, 0, 1.5f);
    trace.push(0, 0, -0.25f);
    trace.push(0, 0, std::nanf(""));
    trace.push(0, 0, 0.25f);
    EXPECT_EQ(trace[0].coverage, 1.0f);
    EXPECT_EQ(trace[1].coverage, 0.0f);
    EXPECT_EQ(trace[2].coverage, 0.0f);
    EXPECT_EQ(trace[3].coverage, 0.25f);
}

TEST(Geometry, VectorAngle) {
    struct Case {
        float dx, dy, want;
    };
    const float pi = GEO_PI;
    const Case cases[] = {
        {0, 0, 0},
        {0, -1, 4.712389f},
        {0, 2, 1.5707963f},
        {1, 0, 0},
        {1, 1, pi / 4},
        {1, -1, 7 * pi / 4},
        {-1, 1, 3 * pi / 4},
        {-1, -1, 5 * pi / 4},
        {-3, 0, pi},
        {2, 1, std::atan(0.5f)},
        {-1, 2, std::atan(0.5f) + 1.5707963f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(geo_vector_angle(c.dx, c.dy), c.want, 2e-6f) << c.dx << "," << c.dy;
}

TEST(Geometry, SmallHelpers) {
    const int norms[][2] = {{0, 0}, {359, 359}, {360, 0}, {-90, 270}, {-360, 0}, {-361, 359}, {725, 5}};
    for (const auto& n : norms) EXPECT_EQ(geo_deg_norm(n[0]), n[1]) << n[0];
    const std::pair<float, int> rounds[] = {{0.5f, 1},   {-0.5f, -1}, {1.49f, 1},
                                            {-1.5f, -2}, {2.5f, 3},   {0.0f, 0}};
    for (const auto& r : rounds) EXPECT_EQ(geo_round(r.first), r.second) << r.first;
    EXPECT_EQ(geo_round(std::nanf("")), 0);
    EXPECT_EQ(geo_float_near(1.0f, 1.005f, -0.01f), 1);
    EXPECT_EQ(geo_float_near(1.0f, 1.02f, 0.01f), 0);
    // t = 64 takes k = 2: a summed difference of 128 passes, 129 does not.
    EXPECT_EQ(dib_color_near(rgb(0, 0, 0), rgb(128, 0, 0), 64), 1);
    EXPECT_EQ(dib_color_near(rgb(0, 0, 0), rgb(128, 1, 0), 64), 0);
    EXPECT_EQ(dib_color_near(rgb(10, 10, 10), rgb(32, 31, 31), 63), 0);  // 64 against 63 x 1
    EXPECT_EQ(dib_color_near(rgb(10, 10, 10), rgb(31, 31, 31), 63), 1);
    EXPECT_EQ(dib_color_near(rgb(0, 0, 0), rgb(255, 255, 66), 192), 1);  // 576 = 192 x 3
    EXPECT_EQ(dib_color_near(rgb(0, 0, 0), rgb(255, 255, 67), 192), 0);
}

std::vector<std::tuple<int, int, float>> samples(const dib_zorb_trace& t) {
    std::vector<std::tuple<int, int, float>> out;
    for (const trace_sample& s : t) out.emplace_back(s.x, s.y, s.coverage);
    return out;
}

TEST(LineTrace, AxisLines) {
    dib_zorb_trace t;
    EXPECT_EQ(dib_line_axis_trace(&t, 5, 2, 7, 7, Dotted::No), 4);
    ASSERT_EQ(t.count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t[i].x, 5 - i);
        EXPECT_EQ(t[i].y, 7);
        EXPECT_EQ(t[i].coverage, 1.0f);
    }
    dib_zorb_trace dotted;
    dib_line_axis_trace(&dotted, 5, 2, 7, 7, Dotted::Yes);
    ASSERT_EQ(dotted.count(), 2);
    EXPECT_EQ(dotted[0].x, 5);
    EXPECT_EQ(dotted[1].x, 3);

    dib_zorb_trace vertical;
    dib_line_axis_trace(&vertical, 1, 1, 3, 0, Dotted::No);
    ASSERT_EQ(vertical.count(), 4);
    EXPECT_EQ(vertical[3].y, 0);

    dib_zorb_trace point;
    EXPECT_EQ(dib_line_axis_trace(&point, 4, 4, 4, 4, Dotted::No), 2);  // once per axis
    EXPECT_EQ(point.count(), 2);
    dib_zorb_trace point_dotted;
    dib_line_axis_trace(&point_dotted, 4, 4, 4, 4, Dotted::Yes);
    EXPECT_EQ(point_dotted.count(), 1);
}

TEST(LineTrace, DiagonalHasFullCentres) {
    dib_zorb_trace t;
    EXPECT_EQ(dib_line_aa_trace(&t, 0, 0, 3, 3, Dotted::No), 4);
    ASSERT_EQ(t.count(), 12);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t[3 * i].x, i);
        EXPECT_EQ(t[3 * i].y, i);
        EXPECT_FLOAT_EQ(t[3 * i].coverage, 1.0f);
        EXPECT_NEAR(t[3 * i + 1].coverage, 0.5f, 1e-5f);  // f(0.70711) beside a 45-degree line
        EXPECT_EQ(t[3 * i + 1].x, i + 1);
        EXPECT_EQ(t[3 * i + 2].x, i - 1);
    }
    dib_zorb_trace dotted;
    EXPECT_EQ(dib_line_aa_trace(&dotted, 0, 0, 3, 3, Dotted::Yes), 4);
    EXPECT_EQ(dotted.count(), 6);
}

TEST(LineTrace, ShallowLineTable) {
    // (0, 0) -> (4, 1), worked by hand: inv = 1 / (2 sqrt 17), kx = 8 inv; the distance numerators
    // v run 0, 2, -4, -2, 0 and the row steps after the second pixel.
    dib_zorb_trace t;
    EXPECT_EQ(dib_line_aa_trace(&t, 0, 0, 4, 1, Dotted::No), 5);
    const float inv = 1.0f / (2.0f * std::sqrt(17.0f)), kx = 8.0f * inv;
    auto f = [](float d) { return std::fabs(d) <= 1.4142137f ? 1.0f - std::fabs(d) * 0.70711f : 0.0f; };
    const int v[] = {0, 2, -4, -2, 0};
    const int ys[] = {0, 0, 1, 1, 1};
    ASSERT_EQ(t.count(), 15);
    for (int i = 0; i < 5; ++i) {
        const float d = float(v[i]) * inv;
        SCOPED_TRACE(i);
        EXPECT_EQ(t[3 * i].x, i);
        EXPECT_EQ(t[3 * i].y, ys[i]);
        EXPECT_NEAR(t[3 * i].coverage, f(d), 1e-6f);
        EXPECT_EQ(t[3 * i + 1].y, ys[i] + 1);
        EXPECT_NEAR(t[3 * i + 1].coverage, f(kx - d), 1e-6f);
        EXPECT_EQ(t[3 * i + 2].y, ys[i] - 1);
        EXPECT_NEAR(t[3 * i + 2].coverage, f(kx + d), 1e-6f);
    }
    EXPECT_EQ(t[7].coverage, 0.0f);  // (2, 2): 1.455 beyond the cut-off
}

TEST(LineTrace, ReversedLineMirrorsTheDistanceSign) {
    // Walking right to left negates D, so the pixel below the line keeps the same coverage as when
    // walking left to right.
    dib_zorb_trace fwd, back;
    dib_line_aa_trace(&fwd, 0, 0, 5, 2, Dotted::No);
    dib_line_aa_trace(&back, 5, 2, 0, 0, Dotted::No);
    std::map<std::pair<int, int>, float> a, b;
    for (const trace_sample& s : fwd) a[{s.x, s.y}] += s.coverage;
    for (const trace_sample& s : back) b[{s.x, s.y}] += s.coverage;
    EXPECT_EQ(a.size(), b.size());
    for (const auto& [p, c] : a) {
        ASSERT_TRUE(b.count(p)) << p.first << "," << p.second;
        EXPECT_NEAR(b[p], c, 1e-5f) << p.first << "," << p.second;
    }
}

TEST(LineTrace, DegenerateInputsStayFinite) {
    dib_zorb_trace t;
    EXPECT_EQ(dib_line_aa_trace(&t, 3, 3, 3, 3, Dotted::No), 1);
    ASSERT_EQ(t.count(), 1);
    EXPECT_EQ(t[0].coverage, 1.0f);
    EXPECT_EQ(dib_line_aa_trace(nullptr, 0, 0, 1, 1, Dotted::No), 0);
    EXPECT_EQ(dib_line_axis_trace(nullptr, 0, 0, 1, 1, Dotted::No), 0);
}

// Lines against a brute-force oracle: every sample's coverage is f of its pixel's true perpendicular
// distance to the ideal line, the centre samples walk from end to end without a gap or a repeat, and
// each centre is the pixel of its column (or row) nearest to the line.
TEST(LineTrace, MatchesADistanceOracle) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> pos(-60, 60);
    for (int n = 0; n < 400; ++n) {
        const int x0 = pos(rng), y0 = pos(rng), x1 = pos(rng), y1 = pos(rng);
        if (x0 == x1 || y0 == y1) continue;
        SCOPED_TRACE(::testing::Message() << x0 << "," << y0 << " -> " << x1 << "," << y1);
        dib_zorb_trace t;
        const int steps = dib_line_aa_trace(&t, x0, y0, x1, y1, Dotted::No);
        const bool x_major = std::abs(y1 - y0) < std::abs(x1 - x0);
        ASSERT_EQ(steps, 1 + (x_major ? std::abs(x1 - x0) : std::abs(y1 - y0)));
        ASSERT_EQ(t.count(), 3 * steps);
        const double len = std::hypot(double(x1 - x0), double(y1 - y0));
        auto distance = [&](int x, int y) {
            return (double(x - x0) * (y1 - y0) - double(y - y0) * (x1 - x0)) / len;
        };
        for (const trace_sample& s : t) {
            const double d = std::fabs(distance(s.x, s.y));
            const double want = d <= 1.4142137 ? 1.0 - d * 0.70711 : 0.0;
            ASSERT_NEAR(s.coverage, want, 1e-5) << s.x << "," << s.y;
        }
        std::set<std::pair<int, int>> centres;
        for (int i = 0; i < steps; ++i) {
            const trace_sample& c = t[3 * i];
            EXPECT_TRUE(centres.insert({c.x, c.y}).second) << "repeated centre " << c.x << "," << c.y;
            EXPECT_LE(std::fabs(distance(c.x, c.y)),
                      std::fabs(distance(x_major ? c.x : c.x + 1, x_major ? c.y + 1 : c.y)) + 1e-9);
            EXPECT_LE(std::fabs(distance(c.x, c.y)),
                      std::fabs(distance(x_major ? c.x : c.x - 1, x_major ? c.y - 1 : c.y)) + 1e-9);
            if (i == 0) continue;
            const trace_sample& p = t[3 * (i - 1)];
            EXPECT_EQ(std::max(std::abs(c.x - p.x), std::abs(c.y - p.y)), 1) << "gap at step " << i;
        }
        EXPECT_EQ(t[0].x, x0);
        EXPECT_EQ(t[0].y, y0);
        EXPECT_EQ(t[3 * (steps - 1)].x, x1);
        EXPECT_EQ(t[3 * (steps - 1)].y, y1);
    }
}

TEST(ArcTrace, SmallCircleUsesOnlyTheClosing) {
    // r = 2: x' = 1, y' = 2, e' = 1, g = 1 / (4 x 1.4142); the y' = x' + 1 case.
    dib_zorb_trace t;
    ASSERT_EQ(dib_arc_trace(10, 10, 2, 0, 360, &t), 1);
    EXPECT_EQ(t.count(), 24 + 4 + 4 + 8 + 8);
    const float g = 1.0f / (4.0f * 1.4142f);
    std::map<std::pair<int, int>, std::vector<float>> at;
    for (const trace_sample& s : t) at[{s.x, s.y}].push_back(s.coverage);
    ASSERT_EQ(at[std::make_pair(11, 11)].size(), 1u);
    EXPECT_NEAR(at[std::make_pair(11, 11)][0], 1.0f - 2.0f * g, 1e-6f);  // dn
    EXPECT_NEAR(at[std::make_pair(12, 12)][0], 1.0f - 4.0f * g, 1e-6f);  // side
    EXPECT_NEAR(at[std::make_pair(11, 8)][0], 1.0f - g, 1e-6f);          // mid at (1, -2)
    EXPECT_EQ(at[std::make_pair(11, 13)][0], 0.0f);                      // up is negative: clamped
    // The x = 0 rings are plotted eight ways with px = 0, so their pixels come twice.
    EXPECT_EQ(at[std::make_pair(10, 12)].size(), 2u);
    EXPECT_EQ(at[std::make_pair(10, 13)][0], 0.2f);
}

TEST(ArcTrace, SweepRules) {
    dib_zorb_trace none;
    EXPECT_EQ(dib_arc_trace(0, 0, 10, 30, 0, &none), 0);
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(dib_arc_trace(0, 0, 10, 0, 360, nullptr), 0);

    dib_zorb_trace full, over;
    dib_arc_trace(0, 0, 17, 0, 360, &full);
    dib_arc_trace(0, 0, 17, 123, 400, &over);
    EXPECT_EQ(samples(full), samples(over));

    // A quarter from 0 degrees keeps angles 0..89: right of and above the centre.
    dib_zorb_trace quarter;
    dib_arc_trace(50, 50, 20, 0, 90, &quarter);
    ASSERT_GT(quarter.count(), 0);
    for (const trace_sample& s : quarter) {
        EXPECT_GE(s.x, 50);
        EXPECT_LE(s.y, 50);
        EXPECT_FALSE(s.x == 50 && s.y < 50) << "90 degrees is outside [0, 90)";
    }
    dib_zorb_trace wrap;  // 350 .. 369 wraps past 0
    dib_arc_trace(0, 0, 20, -10, 20, &wrap);
    bool below = false, above = false;
    for (const trace_sample& s : wrap) {
        EXPECT_GT(s.x, 0);
        below |= s.y > 0;
        above |= s.y < 0;
    }
    EXPECT_TRUE(below && above);
}

TEST(ArcTrace, ZeroRadiusDrawsTheCentre) {
    dib_zorb_trace t;
    EXPECT_EQ(dib_arc_trace(4, 5, 0, 0, 360, &t), 1);
    ASSERT_EQ(t.count(), 1);
    EXPECT_EQ(t[0].x, 4);
    EXPECT_EQ(t[0].y, 5);
    EXPECT_EQ(t[0].coverage, 1.0f);
}

// Circles against their geometry: every sample near the radius, the sample set symmetric eight ways,
// and no gap: every whole degree of the ideal circle has a well-covered pixel next to it.
TEST(ArcTrace, CirclePropertiesOverRadii) {
    for (int r : {3, 4, 5, 7, 10, 16, 31, 64, 150}) {
        SCOPED_TRACE(r);
        dib_zorb_trace t;
        dib_arc_trace(0, 0, r, 0, 360, &t);
        std::map<std::pair<int, int>, float> best;
        for (const trace_sample& s : t) {
            ASSERT_FALSE(std::isnan(s.coverage));
            const float dist = std::sqrt(float(s.x * s.x + s.y * s.y));
            if (s.coverage > 0.0f) {
                EXPECT_LE(std::fabs(dist - float(r)), 2.0f) << s.x << "," << s.y;
            }
            float& b = best[{s.x, s.y}];
            b = std::max(b, s.coverage);
        }
        for (const auto& [p, c] : best) {
            const auto [x, y] = p;
            const std::pair<int, int> mirrors[] = {{-x, y}, {x, -y}, {y, x}, {-y, -x}};
            for (const auto& m : mirrors) EXPECT_TRUE(best.count(m)) << x << "," << y;
        }
        for (int deg = 0; deg < 360; ++deg) {
            const float a = float(deg) * GEO_PI / 180.0f;
            const int ix = geo_round(float(r) * std::cos(a)), iy = geo_round(float(r) * std::sin(a));
            float near = 0.0f;
            for (int oy = -1; oy <= 1; ++oy) {
                for (int ox = -1; ox <= 1; ++ox) {
                    auto it = best.find({ix + ox, iy + oy});
                    if (it != best.end()) near = std::max(near, it->second);
                }
            }
            EXPECT_GE(near, 0.5f) << deg;
        }
    }
}

TEST(PlotTrace, BlendsAtOpacityTimesCoverage) {
    test::DibPtr d = test::make(3, 1, true, rgb(0, 0, 0));
    dib_zorb_trace t;
    t.push(0, 0, 1.0f);
    t.push(1, 0, 0.5f);
    t.push(9, 0, 1.0f);  // outside: ignored
    ASSERT_EQ(dib_plot_trace(&t, d.get(), rgb(200, 200, 200), 0.5f, false), 1);
    EXPECT_EQ(dib_get_pixel(d.get(), 0, 0), rgb(100, 100, 100));
    EXPECT_EQ(dib_get_pixel(d.get(), 1, 0), rgb(50, 50, 50));
    EXPECT_EQ(dib_plot_trace(nullptr, d.get(), 0, 1.0f, false), 0);
    EXPECT_EQ(dib_plot_trace(&t, nullptr, 0, 1.0f, false), 0);
}

}  // namespace
}  // namespace raster
