// The mapping runs on the device thread for every contact: it must not allocate. This program counts every
// allocation made through operator new while a built mapper maps points.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/calib/calib_mapper.h"
#include "engine/calib/calib_targets.h"
#include "engine/calib/lens.h"

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// GCC pairs the inlined malloc with the replaced delete and warns, though both sides are ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

using namespace engine;

TEST(CalibMapper, MapsWithoutAllocating) {
    const MonitorInfo one[] = {{{0, 0, 1920, 1080}, true}};
    CalibParams params;
    CCalibMapper mapper;
    mapper.SetGridSize(49);
    const CalibTargets t = MakeTargets(CalibLayout::Rows, 0, EnumMonitorRects(one), mapper.grid(), params);
    std::array<CalibPoint, MAX_CALIB_POINTS> samples{};
    for (int i = 0; i < t.count; ++i)
        samples[i] = {40 + t.points[i].x * 0.38f + t.points[i].y * 0.01f, 30 + t.points[i].y * 0.5f};
    PixelRect stored;
    const long before_build = g_allocations.load();
    ASSERT_EQ(BuildCalibration(mapper, CalibLayout::Rows, {samples.data(), std::size_t(t.count)}, t.list(),
                               t.monitor, params, stored),
              1);
    EXPECT_EQ(g_allocations.load(), before_build) << "building allocated";

    const long before = g_allocations.load();
    float sum = 0;
    for (int y = -100; y < 700; y += 7)
        for (int x = -100; x < 900; x += 7) {
            float cx, cy, sx, sy;
            RadialCorrect(params.lens, params.lens_centre_x, params.lens_centre_y, float(x), float(y), cx,
                          cy);
            mapper.DeviceToScreen(cx, cy, sx, sy);
            const PixelPoint d = mapper.ScreenToDevice(int(sx), int(sy));
            sum += sx + float(d.x);
        }
    EXPECT_EQ(g_allocations.load(), before);
    EXPECT_NE(sum, 0);
}
