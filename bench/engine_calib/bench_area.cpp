// The send-area pipelines on the full 801 x 601 grid, from a calibrated user area; the reference is one
// plain pass over a layer (clearing it), the least any pipeline costs.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/area/send_area.h"
#include "engine/calib/calib_targets.h"

using namespace engine;

namespace {

CCalibMapper calibrated() {
    const MonitorInfo one[] = {{{0, 0, 1920, 1080}, true}};
    CalibParams params;
    CCalibMapper mapper;
    mapper.SetGridSize(25);
    const CalibTargets t =
        MakeTargets(CalibLayout::ColumnSnake, 0, EnumMonitorRects(one), mapper.grid(), params);
    std::vector<CalibPoint> samples;
    for (const PixelPoint& p : t.list()) {
        const float x = float(p.x), y = float(p.y), w = 1 + 0.00005f * x + 0.00003f * y;
        samples.push_back({(40 + 0.37f * x + 0.01f * y) / w, (30 + 0.02f * x + 0.5f * y) / w});
    }
    PixelRect stored;
    if (BuildCalibration(mapper, CalibLayout::ColumnSnake, samples, t.list(), t.monitor, params, stored) != 1)
        std::abort();
    return mapper;
}

void add_light(CSendArea& area) {
    for (int y = 200; y < 260; ++y) {
        area.add_light_point({LIGHT_SEGMENT_START, 300, y});
        area.add_light_point({LIGHT_SEGMENT_END, 360, y});
    }
}

void BM_AreaPipelineB(benchmark::State& state) {
    const CCalibMapper mapper = calibrated();
    CSendArea area;
    for (auto _ : state) {
        area.Rasterize(mapper, 0, 0, 1920, 1080);
        area.RunAreaPipelineB();
        benchmark::DoNotOptimize(area.runs().size());
    }
}
BENCHMARK(BM_AreaPipelineB)->Unit(benchmark::kMillisecond);

void BM_LightThenPipelinesCAndA(benchmark::State& state) {
    const CCalibMapper mapper = calibrated();
    CSendArea area;
    for (auto _ : state) {
        area.ClearLayers();
        add_light(area);
        area.RunLightPipeline();
        area.Rasterize(mapper, 0, 0, 1920, 1080);
        area.RunAreaPipelineC();
        area.Rasterize(mapper, 0, 0, 1920, 1080);
        area.RunAreaPipelineA();
        benchmark::DoNotOptimize(area.runs().size());
    }
}
BENCHMARK(BM_LightThenPipelinesCAndA)->Unit(benchmark::kMillisecond);

void BM_ReferenceClearLayers(benchmark::State& state) {
    CSendArea area;
    for (auto _ : state) {
        area.ClearLayers();
        benchmark::DoNotOptimize(area.area_cell(400, 300));
    }
}
BENCHMARK(BM_ReferenceClearLayers)->Unit(benchmark::kMillisecond);

}  // namespace
