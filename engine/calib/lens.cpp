#include "engine/calib/lens.h"

#include <cmath>

namespace engine {

double radial_factor(const LensCoefficients& c, double r) {
    if (!(r > 0) || !std::isfinite(r)) return 1.0;
    // Horner over r^(k-1): g = c0 / r + c1 + c2 r + ... + c9 r^8.
    double poly = 0;
    for (int k = 9; k >= 1; --k) poly = poly * r + c[k];
    const double g = c[0] / r + poly;
    if (!std::isfinite(g) || g < 0) return 1.0;
    return g;
}

int RadialCorrect(const LensCoefficients& c, float cx, float cy, float x, float y, float& out_x,
                  float& out_y) {
    const double dx = static_cast<double>(x) - cx;
    const double dy = static_cast<double>(y) - cy;
    const double g = radial_factor(c, std::sqrt(dx * dx + dy * dy));
    const double rx = cx + dx * g, ry = cy + dy * g;
    if (std::isfinite(rx) && std::isfinite(ry) && std::fabs(rx) < 1e9 && std::fabs(ry) < 1e9) {
        out_x = static_cast<float>(rx);
        out_y = static_cast<float>(ry);
    } else {
        out_x = x;
        out_y = y;
    }
    return 1;
}

}  // namespace engine
