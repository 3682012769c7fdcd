#pragma once
// Outline traces: lists of (x, y, coverage) pixel samples for lines, circles and arcs, plotted later at
// the caller's opacity times each sample's coverage.

#include "raster/dib/packed_dib.h"
#include "raster/draw/point_list.h"

namespace raster {

// Line coverage by distance from the ideal line: 1 - |d| x 0.70711 within 1.4142137, else 0.
float trace_coverage(float d);

enum class Dotted { No, Yes };  // dotted keeps only even-numbered steps

// Horizontal or vertical line, both ends included. A single point yields its pixel twice (once for
// each axis) unless dotted. Returns the number of steps.
int dib_line_axis_trace(dib_zorb_trace* trace, int x0, int x1, int y0, int y1, Dotted dotted);
// The general anti-aliased line: a midpoint walk emitting three samples per step. Returns the steps.
int dib_line_aa_trace(dib_zorb_trace* trace, int x0, int y0, int x1, int y1, Dotted dotted);
// Circle or arc (degrees, counter-clockwise, y up); 0 for a null trace or a sweep of 0.
int dib_arc_trace(int cx, int cy, int radius, int start, int sweep, dib_zorb_trace* trace);
void dib_circle_plot8(dib_zorb_trace* trace, int start, int px, int py, int cx, int cy, int sweep,
                      float coverage);
void dib_circle_plot4(dib_zorb_trace* trace, int start, int px, int py, int cx, int cy, int sweep,
                      float coverage);
// True when whole-degree angle a lies in [start, start + sweep), directly or one turn on.
inline bool arc_contains(int a, int start, int sweep) {
    return (a >= start && a < start + sweep) || (a + 360 >= start && a + 360 < start + sweep);
}
// Angle of the offset (ox, -oy) in whole degrees, truncated.
int offset_degrees(int ox, int oy);

int dib_plot_trace(const dib_zorb_trace* trace, packed_dib* dib, COLORREF colour, float opacity, bool invert);

// Steps of the circle walk shared with the region edge walks: the ring samples at x = 0, the
// midpoint walk (radius 4 and up) and the values of the closing step near the diagonal.
struct CircleClosing {
    int x1, y1;  // x' and y'
    float dn, up, side, mid;
};
template <typename Plot8>
CircleClosing circle_walk(int r, float g, Plot8&& plot8);

}  // namespace raster

#include "raster/draw/circle_walk.inl"
