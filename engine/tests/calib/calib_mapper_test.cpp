#include "engine/calib/calib_mapper.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/calib/calib_targets.h"
#include "engine/calib/lens.h"
#include "engine/tests/calib/synthetic_camera.h"

using namespace engine;
using calibtest::Camera;
using calibtest::P2;

namespace {

const MonitorInfo FULL_HD[] = {{{0, 0, 1920, 1080}, true}};

struct Rig {
    CalibParams params;
    CalibTargets targets;
    std::vector<CalibPoint> samples;
    CCalibMapper mapper;
    int built = 0;
};

// Lays out the targets, lets the camera sample them and builds the mapper, as the preparation does.
void calibrate(Rig& rig, const Camera& cam, CalibLayout layout, int n) {
    rig.params.point_count = n;
    rig.params.lens = cam.lens;
    rig.mapper.SetGridSize(n);
    rig.targets = MakeTargets(layout, 0, EnumMonitorRects(FULL_HD), rig.mapper.grid(), rig.params);
    rig.samples.clear();
    for (const PixelPoint& t : rig.targets.list()) {
        const P2 s = cam.sample({double(t.x), double(t.y)});
        rig.samples.push_back({float(s.x), float(s.y)});
    }
    PixelRect stored;
    rig.built = BuildCalibration(rig.mapper, layout, rig.samples, rig.targets.list(), rig.targets.monitor,
                                 rig.params, stored);
}

P2 map(const CCalibMapper& m, P2 device) {
    float sx, sy;
    m.DeviceToScreen(float(device.x), float(device.y), sx, sy);
    return {sx, sy};
}

}  // namespace

TEST(CalibGrid, SizesFromPointCount) {
    struct Case {
        int n, rows, columns;
        bool valid;
    };
    const Case cases[] = {{4, 2, 2, true},   {6, 2, 3, true},   {8, 2, 4, true},   {9, 3, 3, true},
                          {12, 3, 4, true},  {15, 3, 5, true},  {16, 4, 4, true},  {20, 4, 5, true},
                          {24, 4, 6, true},  {25, 5, 5, true},  {30, 5, 6, true},  {35, 5, 7, true},
                          {36, 6, 6, true},  {42, 6, 7, true},  {49, 7, 7, true},  {10, 3, 3, false},
                          {48, 3, 3, false}, {0, 3, 3, false},  {-4, 3, 3, false}, {50, 3, 3, false},
                          {64, 3, 3, false}, {18, 3, 3, false}, {2, 3, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const CalibGrid g = calib_grid_for(c.n);
        EXPECT_EQ(g.rows, c.rows);
        EXPECT_EQ(g.columns, c.columns);
        EXPECT_EQ(is_calib_grid_size(c.n), c.valid);
    }
}

// Every mount, both point orders, several grid sizes. With a camera that is one homography, every cell's
// transform is that homography, so each target and every other point (inside, or out in the widened ring)
// must land where the camera says, within a pixel.
TEST(CalibMapper, SyntheticCameraMapsTargetsAndSurroundings) {
    const int counts[] = {4, 9, 16, 25, 42, 49};
    for (int orientation = 0; orientation < 4; ++orientation)
        for (CalibLayout layout : {CalibLayout::ColumnSnake, CalibLayout::Rows})
            for (int n : counts) {
                SCOPED_TRACE(::testing::Message()
                             << "orientation " << orientation << " layout "
                             << (layout == CalibLayout::Rows ? "rows" : "snake") << " n " << n);
                const Camera cam = calibtest::tilted_camera(orientation);
                Rig rig;
                calibrate(rig, cam, layout, n);
                ASSERT_EQ(rig.built, 1);
                EXPECT_EQ(rig.mapper.orientation(), orientation);

                for (int i = 0; i < rig.targets.count; ++i) {
                    const P2 s = map(rig.mapper, {rig.samples[i].x, rig.samples[i].y});
                    EXPECT_NEAR(s.x, rig.targets.points[i].x, 1.0) << "target " << i;
                    EXPECT_NEAR(s.y, rig.targets.points[i].y, 1.0) << "target " << i;
                }

                std::mt19937 rng(n * 10 + orientation);
                std::uniform_real_distribution<double> sx(-30, 1950), sy(-30, 1110);
                for (int k = 0; k < 200; ++k) {
                    const P2 screen{sx(rng), sy(rng)};
                    const P2 raw = cam.sample(screen);
                    const P2 got = map(rig.mapper, raw);
                    ASSERT_NEAR(got.x, screen.x, 1.0) << raw.x << "," << raw.y;
                    ASSERT_NEAR(got.y, screen.y, 1.0) << raw.x << "," << raw.y;

                    // And back: the screen point finds its device point again (truncated, so within 1.5
                    // units).
                    const PixelPoint back = rig.mapper.ScreenToDevice(int(screen.x), int(screen.y));
                    const P2 raw_at_pixel = cam.sample({double(int(screen.x)), double(int(screen.y))});
                    ASSERT_NE(back.x, NO_MAPPING);
                    EXPECT_NEAR(back.x, raw_at_pixel.x, 1.5);
                    EXPECT_NEAR(back.y, raw_at_pixel.y, 1.5);
                }
            }
}

TEST(CalibMapper, OutsideTheGridExtrapolatesUntilTheWidenedBandEnds) {
    const Camera cam = calibtest::tilted_camera(0);
    for (int n : {9, 25}) {
        SCOPED_TRACE(n);
        Rig rig;
        calibrate(rig, cam, CalibLayout::ColumnSnake, n);
        ASSERT_EQ(rig.built, 1);
        // 400 device units left of the first column, at the middle row: still mapped, through the outer
        // cell's own transform.
        const CalibPoint mid = rig.samples[rig.mapper.grid().rows / 2];
        const P2 far_left{mid.x - 400.0, mid.y};
        const P2 want = cam.screen_of_corrected(far_left);
        const P2 got = map(rig.mapper, far_left);
        EXPECT_NEAR(got.x, want.x, 1.0);
        EXPECT_NEAR(got.y, want.y, 1.0);
        // Beyond the band (device x below -500) nothing maps.
        EXPECT_EQ(map(rig.mapper, {-650, mid.y}).x, NO_MAPPING_F);
        EXPECT_EQ(map(rig.mapper, {-650, mid.y}).y, NO_MAPPING_F);
        EXPECT_EQ(map(rig.mapper, {400, 1200}).y, NO_MAPPING_F);
        // Nor does the screen side far off the target rectangle.
        EXPECT_EQ(rig.mapper.ScreenToDevice(-500, 500), (PixelPoint{NO_MAPPING, NO_MAPPING}));
    }
}

// A lens that bends the samples: the build corrects them, so a corrected report maps to its true place.
TEST(CalibMapper, LensCorrectedSamplesLandOnTheirTargets) {
    Camera cam = calibtest::tilted_camera(0);
    cam.lens = {0, 1, 0, 4e-7, 0, 0, 0, 0, 0, 0};  // g = 1 + 4e-7 r^2, pincushion
    for (CalibLayout layout : {CalibLayout::ColumnSnake, CalibLayout::Rows}) {
        Rig rig;
        calibrate(rig, cam, layout, 25);
        ASSERT_EQ(rig.built, 1);
        for (int i = 0; i < rig.targets.count; ++i) {
            float cx, cy;
            RadialCorrect(cam.lens, 413, 59, rig.samples[i].x, rig.samples[i].y, cx, cy);
            const P2 s = map(rig.mapper, {cx, cy});
            EXPECT_NEAR(s.x, rig.targets.points[i].x, 1.0) << i;
            EXPECT_NEAR(s.y, rig.targets.points[i].y, 1.0) << i;
        }
        // Uncorrected samples would miss: the lens is strong enough to matter.
        const P2 corner = map(rig.mapper, {rig.samples[0].x, rig.samples[0].y});
        EXPECT_GT(std::hypot(corner.x - rig.targets.points[0].x, corner.y - rig.targets.points[0].y), 3.0);
    }
}

TEST(CalibMapper, BadSampleSetsFailAndThenMapNothing) {
    const Camera cam = calibtest::tilted_camera(0);
    struct Case {
        const char* why;
        void (*spoil)(std::vector<CalibPoint>&);
        CalibBuildError want;
    };
    const Case cases[] = {
        {"too few points", [](std::vector<CalibPoint>& s) { s.resize(8); }, CalibBuildError::TooFewPoints},
        {"all points repeated",
         [](std::vector<CalibPoint>& s) {
             std::fill(s.begin(), s.end(), CalibPoint{300, 300});
         },
         CalibBuildError::NotConvex},
        {"collinear points",
         [](std::vector<CalibPoint>& s) {
             for (std::size_t i = 0; i < s.size(); ++i) s[i] = {float(50 + 60 * i), float(40 + 50 * i)};
         },
         CalibBuildError::NotConvex},
        {"two samples swapped (a crossed cell)", [](std::vector<CalibPoint>& s) { std::swap(s[4], s[5]); },
         CalibBuildError::NotConvex},
        {"one sample repeated", [](std::vector<CalibPoint>& s) { s[4] = s[3]; }, CalibBuildError::NotConvex},
        {"a sample that is not a number", [](std::vector<CalibPoint>& s) { s[4].x = std::nanf(""); },
         CalibBuildError::NotConvex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Rig rig;
        calibrate(rig, cam, CalibLayout::ColumnSnake, 9);
        ASSERT_EQ(rig.built, 1);
        const CalibPoint centre = rig.samples[4];
        c.spoil(rig.samples);
        EXPECT_EQ(rig.mapper.BuildSnake(rig.samples, rig.targets.list()), 0);
        EXPECT_EQ(rig.mapper.last_error(), c.want);
        EXPECT_FALSE(rig.mapper.valid());
        EXPECT_EQ(map(rig.mapper, {centre.x, centre.y}).x, NO_MAPPING_F);
        EXPECT_EQ(rig.mapper.ScreenToDevice(960, 540), (PixelPoint{NO_MAPPING, NO_MAPPING}));
    }
}

TEST(CalibMapper, UnbuiltMapperAndHostileInputsMapNothing) {
    CCalibMapper m;
    float sx = 0, sy = 0;
    m.DeviceToScreen(100, 100, sx, sy);
    EXPECT_EQ(sx, NO_MAPPING_F);
    EXPECT_EQ(sy, NO_MAPPING_F);
    EXPECT_EQ(m.ScreenToDevice(100, 100), (PixelPoint{NO_MAPPING, NO_MAPPING}));

    Rig rig;
    calibrate(rig, calibtest::tilted_camera(0), CalibLayout::Rows, 9);
    ASSERT_EQ(rig.built, 1);
    for (float bad : {std::nanf(""), INFINITY, -INFINITY, 3e38f, -3e38f}) {
        rig.mapper.DeviceToScreen(bad, 100, sx, sy);
        EXPECT_EQ(sx, NO_MAPPING_F);
        rig.mapper.DeviceToScreen(100, bad, sx, sy);
        EXPECT_EQ(sy, NO_MAPPING_F);
    }
    for (int bad : {INT_MIN, INT_MAX})
        EXPECT_EQ(rig.mapper.ScreenToDevice(bad, bad), (PixelPoint{NO_MAPPING, NO_MAPPING}));
}

// A camera so tilted that its vanishing line runs through the widened band: points beyond it must not map
// (the projective weight changes sign there and the result would be mirrored or infinite).
TEST(CalibMapper, StrongPerspectiveNeverMapsThroughTheVanishingLine) {
    Camera cam;
    const std::array<P2, 4> screen = {P2{0, 0}, P2{1920, 0}, P2{1920, 1080}, P2{0, 1080}};
    const std::array<P2, 4> dev = {P2{300, 20}, P2{500, 20}, P2{790, 590}, P2{10, 590}};
    cam.screen_to_upright = calibtest::homography(screen, dev);
    Rig rig;
    calibrate(rig, cam, CalibLayout::ColumnSnake, 9);
    ASSERT_EQ(rig.built, 1);
    const calibtest::H3 inv = calibtest::inverse(cam.screen_to_upright);
    for (int x = -500; x <= 1300; x += 25)
        for (int y = -500; y <= 1100; y += 25) {
            float sx, sy;
            rig.mapper.DeviceToScreen(float(x), float(y), sx, sy);
            if (sx == NO_MAPPING_F) continue;
            ASSERT_TRUE(std::isfinite(sx) && std::isfinite(sy));
            // Wherever it maps, it agrees with the camera (so the weight was on the right side).
            const double w = inv[6] * x + inv[7] * y + inv[8];
            const double w_centre = inv[6] * 400 + inv[7] * 300 + inv[8];
            ASSERT_GT(w * w_centre, 0) << x << "," << y;
        }
}

// Known affine grids: the device sees the screen through d = A s + b (no perspective, no lens), so the
// expected screen point of any device point is A^-1 (d - b), worked out here without the mapper. Every
// cell then carries the same transform, inside the grid and out in the widened ring alike.
TEST(CalibMapper, KnownAffineGridsMapExactly) {
    struct Affine {
        double a, b, c, d, e, f;  // device x = a sx + b sy + c, device y = d sx + e sy + f
        P2 device(P2 s) const { return {a * s.x + b * s.y + c, d * s.x + e * s.y + f}; }
        P2 screen(P2 p) const {
            const double det = a * e - b * d, x = p.x - c, y = p.y - f;
            return {(e * x - b * y) / det, (a * y - d * x) / det};
        }
    };
    struct Case {
        const char* why;
        PixelRect monitor;
        Affine map;
        int orientation;
    };
    const Case cases[] = {
        {"identity", {0, 0, 800, 600}, {1, 0, 0, 0, 1, 0}, 0},
        {"scaled", {0, 0, 1920, 1080}, {0.375, 0, 40, 0, 0.5, 30}, 0},
        {"skewed", {0, 0, 1920, 1080}, {0.35, 0.06, 60, 0.03, 0.48, 20}, 0},
        {"scaled and mirrored", {0, 0, 1920, 1080}, {-0.375, 0, 760, 0, 0.5, 30}, 1},
        {"upside down", {0, 0, 1920, 1080}, {-0.375, 0, 760, 0, -0.5, 570}, 3},
    };
    for (const Case& c : cases)
        for (CalibLayout layout : {CalibLayout::ColumnSnake, CalibLayout::Rows})
            for (int n : {9, 16, 30}) {
                SCOPED_TRACE(::testing::Message() << c.why << " n " << n << " "
                                                  << (layout == CalibLayout::Rows ? "rows" : "snake"));
                const MonitorInfo mon[] = {{c.monitor, true}};
                CalibParams params;
                CCalibMapper mapper;
                mapper.SetGridSize(n);
                const CalibTargets t = MakeTargets(layout, 0, EnumMonitorRects(mon), mapper.grid(), params);
                std::vector<CalibPoint> samples;
                for (const PixelPoint& p : t.list()) {
                    const P2 d = c.map.device({double(p.x), double(p.y)});
                    samples.push_back({float(d.x), float(d.y)});
                }
                PixelRect stored;
                ASSERT_EQ(BuildCalibration(mapper, layout, samples, t.list(), t.monitor, params, stored), 1);
                EXPECT_EQ(mapper.orientation(), c.orientation);
                for (int i = 0; i < t.count; ++i) {
                    const P2 s = map(mapper, {samples[i].x, samples[i].y});
                    EXPECT_NEAR(s.x, t.points[i].x, 0.05) << "target " << i;
                    EXPECT_NEAR(s.y, t.points[i].y, 0.05) << "target " << i;
                }
                // A mesh over the device and 300 units beyond each side (inside the widened band).
                for (int y = -300; y <= 900; y += 50)
                    for (int x = -300; x <= 1100; x += 50) {
                        const P2 want = c.map.screen({double(x), double(y)});
                        const P2 got = map(mapper, {double(x), double(y)});
                        ASSERT_NEAR(got.x, want.x, 0.5) << x << "," << y;
                        ASSERT_NEAR(got.y, want.y, 0.5) << x << "," << y;
                    }
                // Screen pixels back to the device: A s + b, truncated.
                for (int y = 0; y < c.monitor.bottom; y += 97)
                    for (int x = 0; x < c.monitor.right; x += 89) {
                        const P2 want = c.map.device({double(x), double(y)});
                        const PixelPoint got = mapper.ScreenToDevice(x, y);
                        ASSERT_NEAR(got.x, want.x, 1.0) << x << "," << y;
                        ASSERT_NEAR(got.y, want.y, 1.0) << x << "," << y;
                    }
            }
}

// The user area is whatever the settings held, all zeros before the first alignment, or one shrunk by the
// margin factors: the calibration still builds, and both directions still map over the targets.
TEST(CalibMapper, UserAreaThatDoesNotEncloseTheTargets) {
    const Camera cam = calibtest::tilted_camera(0);
    const PixelRect areas[] = {{0, 0, 0, 0}, {400, 300, 1500, 800}, {1920, 1080, 0, 0}};
    for (const PixelRect& area : areas)
        for (int n : {9, 25}) {
            SCOPED_TRACE(::testing::Message() << area.left << "," << area.top << "," << area.right << ","
                                              << area.bottom << " n " << n);
            Rig rig;
            rig.mapper.SetGridSize(n);
            rig.targets = MakeTargets(CalibLayout::ColumnSnake, 0, EnumMonitorRects(FULL_HD),
                                      rig.mapper.grid(), rig.params);
            for (const PixelPoint& t : rig.targets.list()) {
                const P2 s = cam.sample({double(t.x), double(t.y)});
                rig.samples.push_back({float(s.x), float(s.y)});
            }
            PixelRect stored;
            ASSERT_EQ(BuildCalibration(rig.mapper, CalibLayout::ColumnSnake, rig.samples, rig.targets.list(),
                                       area, rig.params, stored),
                      1);
            EXPECT_EQ(stored, area);
            for (int i = 0; i < rig.targets.count; ++i) {
                const P2 s = map(rig.mapper, {rig.samples[i].x, rig.samples[i].y});
                EXPECT_NEAR(s.x, rig.targets.points[i].x, 1.0) << "target " << i;
                EXPECT_NEAR(s.y, rig.targets.points[i].y, 1.0) << "target " << i;
            }
            // Screen to device: everywhere over the targets and 50 px beyond them (the targets span 96..1824
            // x 75..1005), so also along any user area that lies on the screen.
            for (int y = 26; y < 1055; y += 53)
                for (int x = 47; x < 1874; x += 61) {
                    const PixelPoint back = rig.mapper.ScreenToDevice(x, y);
                    const P2 want = cam.sample({double(x), double(y)});
                    ASSERT_NEAR(back.x, want.x, 1.5) << x << "," << y;
                    ASSERT_NEAR(back.y, want.y, 1.5) << x << "," << y;
                }
        }
}
