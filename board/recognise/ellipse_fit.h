#pragma once
// Direct least-squares ellipse fit (Fitzgibbon, Pilu and Fisher, "Direct least square fitting of
// ellipses", 1999): the conic A x^2 + B x y + C y^2 + D x + E y + F = 0 under 4AC - B^2 = 1, solved as a
// generalised eigenproblem in single precision with a small Jacobi solver.

#include <cstdint>
#include <span>

#include "board/recognise/vq_point.h"

namespace board {

// The fitted ellipse in whole client pixels and degrees.
struct ellipse_fit_result {
    std::int32_t centre_x = 0;
    std::int32_t centre_y = 0;
    std::int32_t radius_x = 0;  // along the axis whose direction gives the angle
    std::int32_t radius_y = 0;
    std::int32_t angle = 0;  // degrees 0..359 of the radius-x axis, y taken as given (downwards)
};

// out (n x n) = A^T A for the row-major m x n matrix A. Sums run in extended precision. Returns false
// (out unchanged) when the column buffer cannot be had.
bool ellipse_gram(const float* a, float* out, int n, int m);

// Eigen-decomposition of the symmetric n x n matrix a (destroyed). Eigenvectors are the rows of
// vectors, sorted with their values by decreasing absolute value. The sweeps are capped, so a matrix with
// NaN in it ends in bounded time (its values then stay non-finite, for the caller to refuse).
void ellipse_jacobi(float* a, float* vectors, float* values, int n, float tolerance);

void ellipse_sqrt6(float* out, const float* in);
void ellipse_rsqrt6(float* out, const float* in);

// out (6 x n) = P (6 x 6) x V (6 x n).
void ellipse_mul6(const float* p, int n, const float* v, float* out);

// Fits an ellipse to the points; false for fewer than 6 points or a stroke that is not elliptical
// (degenerate or numerically unusable). out is written only on success.
[[nodiscard]] bool ellipse_fit(std::span<const vq_point> points, ellipse_fit_result& out);

}  // namespace board
