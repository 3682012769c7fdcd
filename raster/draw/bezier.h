#pragma once
// Cubic Bezier curves flattened into integer point lists.

#include <memory>

#include "raster/draw/point_list.h"

namespace raster {

enum class BezierLayout { Shared, Separate };  // control points shared by neighbours, or groups of 4

// P0, nine curve points (t = 0.1 .. 0.9 in single-precision steps), extra points on long chords, P3.
[[nodiscard]] std::unique_ptr<dib_zorb_ipoint> dib_bezier_points(const dib_point p[4]);
// A chain of cubics; null when the count does not fit the layout (3n + 1 shared, 4n separate).
[[nodiscard]] std::unique_ptr<dib_zorb_ipoint> dib_polybezier_points(int count, const dib_point* points,
                                                                     BezierLayout layout);

}  // namespace raster
