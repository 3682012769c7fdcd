#include "raster/draw/trace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "raster/draw/geometry.h"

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
    const int sx = sign(dx), sy = sign(dy);
    const int ax = std::abs(dx), ay = std::abs(dy);
    const float inv = 1.0f / (2.0f * std::sqrt(float(dx) * float(dx) + float(dy) * float(dy)));
    const float kx = 2.0f * float(dx) * inv, ky = 2.0f * float(dy) * inv;
    int x = x0, y = y0, step = 0, v = 0;
    if (2 * ay < 2 * ax) {
        int e = 2 * ay - ax;
        const int inc_e = 2 * ay, inc_ne = 2 * ay - 2 * ax;
        for (;;) {
            float d = float(v) * inv;
            if (sx <= 0) d = -d;
            if (dotted == Dotted::No || step % 2 == 0) {
                trace->push(x, y, trace_coverage(d));
                trace->push(x, y + sy, trace_coverage(kx - d));
                trace->push(x, y - sy, trace_coverage(kx + d));
            }
            ++step;
            if (x == x1) return step;
            x += sx;
            if (e < 0) {
                v = e + ax;
                e += inc_e;
            } else {
                v = e - ax;
                e += inc_ne;
                y += sy;
            }
        }
    }
    int e = 2 * ax - ay;
    const int inc_e = 2 * ax, inc_ne = 2 * ax - 2 * ay;
    for (;;) {
        float d = float(v) * inv;
        if (sy <= 0) d = -d;
        if (dotted == Dotted::No || step % 2 == 0) {
            trace->push(x, y, trace_coverage(d));
            trace->push(x + sx, y, trace_coverage(ky - d));
            trace->push(x - sx, y, trace_coverage(ky + d));
        }
        ++step;
        if (y == y1) return step;
        y += sy;
        if (e < 0) {
            v = e + ay;
            e += inc_e;
        } else {
            v = e - ay;
            e += inc_ne;
            x += sx;
        }
    }
}

int offset_degrees(int ox, int oy) {
    return int(geo_vector_angle(float(ox), float(-oy)) * 180.0f / GEO_PI);
}

void dib_circle_plot8(dib_zorb_trace* trace, int start, int px, int py, int cx, int cy, int sweep,
                      float coverage) {
    const int offsets[8][2] = {{px, py},   {py, px},   {py, -px}, {px, -py},
                               {-px, -py}, {-py, -px}, {-py, px}, {-px, py}};
    for (const auto& o : offsets) {
        if (arc_contains(offset_degrees(o[0], o[1]), start, sweep))
            trace->push(cx + o[0], cy + o[1], coverage);
    }
}

void dib_circle_plot4(dib_zorb_trace* trace, int start, int px, int py, int cx, int cy, int sweep,
                      float coverage) {
    const int offsets[4][2] = {{px, py}, {-px, py}, {px, -py}, {-px, -py}};
    for (const auto& o : offsets) {
        if (arc_contains(offset_degrees(o[0], o[1]), start, sweep))
            trace->push(cx + o[0], cy + o[1], coverage);
    }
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
