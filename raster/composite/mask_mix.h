#pragma once
// The inner row of the mask compositors: each byte of a 24-bit row moves towards the source (or a
// colour) by a per-pixel weight w: w = 0 leaves the pixel, w = 255 copies, otherwise the byte becomes
// d + trunc((s - d) w / 256). A vector path is picked at run time; it gives the scalar path's bytes.

#include <cstdint>

namespace raster {

enum class mix_path { scalar, ssse3 };

bool mix_path_available(mix_path path);
mix_path mix_best_path();

// The weight of a mask value m: trunc(opacity x m) in single precision, limited to 0..255 (at opacity
// 1 the mask value itself).
inline std::uint8_t mix_weight(float opacity, std::uint8_t m) {
    const float w = opacity * float(m);
    return std::uint8_t(w > 255.0f ? 255.0f : (w > 0.0f ? w : 0.0f));
}

// n pixels of `dst` mixed with `src` (null: `colour`, three bytes B, G, R); pixel j at the weight of
// mask[j], or of 255 without a mask. The opacity must not be NaN.
void mask_mix_row(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* mask, float opacity,
                  const std::uint8_t colour[3], int n, mix_path path);
inline void mask_mix_row(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* mask, float opacity,
                         const std::uint8_t colour[3], int n) {
    static const mix_path best = mix_best_path();
    mask_mix_row(dst, src, mask, opacity, colour, n, best);
}

}  // namespace raster
