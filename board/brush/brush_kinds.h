#pragma once
// The thirteen brush kinds: the fixed per-kind parameters that a brush build starts from. Kind numbers
// are the ones the tool tables and documents use (1..13); everything else is refused.

#include <cstdint>

namespace board {

constexpr int BRUSH_KIND_COUNT = 13;

enum class brush_tip_mode : std::uint16_t { SubPixel = 0, Single = 1, Ladder = 2 };
enum class brush_tone : std::uint8_t { None, Threshold, Comb, Stripes, Curve };
enum class brush_paint : std::uint8_t { Blend, Multiply, Erase, Shaded, SingleCoat };

struct brush_kind_params {
    brush_tip_mode tip_mode;
    int side_factor;  // tip side = factor x brush size
    // spacing = clamp(spacing_per_side / side, lo, hi), a fraction of side - 1
    double spacing_per_side, spacing_lo, spacing_hi;
    double min_flow, flow_factor;
    double radius_factor, falloff_scale, intensity;
    brush_tone tone;
    double tone_a, tone_b, tone_scale;
    brush_paint paint;
    bool paper;  // false: strokes ignore the paper texture
    std::uint8_t min_coverage;
};

// Null for a kind outside 1..13.
const brush_kind_params* brush_kind_info(int kind);
// The two-letter data folder code, or "" for kinds outside 1..13.
const char* brush_kind_code(int kind);
// Writes the code into out (at least 3 bytes); an empty string for unknown kinds.
void brush_kind_folder(char* out, int kind);

}  // namespace board
