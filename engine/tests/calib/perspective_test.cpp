#include "engine/calib/perspective.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/calib/lens.h"
#include "engine/calib/quad_region.h"
#include "engine/tests/calib/synthetic_camera.h"

using namespace engine;

namespace {

const Quad SQUARE = {CalibPoint{0, 0}, {1, 0}, {1, 1}, {0, 1}};

void expect_maps(const Matrix4& m, CalibPoint in, CalibPoint want, double tolerance) {
    const double w = in.x * m[0][3] + in.y * m[1][3] + m[3][3];
    EXPECT_NEAR((in.x * m[0][0] + in.y * m[1][0] + m[3][0]) / w, want.x, tolerance);
    EXPECT_NEAR((in.x * m[0][1] + in.y * m[1][1] + m[3][1]) / w, want.y, tolerance);
}

Quad random_convex_quad(std::mt19937& rng) {
    // A rectangle with each corner jittered by less than a quarter of the side stays convex and ordered.
    std::uniform_real_distribution<float> pos(-200, 1500), side(80, 600), jitter(-0.2f, 0.2f);
    const float x = pos(rng), y = pos(rng), w = side(rng), h = side(rng);
    return {CalibPoint{x + jitter(rng) * w, y + jitter(rng) * h},
            {x + w + jitter(rng) * w, y + jitter(rng) * h},
            {x + w + jitter(rng) * w, y + h + jitter(rng) * h},
            {x + jitter(rng) * w, y + h + jitter(rng) * h}};
}

}  // namespace

TEST(Perspective, SquareToQuadSendsTheUnitCornersToTheQuad) {
    const Quad quads[] = {
        {CalibPoint{10, 20}, {110, 20}, {110, 120}, {10, 120}},   // a square (the affine case)
        {CalibPoint{10, 20}, {300, 35}, {280, 240}, {-5, 200}},   // a general quad
        {CalibPoint{100, 0}, {200, 0}, {400, 300}, {-100, 300}},  // a strong trapezoid
    };
    for (const Quad& q : quads) {
        Matrix4 m;
        CPerspective::SquareToQuad(q, m);
        for (int i = 0; i < 4; ++i) expect_maps(m, SQUARE[i], q[i], 1e-3);
        // And the quad-to-square matrix undoes it.
        CPerspective::QuadToSquare(q, m);
        for (int i = 0; i < 4; ++i) expect_maps(m, q[i], SQUARE[i], 1e-5);
    }
}

TEST(Perspective, CellTransformAgreesWithAnIndependentHomography) {
    std::mt19937 rng(7);
    for (int k = 0; k < 200; ++k) {
        const Quad src = random_convex_quad(rng), dst = random_convex_quad(rng);
        CPerspective p;
        ASSERT_TRUE(p.SetQuads(src, dst));
        std::array<calibtest::P2, 4> s, d;
        for (int i = 0; i < 4; ++i) {
            s[i] = {src[i].x, src[i].y};
            d[i] = {dst[i].x, dst[i].y};
        }
        const calibtest::H3 h = calibtest::homography(s, d);
        std::uniform_real_distribution<double> t(0, 1);
        for (int j = 0; j < 10; ++j) {
            // A point inside the source quad by bilinear weights.
            const double u = t(rng), v = t(rng);
            const calibtest::P2 in{
                (1 - v) * ((1 - u) * s[0].x + u * s[1].x) + v * ((1 - u) * s[3].x + u * s[2].x),
                (1 - v) * ((1 - u) * s[0].y + u * s[1].y) + v * ((1 - u) * s[3].y + u * s[2].y)};
            const calibtest::P2 want = calibtest::map_h(h, in);
            float x, y;
            ASSERT_TRUE(p.Apply(float(in.x), float(in.y), x, y));
            EXPECT_NEAR(x, want.x, 0.05);
            EXPECT_NEAR(y, want.y, 0.05);
            float bx, by;
            ASSERT_TRUE(p.ApplyInverse(x, y, bx, by));
            EXPECT_NEAR(bx, in.x, 0.05);
            EXPECT_NEAR(by, in.y, 0.05);
        }
    }
}

TEST(Perspective, DegenerateQuadsAreRefused) {
    const Quad good = {CalibPoint{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const Quad line = {CalibPoint{0, 0}, {50, 50}, {100, 100}, {150, 150}};
    const Quad point = {CalibPoint{5, 5}, {5, 5}, {5, 5}, {5, 5}};
    CPerspective p;
    EXPECT_FALSE(p.SetQuads(line, good));
    EXPECT_FALSE(p.SetQuads(good, point));
    float x = 1, y = 2;
    EXPECT_FALSE(p.Apply(10, 10, x, y));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
}

TEST(QuadRegion, NeighboursShareTheirEdgeWithoutGapOrOverlap) {
    // Two cells with a slanted common edge (30,0)-(60,40), and two with a 45-degree one through cell
    // centres' rows.
    const std::array<Quad, 2> pairs[] = {
        {Quad{CalibPoint{0, 0}, {30, 0}, {60, 40}, {5, 40}},
         Quad{CalibPoint{30, 0}, {90, 3}, {95, 40}, {60, 40}}},
        {Quad{CalibPoint{0, 0}, {10, 0}, {50, 40}, {0, 40}},
         Quad{CalibPoint{10, 0}, {60, 0}, {60, 40}, {50, 40}}},
    };
    for (const auto& pair : pairs) {
        QuadRegion a, b;
        ASSERT_TRUE(a.set(pair[0]));
        ASSERT_TRUE(b.set(pair[1]));
        for (int y = 0; y < 40; ++y) {
            // Each row meets each convex cell in one interval and the two touch at the common edge, so the
            // row's cells of the pair form one unbroken interval.
            int first = -1, last = -1, members = 0;
            for (int x = -5; x < 100; ++x) {
                const bool in_a = a.contains(x, y), in_b = b.contains(x, y);
                ASSERT_FALSE(in_a && in_b) << x << "," << y;
                if (!in_a && !in_b) continue;
                if (first < 0) first = x;
                last = x;
                ++members;
            }
            ASSERT_GT(members, 0);
            EXPECT_EQ(members, last - first + 1) << "gap in row " << y;
        }
    }
}

TEST(QuadRegion, CellCentreRuleOnAnAxisAlignedSquare) {
    QuadRegion r;
    ASSERT_TRUE(
        r.set({CalibPoint{10.9f, 20.2f}, {20, 20}, {20, 30}, {10, 30}}));  // vertices truncate to 10, 20
    EXPECT_TRUE(r.contains(10, 20));
    EXPECT_TRUE(r.contains(19, 29));
    EXPECT_FALSE(r.contains(20, 25));
    EXPECT_FALSE(r.contains(15, 30));
    EXPECT_FALSE(r.contains(9, 25));
    EXPECT_FALSE(r.set({CalibPoint{0, 0}, {std::nanf(""), 0}, {1, 1}, {0, 1}}));
    EXPECT_FALSE(r.set({CalibPoint{0, 0}, {3e9f, 0}, {1, 1}, {0, 1}}));
    EXPECT_FALSE(r.contains(0, 0));
}

TEST(RadialCorrect, FactorTable) {
    struct Case {
        const char* why;
        LensCoefficients c;
        float x, y, want_x, want_y;
    };
    const Case cases[] = {
        {"defaults change nothing", IDENTITY_LENS, 700, 300, 700, 300},
        {"the centre stays", {0, 1, 0.01, 0, 0, 0, 0, 0, 0, 0}, 413, 59, 413, 59},
        {"c0 at the centre stays finite", {5, 1, 0, 0, 0, 0, 0, 0, 0, 0}, 413, 59, 413, 59},
        // r = 100, g = 1 + 0.001 * 100 = 1.1
        {"linear term", {0, 1, 0.001, 0, 0, 0, 0, 0, 0, 0}, 513, 59, 523, 59},
        // r = 50 (30, 40), g = 2 / 50 + 1 = 1.04
        {"c0 term", {2, 1, 0, 0, 0, 0, 0, 0, 0, 0}, 443, 99, 444.2f, 100.6f},
        // r = 10, g = 0.5 + 1e-8 * 10^8 = 1.5 (c9 multiplies r^8)
        {"highest term", {0, 0.5, 0, 0, 0, 0, 0, 0, 0, 1e-8}, 423, 59, 428, 59},
        {"negative factor leaves the point", {0, -1, 0, 0, 0, 0, 0, 0, 0, 0}, 500, 100, 500, 100},
        {"overflowing factor leaves the point", {0, 1, 0, 0, 0, 0, 0, 0, 0, 1e300}, 790, 590, 790, 590},
        {"NaN coefficient leaves the point", {0, std::nan(""), 0, 0, 0, 0, 0, 0, 0, 0}, 600, 200, 600, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        float x = -1, y = -1;
        EXPECT_EQ(RadialCorrect(c.c, 413, 59, c.x, c.y, x, y), 1);
        EXPECT_NEAR(x, c.want_x, 1e-3);
        EXPECT_NEAR(y, c.want_y, 1e-3);
    }
}
