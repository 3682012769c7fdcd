#include "raster/draw/geometry.h"

#include <cmath>
#include <cstdlib>

namespace raster {

float geo_vector_angle(float dx, float dy) {
    if (dx == 0.0f) {
        if (dy == 0.0f) return 0.0f;
        return dy < 0.0f ? 4.712389f : 1.5707963f;
    }
    if (dx > 0.0f) {
        if (dy == 0.0f) return 0.0f;
        const float a = std::atan(dy / dx);
        return dy < 0.0f ? a + 6.283185f : a;
    }
    if (dy > 0.0f) return std::atan(-dx / dy) + 1.5707963f;
    if (dy < 0.0f) return std::atan(dy / dx) + GEO_PI;
    return GEO_PI;
}

int geo_deg_norm(int degrees) {
    const int m = degrees % 360;
    return m < 0 ? m + 360 : m;
}

int geo_float_near(float a, float b, float tolerance) {
    return std::fabs(a - b) <= std::fabs(tolerance) ? 1 : 0;
}

int geo_round(float v) {
    // Beyond the int range the value is held at the limit, which no canvas reaches.
    if (!(std::fabs(v) < 2.0e9f)) return std::isnan(v) ? 0 : (v > 0 ? 2000000000 : -2000000000);
    return v > 0.0f ? int(v + 0.5f) : int(v - 0.5f);
}

int dib_color_near(COLORREF a, COLORREF b, int t) {
    const int k = t < 64 ? 1 : (t < 192 ? 2 : 3);
    const int d = std::abs(int(red_of(a)) - red_of(b)) + std::abs(int(green_of(a)) - green_of(b)) +
                  std::abs(int(blue_of(a)) - blue_of(b));
    return d <= t * k ? 1 : 0;
}

}  // namespace raster
