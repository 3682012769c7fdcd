#pragma once
// Anti-aliased outlines drawn into 24-bit DIBs at an opacity (0..1); `invert` paints the complement of
// each pixel's current colour instead of the colour.

#include "raster/dib/packed_dib.h"
#include "raster/draw/bezier.h"
#include "raster/draw/trace.h"

namespace raster {

int dib_draw_line(packed_dib* dib, int x0, int y0, int x1, int y1, COLORREF colour, float opacity,
                  bool invert, Dotted dotted = Dotted::No);
// Closed when the ends differ; the joints are plotted once (the first vertex twice).
int dib_draw_polygon(packed_dib* dib, const dib_point* points, int n, COLORREF colour, float opacity,
                     bool invert);
// The inclusive edges of (left, top, right, bottom); the corners are drawn twice.
int dib_draw_rect(packed_dib* dib, int left, int top, int right, int bottom, COLORREF colour, float opacity,
                  bool invert);
// Radius to the start angle, arc, radius back: one trace (degrees, counter-clockwise, y up).
int dib_draw_pie(packed_dib* dib, int cx, int cy, int radius, int start, int sweep, COLORREF colour,
                 float opacity, bool invert);
// The soft rim of an ellipse region (the interior is left alone).
int dib_fill_ellipse(packed_dib* dib, int cx, int cy, int rx, int ry, COLORREF colour, float opacity,
                     bool invert);
// The rim of a rounded-rectangle region.
int dib_fill_round_rect(packed_dib* dib, int cx, int cy, int half_width, int half_height, int radius,
                        COLORREF colour, float opacity, bool invert);
int dib_draw_bezier(packed_dib* dib, const dib_point* points, int n, BezierLayout layout, COLORREF colour,
                    float opacity, bool invert);

// The point at whole-degree angle a on a circle: (cx + round(r cos a), cy - round(r sin a)).
dib_point circle_point(int cx, int cy, int r, int degrees);

}  // namespace raster
