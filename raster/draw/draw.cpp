#include "raster/draw/draw.h"

#include <cmath>

#include "raster/draw/geometry.h"

namespace raster {

namespace {

int trace_segment(dib_zorb_trace* trace, int x0, int y0, int x1, int y1, Dotted dotted) {
    if (x0 == x1 || y0 == y1) return dib_line_axis_trace(trace, x0, x1, y0, y1, dotted);
    return dib_line_aa_trace(trace, x0, y0, x1, y1, dotted);
}

// A trace with the initial room the drawing functions give it.
dib_zorb_trace new_trace() {
    dib_zorb_trace t;
    t.reserve(dib_zorb_trace::GROWTH_STEP);
    return t;
}

}  // namespace

dib_point circle_point(int cx, int cy, int r, int degrees) {
    const float a = float(degrees) * GEO_PI / 180.0f;
    return {cx + geo_round(float(r) * std::cos(a)), cy - geo_round(float(r) * std::sin(a))};
}

int dib_draw_line(packed_dib* dib, int x0, int y0, int x1, int y1, COLORREF colour, float opacity,
                  bool invert, Dotted dotted) {
    if (dib_width(dib) <= 0) return 0;
    dib_zorb_trace trace = new_trace();
    trace_segment(&trace, x0, y0, x1, y1, dotted);
    return dib_plot_trace(&trace, dib, colour, opacity, invert);
}

int dib_draw_polygon(packed_dib* dib, const dib_point* points, int n, COLORREF colour, float opacity,
                     bool invert) {
    if (n < 2 || points == nullptr || dib_width(dib) <= 0) return 0;
    dib_zorb_trace trace = new_trace();
    dib_zorb_trace segment = new_trace();
    auto add = [&](const dib_point& a, const dib_point& b, bool first) {
        segment.release();
        segment.reserve(dib_zorb_trace::GROWTH_STEP);
        trace_segment(&segment, a.x, a.y, b.x, b.y, Dotted::No);
        if (!first && segment.count() < 2) return;
        for (int i = first ? 0 : 1; i < segment.count(); ++i)
            trace.push(segment[i].x, segment[i].y, segment[i].coverage);
    };
    for (int i = 0; i + 1 < n; ++i) add(points[i], points[i + 1], i == 0);
    const dib_point& first = points[0];
    const dib_point& last = points[n - 1];
    if (first.x != last.x || first.y != last.y) add(last, first, false);
    return dib_plot_trace(&trace, dib, colour, opacity, invert);
}

int dib_draw_rect(packed_dib* dib, int left, int top, int right, int bottom, COLORREF colour, float opacity,
                  bool invert) {
    if (dib_width(dib) <= 0) return 0;
    dib_draw_line(dib, left, top, right - 1, top, colour, opacity, invert);
    dib_draw_line(dib, right - 1, top, right - 1, bottom - 1, colour, opacity, invert);
    dib_draw_line(dib, right - 1, bottom - 1, left, bottom - 1, colour, opacity, invert);
    dib_draw_line(dib, left, bottom - 1, left, top, colour, opacity, invert);
    return 1;
}

int dib_draw_pie(packed_dib* dib, int cx, int cy, int radius, int start, int sweep, COLORREF colour,
                 float opacity, bool invert) {
    if (dib_width(dib) <= 0) return 0;
    dib_zorb_trace trace = new_trace();
    if (radius <= 0) {
        trace.push(cx, cy, 1.0f);
        return dib_plot_trace(&trace, dib, colour, opacity, invert);
    }
    const dib_point a = circle_point(cx, cy, radius, start);
    const dib_point b = circle_point(cx, cy, radius, start + sweep - 1);
    trace_segment(&trace, cx, cy, a.x, a.y, Dotted::No);
    dib_arc_trace(cx, cy, radius, start, sweep, &trace);
    trace_segment(&trace, b.x, b.y, cx, cy, Dotted::No);
    return dib_plot_trace(&trace, dib, colour, opacity, invert);
}

int dib_draw_bezier(packed_dib* dib, const dib_point* points, int n, BezierLayout layout, COLORREF colour,
                    float opacity, bool invert) {
    const std::unique_ptr<dib_zorb_ipoint> flat = dib_polybezier_points(n, points, layout);
    if (flat == nullptr || dib_width(dib) <= 0) return 0;
    return dib_draw_polygon(dib, flat->items(), flat->count(), colour, opacity, invert);
}

}  // namespace raster
