// Recognising a 500-point stroke on release: an ellipse (found by the fit), a rectangle (found
// before the fit) and a scribble that fails every test and ends as a polyline.
#include <benchmark/benchmark.h>

#include <cmath>

#include "board/recognise/vq_recognise.h"

namespace {

void make_stroke(board::vq_data& stroke, int kind) {
    stroke.clear();
    for (int i = 0; i < 500; ++i) {
        const double t = 2 * M_PI * i / 499;
        int x = 0, y = 0;
        if (kind == 0) {
            x = static_cast<int>(std::lround(900 + 400 * std::cos(t)));
            y = static_cast<int>(std::lround(500 - 200 * std::sin(t)));
        } else if (kind == 1) {
            const int side = i / 125, along = i % 125;
            const int xs[] = {400 + 6 * along, 1150, 1150 - 6 * along, 400};
            const int ys[] = {200, 200 + 5 * along, 825, 825 - 5 * along};
            x = xs[side];
            y = ys[side];
        } else {
            x = 200 + 3 * i;
            y = 400 + ((i / 10) % 2 ? 10 * (i % 10) : 100 - 10 * (i % 10));
        }
        stroke.add_point(x, y, board::vq_spacing::Forced);
    }
}

void BM_RecogniseStroke500(benchmark::State& state) {
    board::vq_data stroke;
    make_stroke(stroke, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        board::vq_shape shape = board::vq_recognise(stroke);
        benchmark::DoNotOptimize(shape.kind);
    }
    state.SetLabel(board::to_string(board::vq_recognise(stroke).kind));
}
BENCHMARK(BM_RecogniseStroke500)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
