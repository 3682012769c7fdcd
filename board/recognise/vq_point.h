#pragma once
// Points of a freehand stroke, in main-window client pixels (y downwards), and the angle helpers that
// the recogniser measures with.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "raster/draw/geometry.h"
#include "wbkit/base/app_containers.h"

namespace board {

// The toolkit's stroke point (two 32-bit ints), so that stroke stores hand their points over as they are.
using vq_point = ::app_zorbpoint;

inline bool vq_same(vq_point a, vq_point b) {
    return a.x == b.x && a.y == b.y;
}

struct vq_pointf {
    float x = 0;
    float y = 0;
};

// The screen size the recogniser flips y with and bounds circles by.
struct vq_screen {
    std::int32_t width = 1920;
    std::int32_t height = 1080;
};

// The recogniser's value of pi, kept so that degree truncation matches on every stroke.
inline constexpr float VQ_PI = 3.1415925f;

// Converts to int, truncating toward zero; NaN gives 0 and values outside int32 saturate, so that
// degenerate strokes never reach an undefined conversion.
inline std::int32_t vq_trunc(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// Whole degrees of the step from a to b on screen: counter-clockwise with y upwards, truncated.
inline std::int32_t vq_direction(double dx_screen, double dy_screen) {
    const float radians =
        raster::geo_vector_angle(static_cast<float>(dx_screen), static_cast<float>(-dy_screen));
    return vq_trunc(radians * 180.0f / VQ_PI);
}

inline std::int32_t vq_direction(vq_point from, vq_point to) {
    return vq_direction(static_cast<double>(to.x) - from.x, static_cast<double>(to.y) - from.y);
}

// Degrees folded into 0..359.
inline std::int32_t vq_normalise(std::int64_t degrees) {
    std::int64_t d = degrees % 360;
    if (d < 0) d += 360;
    return static_cast<std::int32_t>(d);
}

// Angular difference folded to 0..180.
inline std::int32_t vq_angle_difference(std::int32_t a, std::int32_t b) {
    const std::int64_t d = std::llabs(static_cast<std::int64_t>(a) - b) % 360;
    return static_cast<std::int32_t>(d < 360 - d ? d : 360 - d);
}

inline double vq_distance(vq_point a, vq_point b) {
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace board
