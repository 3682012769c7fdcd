#include "engine/area/send_area.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

#include "engine/area/area_record.h"
#include "engine/calib/calib_targets.h"
#include "engine/tests/calib/synthetic_camera.h"
#include "platform/debug_log.h"

using namespace engine;
using calibtest::P2;

namespace {

using Cells = std::vector<std::vector<bool>>;  // [y][x]

Cells empty_cells(int w, int h) {
    return Cells(h + 1, std::vector<bool>(w + 1, false));
}

// The reference: the boundary dilated by a square of `radius`, plus everything it encloses (cells not
// reachable from the grid's border without crossing it), minus `hole`; then each row's maximal intervals.
std::vector<AreaRun> reference_runs(const std::vector<PixelPoint>& boundary, int radius, int w, int h,
                                    const Cells* hole = nullptr) {
    Cells wall = empty_cells(w, h);
    for (const PixelPoint& p : boundary)
        for (int y = std::max(0, p.y - radius); y <= std::min(h, p.y + radius); ++y)
            for (int x = std::max(0, p.x - radius); x <= std::min(w, p.x + radius); ++x) wall[y][x] = true;
    Cells outside = empty_cells(w, h);
    std::vector<PixelPoint> stack;
    for (int y = 0; y <= h; ++y)
        for (int x = 0; x <= w; ++x)
            if ((x == 0 || y == 0 || x == w || y == h) && !wall[y][x]) stack.push_back({x, y});
    while (!stack.empty()) {
        const PixelPoint p = stack.back();
        stack.pop_back();
        if (p.x < 0 || p.y < 0 || p.x > w || p.y > h || wall[p.y][p.x] || outside[p.y][p.x]) continue;
        outside[p.y][p.x] = true;
        stack.push_back({p.x + 1, p.y});
        stack.push_back({p.x - 1, p.y});
        stack.push_back({p.x, p.y + 1});
        stack.push_back({p.x, p.y - 1});
    }
    std::vector<AreaRun> runs;
    for (int y = 0; y <= h; ++y)
        for (int x = 0; x <= w; ++x) {
            auto in = [&](int cx) { return !outside[y][cx] && !(hole && (*hole)[y][cx]); };
            if (!in(x)) continue;
            int e = x;
            while (e < w && in(e + 1)) ++e;
            runs.push_back({x, e, y});
            x = e;
        }
    return runs;
}

std::vector<PixelPoint> rectangle_outline(int l, int t, int r, int b) {
    std::vector<PixelPoint> v;
    for (int x = l; x <= r; ++x) v.push_back({x, t});
    for (int y = t + 1; y <= b; ++y) v.push_back({r, y});
    for (int x = r - 1; x >= l; --x) v.push_back({x, b});
    for (int y = b - 1; y > t; --y) v.push_back({l, y});
    return v;
}

std::vector<AreaRun> without_leading_top_row(std::vector<AreaRun> runs) {
    while (!runs.empty() && runs.front().y == 0) runs.erase(runs.begin());
    return runs;
}

AreaParams small_grid(int w, int h, int dilation) {
    AreaParams p;
    p.device_width = w;
    p.device_height = h;
    p.light_dilation = dilation;
    p.area_dilation = dilation;
    return p;
}

int area_cells(const CSendArea& s) {
    int n = 0;
    for (int y = 0; y <= s.height(); ++y)
        for (int x = 0; x <= s.width(); ++x) n += s.area_cell(x, y);
    return n;
}

// A calibrated 800 x 600 device under a synthetic camera, for runs through Rasterize.
struct CalibratedDevice {
    calibtest::Camera cam;
    CCalibMapper mapper;
    explicit CalibratedDevice(const calibtest::Camera& c) : cam(c) {
        const MonitorInfo one[] = {{{0, 0, 1920, 1080}, true}};
        CalibParams params;
        mapper.SetGridSize(25);
        const CalibTargets t =
            MakeTargets(CalibLayout::ColumnSnake, 0, EnumMonitorRects(one), mapper.grid(), params);
        std::vector<CalibPoint> samples;
        for (const PixelPoint& p : t.list()) {
            const P2 s = cam.sample({double(p.x), double(p.y)});
            samples.push_back({float(s.x), float(s.y)});
        }
        PixelRect stored;
        EXPECT_EQ(
            BuildCalibration(mapper, CalibLayout::ColumnSnake, samples, t.list(), t.monitor, params, stored),
            1);
    }
    // Device position of a screen point, by the camera (independent of the mapper).
    P2 device_of(P2 screen) const { return cam.sample(screen); }
};

calibtest::Camera camera_through(std::array<P2, 4> device_corners_of_screen) {
    const std::array<P2, 4> screen = {P2{0, 0}, P2{1920, 0}, P2{1920, 1080}, P2{0, 1080}};
    calibtest::Camera c;
    c.screen_to_upright = calibtest::homography(screen, device_corners_of_screen);
    return c;
}

}  // namespace

TEST(SendArea, DilationOfEightMakesSeventeenCells) {
    CSendArea area(small_grid(40, 30, 8));
    area.boundary() = {{20, 15}};
    area.Dilate(8);
    EXPECT_EQ(area_cells(area), 17 * 17);
    EXPECT_TRUE(area.area_cell(12, 7));
    EXPECT_TRUE(area.area_cell(28, 23));
    EXPECT_FALSE(area.area_cell(11, 15));
    EXPECT_FALSE(area.area_cell(20, 24));
    EXPECT_TRUE(area.boundary().empty());
    // At the grid's corner the square is clipped, never written outside.
    area.ClearLayers();
    area.boundary() = {{0, 0}, {40, 30}};
    area.Dilate(8);
    EXPECT_EQ(area_cells(area), 2 * 9 * 9);
    // A negative radius counts as 0.
    area.ClearLayers();
    area.boundary() = {{5, 5}};
    area.Dilate(-3);
    EXPECT_EQ(area_cells(area), 1);
    // The profile's radius may be any number: the largest covers the grid.
    area.ClearLayers();
    area.boundary() = {{5, 5}};
    area.Dilate(std::numeric_limits<int>::max());
    EXPECT_EQ(area_cells(area), 41 * 31);
}

TEST(SendArea, PipelineBFillsTheDilatedOutline) {
    struct Case {
        const char* why;
        std::vector<PixelPoint> outline;
        int radius;
    };
    const Case cases[] = {
        {"rectangle", rectangle_outline(5, 4, 14, 10), 1},
        {"rectangle, no dilation", rectangle_outline(5, 4, 14, 10), 0},
        {"rectangle touching the top row", rectangle_outline(2, 0, 10, 5), 0},
        {"rectangle clipped by the grid", rectangle_outline(1, 1, 19, 14), 3},
        {"diamond",
         {{10, 1},
          {11, 2},
          {12, 3},
          {13, 4},
          {14, 5},
          {13, 6},
          {12, 7},
          {11, 8},
          {10, 9},
          {9, 8},
          {8, 7},
          {7, 6},
          {6, 5},
          {7, 4},
          {8, 3},
          {9, 2}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CSendArea area(small_grid(20, 15, c.radius));
        area.boundary() = c.outline;
        area.RunAreaPipelineB();
        EXPECT_EQ(area.runs(), without_leading_top_row(reference_runs(c.outline, c.radius, 20, 15)));
        EXPECT_EQ(area_cells(area), 0);  // the pipeline leaves the layers clear
    }
}

TEST(SendArea, RasterizedCalibrationsGiveTheCameraSArea) {
    struct Case {
        const char* why;
        std::array<P2, 4> device;  // where the screen's corners fall in the camera
        PixelRect user;
    };
    const Case cases[] = {
        {"axis-aligned", {P2{40, 30}, P2{760, 30}, P2{760, 570}, P2{40, 570}}, {0, 0, 1920, 1080}},
        {"rotated", {P2{80, 20}, P2{760, 90}, P2{720, 560}, P2{40, 490}}, {0, 0, 1920, 1080}},
        {"trapezoid", {P2{150, 40}, P2{650, 40}, P2{780, 580}, P2{20, 580}}, {100, 100, 1800, 1000}},
        {"reaching past the camera",
         {P2{-60, -30}, P2{860, -30}, P2{860, 640}, P2{-60, 640}},
         {0, 0, 1920, 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const CalibratedDevice dev(camera_through(c.device));
        CSendArea area(AreaParams{});
        area.Rasterize(dev.mapper, c.user.left, c.user.top, c.user.right, c.user.bottom);

        // The boundary is unbroken (8-connected, closed) and follows the camera's image of the rectangle.
        const std::vector<PixelPoint> boundary = area.boundary();
        ASSERT_GT(boundary.size(), 100u);
        for (std::size_t i = 0; i < boundary.size(); ++i) {
            const PixelPoint a = boundary[i], b = boundary[(i + 1) % boundary.size()];
            ASSERT_LE(std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)), 1) << i;
        }
        std::vector<P2> outline;  // the camera's outline, finely sampled and clamped to the grid
        const PixelRect u = c.user;
        for (int i = 0; i <= 400; ++i) {
            const double f = i / 400.0;
            for (P2 s :
                 {P2{u.left + f * u.width(), double(u.top)}, P2{u.left + f * u.width(), double(u.bottom)},
                  P2{double(u.left), u.top + f * u.height()}, P2{double(u.right), u.top + f * u.height()}}) {
                const P2 d = dev.device_of(s);
                outline.push_back({std::clamp(d.x, 0.0, 800.0), std::clamp(d.y, 0.0, 600.0)});
            }
        }
        for (const PixelPoint& p : boundary) {
            double best = 1e9;
            for (const P2& o : outline) best = std::min(best, std::hypot(o.x - p.x, o.y - p.y));
            ASSERT_LT(best, 2.5) << p.x << "," << p.y;
        }

        area.RunAreaPipelineB();
        EXPECT_EQ(area.runs(), without_leading_top_row(reference_runs(boundary, 8, 800, 600)));
        EXPECT_TRUE(area.fits_device());
    }
}

TEST(SendArea, AreaOutsideTheCalibrationIsEmpty) {
    const CalibratedDevice dev(camera_through({P2{40, 30}, P2{760, 30}, P2{760, 570}, P2{40, 570}}));
    platform::ScopedCapture log;
    CSendArea area(AreaParams{});
    area.Rasterize(dev.mapper, 5000, 5000, 6000, 6000);
    EXPECT_TRUE(area.boundary().empty());
    area.RunAreaPipelineB();
    EXPECT_TRUE(area.runs().empty());
    EXPECT_TRUE(log.contains("Send Area is Null!!!!"));

    // A user area widened beyond any screen (the profile's factors are outside input) ends too.
    area.Rasterize(dev.mapper, std::numeric_limits<int>::min(), std::numeric_limits<int>::min(),
                   std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
    EXPECT_TRUE(area.boundary().empty());
}

TEST(SendArea, TooManyRowsForTheDevice) {
    // A tall sensor: the area spans about 980 rows, more than the device's 757 runs.
    calibtest::Camera cam = camera_through({P2{40, 10}, P2{760, 10}, P2{760, 990}, P2{40, 990}});
    cam.height = 1000;
    const MonitorInfo one[] = {{{0, 0, 1920, 1080}, true}};
    CalibParams params;
    params.device_height = 1000;
    CCalibMapper mapper;
    mapper.SetGridSize(9);
    const CalibTargets t = MakeTargets(CalibLayout::Rows, 0, EnumMonitorRects(one), mapper.grid(), params);
    std::vector<CalibPoint> samples;
    for (const PixelPoint& p : t.list()) {
        const P2 s = cam.sample({double(p.x), double(p.y)});
        samples.push_back({float(s.x), float(s.y)});
    }
    PixelRect stored;
    ASSERT_EQ(BuildCalibration(mapper, CalibLayout::Rows, samples, t.list(), t.monitor, params, stored), 1);
    AreaParams ap;
    ap.device_height = 1000;
    CSendArea area(ap);
    area.Rasterize(mapper, 0, 0, 1920, 1080);
    area.RunAreaPipelineB();
    EXPECT_GT(area.runs().size(), MAX_DEVICE_AREA_RUNS);
    EXPECT_FALSE(area.fits_device());
}

TEST(SendArea, LightSegmentsPairUpAndReportMisses) {
    platform::ScopedCapture log;
    CSendArea area(small_grid(20, 15, 0));
    const LightPoint points[] = {
        {0xFB, 1, 1},                                   // starts nothing
        {0xBF, 2, 3},  {0xBF, 5, 3},   {0xFB, 9, 3},    // a start without its end, then a good pair
        {0xBF, 12, 6}, {0xFB, 4, 6},                    // reversed pair: filled 4..12
        {0xBF, 3, 40}, {0xFB, 8, 40},                   // a row beyond the grid: dropped
        {0xBF, 2, 9},  {0xFB, 3, 10},                   // end on another row
        {0xFB, 7, 10}, {0xBF, 30, 12}, {0xFB, 99, 12},  // x beyond the grid is clamped
    };
    for (const LightPoint& p : points) area.add_light_point(p);
    area.FillLightSegments();
    EXPECT_TRUE(log.contains("miss a point. X = 1, Y = 1,flag = fb"));
    EXPECT_TRUE(log.contains("miss a point,the Start X = 2, Y = 3,flag = bf"));
    EXPECT_TRUE(log.contains("-------------the  End  X = 5, Y = 3,flag = bf"));
    EXPECT_TRUE(log.contains("miss a point,the Start X = 2, Y = 9,flag = bf"));
    EXPECT_TRUE(log.contains("miss a point. X = 3, Y = 10,flag = fb"));
    EXPECT_TRUE(log.contains("miss a point. X = 7, Y = 10,flag = fb"));
    Cells want = empty_cells(20, 15);
    for (int x = 5; x <= 9; ++x) want[3][x] = true;
    for (int x = 4; x <= 12; ++x) want[6][x] = true;
    want[12][20] = true;
    for (int y = 0; y <= 15; ++y)
        for (int x = 0; x <= 20; ++x) EXPECT_EQ(area.area_cell(x, y), want[y][x]) << x << "," << y;
}

TEST(SendArea, LightPipelineMasksTheLightAndPipelineASplitsAroundIt) {
    const int w = 40, h = 30, radius = 1;
    CSendArea area(small_grid(w, h, radius));
    // Light: a block on rows 12..15, columns 15..22.
    for (int y = 12; y <= 15; ++y) {
        area.add_light_point({LIGHT_SEGMENT_START, 15, y});
        area.add_light_point({LIGHT_SEGMENT_END, 22, y});
    }
    area.RunLightPipeline();
    std::vector<PixelPoint> light_outline = rectangle_outline(15, 12, 22, 15);
    const std::vector<AreaRun> light = reference_runs(light_outline, radius, w, h);
    EXPECT_EQ(area.runs(), light);
    ASSERT_EQ(area.trace_starts().size(), 1u);
    EXPECT_EQ(area.trace_starts()[0], (PixelPoint{15, 12}));

    // Pipeline C saves the light mask (left in layer A) before running B on the area's outline.
    const std::vector<PixelPoint> outline = rectangle_outline(5, 5, 34, 24);
    area.boundary() = outline;
    area.RunAreaPipelineC();
    Cells hole = empty_cells(w, h);
    for (const AreaRun& r : light)
        for (int x = r.x1; x <= r.x2; ++x) {
            hole[r.y][x] = true;
            EXPECT_TRUE(area.saved_cell(x, r.y));
        }
    EXPECT_EQ(area.runs(), without_leading_top_row(reference_runs(outline, radius, w, h)));

    // Pipeline A: the area minus the saved light, one run on each side of it on the light's rows.
    area.boundary() = outline;
    area.RunAreaPipelineA();
    EXPECT_EQ(area.runs(), without_leading_top_row(reference_runs(outline, radius, w, h, &hole)));
    int split_rows = 0;
    for (std::size_t i = 1; i < area.runs().size(); ++i)
        split_rows += area.runs()[i].y == area.runs()[i - 1].y;
    EXPECT_EQ(split_rows, 6);  // rows 11..16
}

TEST(SendArea, DropEmptyRowsRemovesOnlyTheLeadingTopRow) {
    CSendArea area(small_grid(20, 15, 0));
    area.boundary() = rectangle_outline(2, 0, 10, 5);
    area.RunAreaPipelineB();
    ASSERT_FALSE(area.runs().empty());
    EXPECT_EQ(area.runs().front(), (AreaRun{2, 10, 1}));
    EXPECT_EQ(area.runs().back(), (AreaRun{2, 10, 5}));
}

TEST(SendArea, UnsupportedDeviceSizesGiveNoRuns) {
    for (auto [w, h] : {std::pair{1100, 600}, std::pair{800, 1024}, std::pair{0, 600}, std::pair{800, -5}}) {
        SCOPED_TRACE(::testing::Message() << w << " x " << h);
        platform::ScopedCapture log;
        AreaParams p;
        p.device_width = w;
        p.device_height = h;
        CSendArea area(p);
        EXPECT_FALSE(area.usable());
        EXPECT_TRUE(log.contains("is not supported"));
        area.boundary() = {{5, 5}, {900, 900}};
        area.add_light_point({LIGHT_SEGMENT_START, 1, 1});
        area.add_light_point({LIGHT_SEGMENT_END, 5, 1});
        area.RunLightPipeline();
        EXPECT_TRUE(area.runs().empty());
        area.RunAreaPipelineA();
        EXPECT_TRUE(area.runs().empty());
    }
    // The largest 10-bit grid works.
    AreaParams p;
    p.device_width = 1023;
    p.device_height = 1023;
    CSendArea area(p);
    EXPECT_TRUE(area.usable());
    area.boundary() = rectangle_outline(0, 0, 1023, 1023);
    area.RunAreaPipelineB();
    EXPECT_EQ(area.runs().size(), 1023u);
    EXPECT_EQ(area.runs().back(), (AreaRun{0, 1023, 1023}));
}

TEST(AreaRecord, PacksTenBitValues) {
    struct Case {
        AreaRun run;
        AreaRecord bytes;
    };
    const Case cases[] = {
        // y = 300 = 0x12C: 0x12, then 0xC with x2's top four bits (700 >> 6 = 10); x2's low six bits (60)
        // with x1's top two; x1's low byte.
        {{5, 700, 300}, {0x12, 0xCA, 0xF0, 0x05}},
        {{0, 0, 0}, {0, 0, 0, 0}},
        {{1023, 1023, 1023}, {0x3F, 0xFF, 0xFF, 0xFF}},
        {{256, 1, 1}, {0x00, 0x10, 0x05, 0x00}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeAreaRecord(c.run), c.bytes);
        EXPECT_EQ(DecodeAreaRecord(c.bytes), c.run);
    }
}
