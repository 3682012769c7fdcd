#include "board/recognise/ellipse_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace board {
namespace {

// Points on an ellipse with the given centre, semi-axes and rotation (degrees, y downwards).
std::vector<vq_point> ellipse_points(double cx, double cy, double a, double b, double rotation_deg, int count,
                                     double jitter = 0, unsigned seed = 1) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> noise(-jitter, jitter);
    const double rot = rotation_deg * M_PI / 180;
    std::vector<vq_point> pts;
    for (int i = 0; i < count; ++i) {
        const double t = 2 * M_PI * i / count;
        const double x = a * std::cos(t), y = b * std::sin(t);
        const double px = cx + x * std::cos(rot) - y * std::sin(rot) + noise(rng);
        const double py = cy + x * std::sin(rot) + y * std::cos(rot) + noise(rng);
        pts.push_back({static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py))});
    }
    return pts;
}

int angle_gap(int a, int b) {
    int d = std::abs(a - b) % 180;
    return std::min(d, 180 - d);
}

TEST(EllipseJacobi, DecomposesSymmetricMatrices) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> value(-10, 10);
    for (int n : {2, 6}) {
        for (int trial = 0; trial < 20; ++trial) {
            std::vector<float> a(n * n);
            for (int i = 0; i < n; ++i)
                for (int j = 0; j <= i; ++j) a[i * n + j] = a[j * n + i] = value(rng);
            const std::vector<float> original = a;
            std::vector<float> vectors(n * n), values(n);
            ellipse_jacobi(a.data(), vectors.data(), values.data(), n, 0);
            for (int k = 0; k < n; ++k) {
                if (k > 0) {
                    EXPECT_GE(std::fabs(values[k - 1]), std::fabs(values[k]));
                }
                for (int i = 0; i < n; ++i) {
                    double av = 0;
                    for (int j = 0; j < n; ++j) av += original[i * n + j] * vectors[k * n + j];
                    EXPECT_NEAR(av, values[k] * vectors[k * n + i], 1e-3) << "n=" << n << " k=" << k;
                }
                for (int l = 0; l < n; ++l) {
                    double dot = 0;
                    for (int j = 0; j < n; ++j) dot += vectors[k * n + j] * vectors[l * n + j];
                    EXPECT_NEAR(dot, k == l ? 1 : 0, 1e-4);
                }
            }
        }
    }
}

TEST(EllipseJacobi, EndsOnDiagonalAndNanMatrices) {
    float diagonal[4] = {3, 0, 0, -5};
    float vectors[4], values[2];
    ellipse_jacobi(diagonal, vectors, values, 2, 0);
    EXPECT_EQ(values[0], -5);
    EXPECT_EQ(values[1], 3);
    float poisoned[4] = {1, NAN, NAN, 2};
    ellipse_jacobi(poisoned, vectors, values, 2, 0);  // must return
}

TEST(EllipseGram, IsTransposeTimesMatrix) {
    const float a[6] = {1, 2, 3, 4, 5, 6};  // 3 x 2
    float out[4];
    ASSERT_TRUE(ellipse_gram(a, out, 2, 3));
    EXPECT_FLOAT_EQ(out[0], 35);
    EXPECT_FLOAT_EQ(out[1], 44);
    EXPECT_FLOAT_EQ(out[2], 44);
    EXPECT_FLOAT_EQ(out[3], 56);
}

TEST(EllipseFit, RecoversSyntheticEllipses) {
    struct Case {
        double a, b, rotation;
        double jitter;
    };
    const Case cases[] = {
        {50, 50, 0, 0}, {80, 40, 0, 0},    {80, 40, 30, 0},  {120, 60, 60, 0},  {300, 100, 170, 0},
        {12, 9, 0, 0},  {700, 400, 15, 0}, {200, 90, 45, 1}, {150, 75, 100, 1}, {60, 30, 135, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << "x" << c.b << " at " << c.rotation);
        const auto pts = ellipse_points(800, 500, c.a, c.b, c.rotation, 120, c.jitter);
        ellipse_fit_result r;
        ASSERT_TRUE(ellipse_fit(pts, r));
        EXPECT_NEAR(r.centre_x, 800, 1);
        EXPECT_NEAR(r.centre_y, 500, 1);
        EXPECT_NEAR(r.radius_x, c.a, 1 + c.a / 100);
        EXPECT_NEAR(r.radius_y, c.b, 1 + c.a / 100);
        if (c.a != c.b) {
            EXPECT_LE(angle_gap(r.angle, static_cast<int>(c.rotation)), 1);
        }
    }
}

TEST(EllipseFit, SixPointsOnACircle) {
    const auto pts = ellipse_points(400, 300, 50, 50, 0, 6);
    ellipse_fit_result r;
    ASSERT_TRUE(ellipse_fit(pts, r));
    EXPECT_NEAR(r.radius_x, 50, 1);
    EXPECT_NEAR(r.radius_y, 50, 1);
    EXPECT_NEAR(r.centre_x, 400, 1);
    EXPECT_NEAR(r.centre_y, 300, 1);
}

TEST(EllipseFit, RefusesDegenerateStrokes) {
    std::vector<vq_point> five = ellipse_points(400, 300, 50, 50, 0, 5);
    std::vector<vq_point> horizontal, back_and_forth, diagonal, steep, same;
    for (int i = 0; i < 40; ++i) {
        horizontal.push_back({100 + 7 * i, 200});
        back_and_forth.push_back({100 + 7 * (i < 20 ? i : 40 - i), 300});
        diagonal.push_back({100 + 3 * i, 50 + 3 * i});
        steep.push_back({500 + i, 100 + 5 * i});
        same.push_back({321, 123});
    }
    ellipse_fit_result r;
    for (const auto* pts : {&five, &horizontal, &back_and_forth, &diagonal, &steep, &same})
        EXPECT_FALSE(ellipse_fit(*pts, r)) << pts->size();
}

}  // namespace
}  // namespace board
