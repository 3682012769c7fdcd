#pragma once
// The inner row of the mask compositors: each byte of a 24-bit row moves towards the source (or a
// colour) by a per-pixel weight w: w = 0 leaves the pixel, w = 255 copies, otherwise the byte becomes
// d + trunc((s - d) w / 256). A vector path is picked at run time; it gives the scalar path's bytes.

#include <cstdint>

namespace raster {

// The mask rows have no AVX2 form of their own: given avx2 they take the SSSE3 one.
enum class mix_path { scalar, ssse3, avx2 };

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

// One colour laid at one opacity over any byte, as three tables of the mixed byte per old byte, and
// where it reproduces every entry exactly, their fixed-point form (v x mul + add) >> 16 per channel
// (B, G, R), which the vector path computes instead of looking bytes up one by one.
struct colour_mix {
    std::uint8_t table[3][256];
    bool linear = false;
    std::uint32_t mul[3] = {}, add[3] = {};
};

// Finds the fixed-point form of the tables once they are filled. `slope` is what the tables are
// expected to follow (1 - the mixing opacity); only slopes next to it are tried.
void colour_mix_fit(colour_mix& mix, double slope);

// Every pixel j < n of the 24-bit row `dst` whose cell word is non-zero is mixed by the tables.
void colour_mix_row(const colour_mix& mix, std::uint8_t* dst, const std::uint32_t* cells, int n,
                    mix_path path);
inline void colour_mix_row(const colour_mix& mix, std::uint8_t* dst, const std::uint32_t* cells, int n) {
    static const mix_path best = mix_best_path();
    colour_mix_row(mix, dst, cells, n, best);
}

}  // namespace raster
