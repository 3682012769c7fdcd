// Points mapped per second by the calibration mapper, against one bare projective transform (the least a
// mapping can cost) in the same run.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/calib/calib_mapper.h"
#include "engine/calib/calib_targets.h"
#include "engine/calib/lens.h"

using namespace engine;

namespace {

CCalibMapper built_mapper(int n) {
    const MonitorInfo one[] = {{{0, 0, 1920, 1080}, true}};
    CalibParams params;
    CCalibMapper mapper;
    mapper.SetGridSize(n);
    const CalibTargets t =
        MakeTargets(CalibLayout::ColumnSnake, 0, EnumMonitorRects(one), mapper.grid(), params);
    std::vector<CalibPoint> samples;
    for (const PixelPoint& p : t.list()) {
        const float x = float(p.x), y = float(p.y);
        const float w = 1 + 0.00005f * x + 0.00003f * y;  // a mild perspective
        samples.push_back({(40 + 0.37f * x + 0.01f * y) / w, (30 + 0.02f * x + 0.5f * y) / w});
    }
    PixelRect stored;
    if (BuildCalibration(mapper, CalibLayout::ColumnSnake, samples, t.list(), t.monitor, params, stored) != 1)
        std::abort();
    return mapper;
}

std::vector<CalibPoint> device_points() {
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> x(0, 800), y(0, 600);
    std::vector<CalibPoint> v(4096);
    for (auto& p : v) p = {x(rng), y(rng)};
    return v;
}

void BM_DeviceToScreen(benchmark::State& state) {
    const CCalibMapper mapper = built_mapper(int(state.range(0)));
    const std::vector<CalibPoint> pts = device_points();
    std::size_t i = 0;
    for (auto _ : state) {
        float sx, sy;
        const CalibPoint& p = pts[i++ & 4095];
        mapper.DeviceToScreen(p.x, p.y, sx, sy);
        benchmark::DoNotOptimize(sx);
        benchmark::DoNotOptimize(sy);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeviceToScreen)->Arg(9)->Arg(25)->Arg(49);

// What the parser does per contact: lens correction, then the mapping.
void BM_CorrectAndMap(benchmark::State& state) {
    const CCalibMapper mapper = built_mapper(int(state.range(0)));
    const std::vector<CalibPoint> pts = device_points();
    const LensCoefficients lens = {0, 1, 0, 4e-7, 0, 0, 0, 0, 0, 0};
    std::size_t i = 0;
    for (auto _ : state) {
        float cx, cy, sx, sy;
        const CalibPoint& p = pts[i++ & 4095];
        RadialCorrect(lens, 413, 59, p.x, p.y, cx, cy);
        mapper.DeviceToScreen(cx, cy, sx, sy);
        benchmark::DoNotOptimize(sx);
        benchmark::DoNotOptimize(sy);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CorrectAndMap)->Arg(9)->Arg(49);

void BM_ScreenToDevice(benchmark::State& state) {
    const CCalibMapper mapper = built_mapper(int(state.range(0)));
    std::mt19937 rng(2);
    std::uniform_int_distribution<int> x(0, 1919), y(0, 1079);
    std::vector<PixelPoint> pts(4096);
    for (auto& p : pts) p = {x(rng), y(rng)};
    std::size_t i = 0;
    for (auto _ : state) {
        const PixelPoint& p = pts[i++ & 4095];
        benchmark::DoNotOptimize(mapper.ScreenToDevice(p.x, p.y));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScreenToDevice)->Arg(9)->Arg(49);

// Reference: a single projective transform with no cell lookup.
void BM_ReferenceSingleTransform(benchmark::State& state) {
    CPerspective p;
    if (!p.SetQuads({CalibPoint{40, 30}, {770, 52}, {748, 585}, {58, 560}},
                    {CalibPoint{0, 0}, {1920, 0}, {1920, 1080}, {0, 1080}}))
        std::abort();
    const std::vector<CalibPoint> pts = device_points();
    std::size_t i = 0;
    for (auto _ : state) {
        float sx, sy;
        const CalibPoint& q = pts[i++ & 4095];
        benchmark::DoNotOptimize(p.Apply(q.x, q.y, sx, sy));
        benchmark::DoNotOptimize(sx);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReferenceSingleTransform);

}  // namespace
