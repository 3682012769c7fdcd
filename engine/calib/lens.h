#pragma once
// Radial lens correction: a point moves along its ray from the lens centre by the factor
// g(r) = sum over k of c[k] r^(k-1).

#include "engine/calib/calib_types.h"

namespace engine {

// Always 1. A point at the centre, or a factor that is negative or not finite, leaves the point as it is
// (c[0] / r is infinite at r = 0, and large profile coefficients can overflow).
int RadialCorrect(const LensCoefficients& c, float cx, float cy, float x, float y, float& out_x,
                  float& out_y);

// The lens factor itself, with the same guards (1 where the point stays).
double radial_factor(const LensCoefficients& c, double r);

}  // namespace engine
