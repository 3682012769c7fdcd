// A 300-px stroke of 30 ten-pixel segments on a 1920 x 1080 ink layer for every brush the tool tables
// reach (the pens' kinds 1, 2 and 5, the eraser's kind 3), at sizes 2, 8 and 32, beside QPainter drawing
// the same segments as an anti-aliased polyline of that width in the same run. The counter
// per_segment is the time of one input segment.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <filesystem>

#include "board/brush/brush_engine.h"
#include "tools/brushdata/brush_data.h"

namespace {

constexpr int W = 1920, H = 1080;
constexpr int SEGMENTS = 30;
constexpr double SEGMENT_PX = 10;

struct point {
    double x, y;
};

// A gentle curve across the middle of the layer, 30 segments of 10 px.
std::vector<point> stroke_path() {
    std::vector<point> path{{800, 540}};
    double heading = 0.3;
    for (int i = 0; i < SEGMENTS; ++i) {
        heading -= 0.02;
        path.push_back(
            {path.back().x + SEGMENT_PX * std::cos(heading), path.back().y + SEGMENT_PX * std::sin(heading)});
    }
    return path;
}

const std::string& data_folder() {
    static const std::string folder = [] {
        const std::string root = (std::filesystem::temp_directory_path() / "bench_brush_data/").string();
        brushdata::write_all(root);
        return root + "GLIB/penpat/";
    }();
    return folder;
}

void segment_counter(benchmark::State& state) {
    state.counters["per_segment"] = benchmark::Counter(
        double(state.iterations()) * SEGMENTS, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Brush_Stroke(benchmark::State& state) {
    const int kind = int(state.range(0)), size = int(state.range(1));
    const int eraser = kind == 3 ? 1 : 0;
    board::brush_set_fixed_seed(1);
    board::brush_context context;
    if (!board::brush_build(kind, context, eraser, size, data_folder())) {
        state.SkipWithError("brush build failed");
        return;
    }
    raster::packed_dib* paper = kind == 2   ? brushdata::make_texture(3)
                                : kind == 5 ? brushdata::make_texture(4)
                                            : nullptr;
    board::draw_layer_ptr layer = board::draw_layer_new(W, H, 80, 60);
    const std::vector<point> path = stroke_path();
    for (auto _ : state) {
        board::brush_begin_stroke(layer.get(), context, path[0].x, path[0].y, 1, 0);
        for (int i = 1; i <= SEGMENTS; ++i) {
            raster::RECT out{};
            board::brush_continue_stroke(layer.get(), context, nullptr, path[std::size_t(i)].x,
                                         path[std::size_t(i)].y, 1.0, 1.0, raster::rgb(20, 40, 200), paper, 0,
                                         &out);
            benchmark::DoNotOptimize(out);
        }
        board::brush_end_stroke(context);
    }
    segment_counter(state);
    raster::dib_free(paper);
}

// Each input segment drawn as it arrives: one anti-aliased round-capped line of the pen's width.
void QPainter_Stroke(benchmark::State& state) {
    const int size = int(state.range(1));
    QImage layer(W, H, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    const std::vector<point> path = stroke_path();
    QPen pen(QColor(200, 40, 20), size, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    for (auto _ : state) {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(pen);
        for (int i = 1; i <= SEGMENTS; ++i)
            p.drawLine(QPointF(path[std::size_t(i) - 1].x, path[std::size_t(i) - 1].y),
                       QPointF(path[std::size_t(i)].x, path[std::size_t(i)].y));
        p.end();
        benchmark::DoNotOptimize(layer.constBits());
    }
    segment_counter(state);
}

void cases(benchmark::internal::Benchmark* b) {
    for (int kind : {1, 2, 5, 3})
        for (int size : {2, 8, 32}) b->Args({kind, size});
    b->ArgNames({"kind", "size"})->Unit(benchmark::kMicrosecond);
}

void qpainter_cases(benchmark::internal::Benchmark* b) {
    for (int size : {2, 8, 32}) b->Args({0, size});
    b->ArgNames({"kind", "size"})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(Brush_Stroke)->Apply(cases);
BENCHMARK(QPainter_Stroke)->Apply(qpainter_cases);

}  // namespace
