#include "board/brush/brush_kinds.h"

#include <cstring>

namespace board {
namespace {

using M = brush_tip_mode;
using T = brush_tone;
using P = brush_paint;

// Columns: tip mode, side factor, spacing (per side, lo, hi), min flow, flow factor, radius factor,
// falloff scale, intensity, tone (kind, A, B, scale), paint, paper, minimum coverage. A "min(k / side,
// hi)" spacing is the clamp with lo 0.
constexpr brush_kind_params KINDS[BRUSH_KIND_COUNT] = {
    {M::SubPixel, 1, 1.0, 0.0, 0.1, 0.0, 1.0, 0.9, 1.2, 1.0, T::Threshold, 0, 1, 255, P::Blend, true, 0},
    {M::SubPixel, 1, 1.0, 0.0, 0.1, 0.1, 1.0, 0.8, 1.2, 1.0, T::Comb, 0, 1, 255, P::Blend, true, 0},
    {M::Single, 4, 2.0, 0.15, 0.4, 0.2, 1.0, 1.0, 1.0, 0.5, T::None, 0, 1, 255, P::Blend, true, 0},
    {M::SubPixel, 4, 2.5, 0.2, 0.4, 0.2, 1.0, 0.5, 1.0, 1.0, T::Stripes, 0, 1, 255, P::Blend, true, 0},
    {M::Ladder, 1, 1.0, 0.0, 0.1, 0.1, 1.0, 1.0, 1.0, 1.0, T::None, 0, 1, 255, P::SingleCoat, true, 160},
    {M::Ladder, 2, 2.0, 0.0, 0.1, 0.1, 1.0, 1.0, 1.0, 1.0, T::None, 0, 1, 255, P::Blend, true, 0},
    {M::SubPixel, 1, 2.5, 0.1, 0.25, 0.5, 5.0, 1.0, 1.2, 0.25, T::Curve, 0.8, 5.0, 64, P::Multiply, true, 0},
    {M::SubPixel, 1, 2.5, 0.2, 0.4, 0.0, 1.0, 1.0, 1.0, 1.0, T::Curve, 0.5, 3.0, 255, P::Blend, true, 0},
    {M::SubPixel, 1, 2.5, 0.2, 0.5, 0.1, 1.0, 1.0, 1.2, 1.0, T::Stripes, 0, 1, 255, P::Blend, true, 0},
    {M::Single, 2, 2.5, 0.1, 0.25, 0.1, 1.0, 1.0, 1.0, 1.0, T::None, 0, 1, 255, P::Shaded, true, 0},
    {M::Ladder, 2, 1.0, 0.0, 0.1, 0.1, 1.0, 1.0, 1.0, 1.0, T::None, 0, 1, 255, P::Blend, true, 0},
    {M::Single, 1, 2.5, 0.1, 0.25, 0.3, 1.0, 1.0, 1.0, 1.0, T::None, 0, 1, 255, P::Blend, false, 0},
    {M::SubPixel, 1, 2.5, 0.1, 0.25, 0.5, 1.0, 1.0, 1.0, 1.0, T::Curve, 0.99, 7.0, 255, P::Blend, false, 0},
};

constexpr const char* CODES[BRUSH_KIND_COUNT] = {"fl", "pe", "g0", "g1", "wa", "br", "ma",
                                                 "cr", "ch", "to", "ca", "hr", "sr"};

}  // namespace

const brush_kind_params* brush_kind_info(int kind) {
    return kind >= 1 && kind <= BRUSH_KIND_COUNT ? &KINDS[kind - 1] : nullptr;
}

const char* brush_kind_code(int kind) {
    return kind >= 1 && kind <= BRUSH_KIND_COUNT ? CODES[kind - 1] : "";
}

void brush_kind_folder(char* out, int kind) {
    if (!out) return;
    std::strcpy(out, brush_kind_code(kind));
}

}  // namespace board
