#include "raster/draw/trace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "raster/draw/geometry.h"
#include "raster/draw/line_walk.h"

namespace raster {

namespace {

int sign(int v) {
    return (v > 0) - (v < 0);
}

}  // namespace

float trace_coverage(float d) {
    const float a = std::fabs(d);
    return a <= 1.4142137f ? 1.0f - a * 0.70711f : 0.0f;
}

int dib_line_axis_trace(dib_zorb_trace* trace, int x0, int x1, int y0, int y1, Dotted dotted) {
    if (trace == nullptr) return 0;
    int step = 0;
    auto emit = [&](int x, int y) {
        if (dotted == Dotted::No || step % 2 == 0) trace->push(x, y, 1.0f);
        ++step;
    };
    if (y0 == y1) {
        const int sx = x1 >= x0 ? 1 : -1;
        for (int x = x0;; x += sx) {
            emit(x, y1);
            if (x == x1) break;
        }
    }
    if (x0 == x1) {
        const int sy = y1 >= y0 ? 1 : -1;
        for (int y = y0;; y += sy) {
            emit(x1, y);
            if (y == y1) break;
        }
    }
    return step;
}

int dib_line_aa_trace(dib_zorb_trace* trace, int x0, int y0, int x1, int y1, Dotted dotted) {
    if (trace == nullptr) return 0;
    const int dx = x1 - x0, dy = y1 - y0;
    if (dx == 0 && dy == 0) {
        // No direction to measure a distance from: the point itself at full coverage.
        trace->push(x0, y0, 1.0f);
        return 1;
    }
    const bool x_major = line_walk_x_major(dx, dy);
    const float inv = 1.0f / (2.0f * std::sqrt(float(dx) * float(dx) + float(dy) * float(dy)));
    const float k = 2.0f * float(x_major ? dx : dy) * inv;
    // Besides each pixel, its two neighbours across the major axis.
    const bool flip = (x_major ? sign(dx) : sign(dy)) <= 0;
    const int nx = x_major ? 0 : sign(dx), ny = x_major ? sign(dy) : 0;
    int step = 0;
    line_walk(x0, y0, x1, y1, [&](int x, int y, int v) {
        float d = float(v) * inv;
        if (flip) d = -d;
        if (dotted == Dotted::No || step % 2 == 0) {
            trace->push(x, y, trace_coverage(d));
            trace->push(x + nx, y + ny, trace_coverage(k - d));
            trace->push(x - nx, y - ny, trace_coverage(k + d));
        }
        ++step;
    });
    return step;
}

int offset_degrees(int ox, int oy) {
    return int(geo_vector_angle(float(ox), float(-oy)) * 180.0f / GEO_PI);
}

void dib_circle_plot8(dib_zorb_trace* trace, int start, int px, int py, int cx, int cy, int sweep,
                      float coverage) {
    circle_mirror8(px, py, [&](int ox, int oy) {
        if (arc_contains(offset_degrees(ox, oy), start, sweep)) trace->push(cx + ox, cy + oy, coverage);
    });
}

void dib_circle_plot4(dib_zorb_trace* trace, int start, int px, int py, int cx, int cy, int sweep,
                      float coverage) {
    circle_mirror4(px, py, [&](int ox, int oy) {
        if (arc_contains(offset_degrees(ox, oy), start, sweep)) trace->push(cx + ox, cy + oy, coverage);
    });
}

int dib_arc_trace(int cx, int cy, int radius, int start, int sweep, dib_zorb_trace* trace) {
    if (trace == nullptr || sweep == 0) return 0;
    if (radius <= 0) {
        // A radius scaled down to nothing: the centre pixel, not a division by zero.
        trace->push(cx, cy, 1.0f);
        return 1;
    }
    const int r = radius;
    const float g = 1.0f / (2.0f * float(r) * 1.4142f);
    start = geo_deg_norm(start);
    if (sweep > 359) {
        sweep = 360;
        start = 0;
    }
    auto plot8 = [&](int px, int py, float c) { dib_circle_plot8(trace, start, px, py, cx, cy, sweep, c); };
    auto plot4 = [&](int px, int py, float c) { dib_circle_plot4(trace, start, px, py, cx, cy, sweep, c); };
    plot8(0, r, 1.0f);
    plot8(0, r + 1, 0.2f);
    plot8(0, r - 1, 0.2f);
    circle_close(circle_walk(r, g, plot8), plot4, plot8);
    return 1;
}

int dib_plot_trace(const dib_zorb_trace* trace, packed_dib* dib, COLORREF colour, float opacity,
                   bool invert) {
    if (trace == nullptr || dib_width(dib) <= 0) return 0;
    if (dib->biBitCount != 24) return 1;  // dib_set_pixel would refuse every sample
    // dib_set_pixel per sample, with the DIB's geometry worked out once.
    const int w = dib->biWidth, h = dib->biHeight;
    const std::size_t stride = std::size_t(dib_stride(dib));
    std::uint8_t* bottom_row = dib_bits(dib);
    const std::uint8_t c[3] = {blue_of(colour), green_of(colour), red_of(colour)};
    for (const trace_sample& s : *trace) {
        if (s.x < 0 || s.y < 0 || s.x >= w || s.y >= h) continue;
        std::uint8_t* p = bottom_row + stride * std::size_t(h - 1 - s.y) + 3 * std::size_t(s.x);
        const float a = opacity * s.coverage;
        if (invert) {
            const COLORREF inverted = ~((COLORREF(p[0]) << 16) | (COLORREF(p[1]) << 8) | p[2]) & 0xFFFFFF;
            dib_blend_pixel(p, inverted, a);
            continue;
        }
        if (std::fabs(a - 1.0f) <= 0.01f) {
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            continue;
        }
        const double m = a > 0.0f ? double(std::min(a, 1.0f)) : 0.0;
        for (int i = 0; i < 3; ++i)
            p[i] =
                std::uint8_t(int(double(p[i]) + m * (double(c[i]) - double(p[i]))));  // in 0..255: truncates
    }
    return 1;
}

}  // namespace raster
