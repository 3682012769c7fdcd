// Anti-aliased lines and circles into a 1920x1080 DIB, beside cairo stroking the same shapes at width 1
// into a 24-bit image surface.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <random>
#include <vector>

#include "raster/draw/draw.h"

namespace {

using namespace raster;

constexpr int W = 1920, H = 1080;

struct Line {
    int x0, y0, x1, y1;
};
struct Circle {
    int cx, cy, r;
};

std::vector<Line> lines() {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> x(0, W - 1), y(0, H - 1);
    std::vector<Line> out;
    for (int i = 0; i < 500; ++i) out.push_back({x(rng), y(rng), x(rng), y(rng)});
    return out;
}

std::vector<Circle> circles() {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> x(300, W - 300), y(300, H - 300), r(5, 290);
    std::vector<Circle> out;
    for (int i = 0; i < 200; ++i) out.push_back({x(rng), y(rng), r(rng)});
    return out;
}

void Dib_Lines(benchmark::State& state) {
    packed_dib* d = dib_create(W, H, true, 0xFFFFFF);
    const auto ls = lines();
    for (auto _ : state) {
        for (const Line& l : ls) dib_draw_line(d, l.x0, l.y0, l.x1, l.y1, rgb(200, 10, 10), 1.0f, false);
        benchmark::DoNotOptimize(dib_bits(d));
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(ls.size()));
    dib_free(d);
}
BENCHMARK(Dib_Lines);

void Cairo_Lines(benchmark::State& state) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgb(cr, 200 / 255.0, 10 / 255.0, 10 / 255.0);
    const auto ls = lines();
    for (auto _ : state) {
        for (const Line& l : ls) {
            cairo_move_to(cr, l.x0 + 0.5, l.y0 + 0.5);
            cairo_line_to(cr, l.x1 + 0.5, l.y1 + 0.5);
            cairo_stroke(cr);
        }
        cairo_surface_flush(s);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(s));
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(ls.size()));
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}
BENCHMARK(Cairo_Lines);

void Dib_Circles(benchmark::State& state) {
    packed_dib* d = dib_create(W, H, true, 0xFFFFFF);
    const auto cs = circles();
    dib_zorb_trace trace;
    for (auto _ : state) {
        for (const Circle& c : cs) {
            dib_zorb_trace t;
            t.reserve(dib_zorb_trace::GROWTH_STEP);
            dib_arc_trace(c.cx, c.cy, c.r, 0, 360, &t);
            dib_plot_trace(&t, d, rgb(10, 10, 200), 1.0f, false);
        }
        benchmark::DoNotOptimize(dib_bits(d));
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(cs.size()));
    dib_free(d);
}
BENCHMARK(Dib_Circles);

void Cairo_Circles(benchmark::State& state) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgb(cr, 10 / 255.0, 10 / 255.0, 200 / 255.0);
    const auto cs = circles();
    for (auto _ : state) {
        for (const Circle& c : cs) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, c.cx + 0.5, c.cy + 0.5, c.r, 0, 6.283185307);
            cairo_stroke(cr);
        }
        cairo_surface_flush(s);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(s));
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(cs.size()));
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}
BENCHMARK(Cairo_Circles);

}  // namespace
