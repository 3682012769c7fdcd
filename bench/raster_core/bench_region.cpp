// A soft-edged 400-pixel ellipse and a 200-vertex polygon filled into a 1920x1080 DIB (region built
// and composited), beside cairo's anti-aliased fill of the same shapes. Only the fill is timed on both
// sides: the rim drawing of the shape tools has no counterpart in a cairo fill.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <vector>

#include "raster/composite/composite.h"
#include "raster/region/region.h"

namespace {

using namespace raster;

constexpr int W = 1920, H = 1080;

std::vector<dib_point> star() {
    std::vector<dib_point> p;
    for (int i = 0; i < 200; ++i) {
        const double a = i * 2 * 3.14159265358979 / 200;
        const double r = (i % 2 == 0) ? 380 : 300 + 40 * std::sin(i * 0.7);
        p.push_back({int(960 + r * std::cos(a)), int(540 + r * std::sin(a))});
    }
    return p;
}

void fill_region(packed_dib* d, const rgn_region* r) {
    dib_composite(d, nullptr, r, 0, 0, 0, 0, nullptr, 0, 0, rgb(20, 60, 200), 0.8f, W, H);
}

void Dib_Ellipse(benchmark::State& state) {
    packed_dib* d = dib_create(W, H, true, 0xFFFFFF);
    for (auto _ : state) {
        rgn_region* r = rgn_ellipse(960, 540, 200, 130);
        fill_region(d, r);
        rgn_free(r);
        benchmark::DoNotOptimize(dib_bits(d));
    }
    dib_free(d);
}
BENCHMARK(Dib_Ellipse);

void Dib_Polygon200(benchmark::State& state) {
    packed_dib* d = dib_create(W, H, true, 0xFFFFFF);
    const auto p = star();
    for (auto _ : state) {
        rgn_region* r = rgn_from_polygon(p.data(), int(p.size()));
        fill_region(d, r);
        rgn_free(r);
        benchmark::DoNotOptimize(dib_bits(d));
    }
    dib_free(d);
}
BENCHMARK(Dib_Polygon200);

struct Canvas {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    cairo_t* cr = cairo_create(s);
    Canvas() {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgba(cr, 200 / 255.0, 60 / 255.0, 20 / 255.0, 0.8);
    }
    ~Canvas() {
        cairo_destroy(cr);
        cairo_surface_destroy(s);
    }
};

void Cairo_Ellipse(benchmark::State& state) {
    Canvas c;
    for (auto _ : state) {
        cairo_save(c.cr);
        cairo_translate(c.cr, 960.5, 540.5);
        cairo_scale(c.cr, 200, 130);
        cairo_arc(c.cr, 0, 0, 1, 0, 6.283185307);
        cairo_restore(c.cr);
        cairo_fill(c.cr);
        cairo_surface_flush(c.s);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(c.s));
    }
}
BENCHMARK(Cairo_Ellipse);

void Cairo_Polygon200(benchmark::State& state) {
    Canvas c;
    const auto p = star();
    cairo_set_fill_rule(c.cr, CAIRO_FILL_RULE_EVEN_ODD);
    for (auto _ : state) {
        cairo_move_to(c.cr, p[0].x + 0.5, p[0].y + 0.5);
        for (const dib_point& q : p) cairo_line_to(c.cr, q.x + 0.5, q.y + 0.5);
        cairo_close_path(c.cr);
        cairo_fill(c.cr);
        cairo_surface_flush(c.s);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(c.s));
    }
}
BENCHMARK(Cairo_Polygon200);

}  // namespace
