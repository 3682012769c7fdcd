#pragma once
// Small geometry and colour helpers shared by the rasterisers, regions, compositing and the tools.
// Angles follow the whiteboard's single-precision constants.

#include "raster/dib/packed_dib.h"

namespace raster {

constexpr float GEO_PI = 3.1415925f;

// Angle of (dx, dy) in radians, 0 <= a < 2 pi, counter-clockwise from +x with y taken as given.
float geo_vector_angle(float dx, float dy);
// Whole degrees into 0..359.
int geo_deg_norm(int degrees);
int geo_float_near(float a, float b, float tolerance);
// Nearest integer, halves away from zero.
int geo_round(float v);
// 1 when the channel differences of two colours sum to at most t x k (k = 1, 2, 3 for t below 64,
// below 192, above).
int dib_color_near(COLORREF a, COLORREF b, int t);

}  // namespace raster
