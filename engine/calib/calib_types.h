#pragma once
// Plain geometry records shared by the calibration, send-area and output code.

#include <array>
#include <cstdint>

namespace engine {

// A device or screen position in floating point (device units or screen pixels).
struct CalibPoint {
    float x = 0;
    float y = 0;
};

// A position in whole units: a target on the screen, a calibration point kept in device memory.
struct PixelPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// Inclusive rectangle in screen pixels, as the system's RECT is used here (right and bottom are coordinates,
// not sizes).
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// "No mapping" as the mapper reports it, in floats and in integers.
inline constexpr float NO_MAPPING_F = 65535.0f;
inline constexpr int NO_MAPPING = 0xFFFF;

// Ten radial lens coefficients c0..c9 (c[k] multiplies r^(k-1)).
using LensCoefficients = std::array<double, 10>;
inline constexpr LensCoefficients IDENTITY_LENS = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0};

// What the calibration needs from the device profile. The caller fills it from the loaded profile; the
// defaults are the profile's own defaults.
struct CalibParams {
    int device_width = 800;
    int device_height = 600;
    float lens_centre_x = 413;
    float lens_centre_y = 59;
    LensCoefficients lens = IDENTITY_LENS;  // coefficient set 1
    int point_count = 9;
    // User-area margin factors left, top, right, bottom (1.0 keeps the area as sampled).
    float area_factor_left = 1.0f;
    float area_factor_top = 1.0f;
    float area_factor_right = 1.0f;
    float area_factor_bottom = 1.0f;
    // Target inset as fractions of the monitor's width and height.
    float target_margin_x = 0.05f;
    float target_margin_y = 0.07f;
};

}  // namespace engine
