#pragma once
// The edge words of a full circle's rim, shared by the circle edge walk and the ellipse built from it.

#include "raster/draw/trace.h"
#include "raster/region/cell_word.h"

namespace raster {

// The x = 0 rings of the circle walk, stored as alpha byte 50.
constexpr float RGN_RING_COVERAGE = 0.19999999f;

// put(ox, oy, word) for every rim sample of a circle of radius r > 0, as offsets from its centre, in the
// order the samples are written (a later sample at the same offset replaces an earlier one).
template <typename Put>
void rgn_circle_rim(int r, Put&& put) {
    const float g = 1.0f / (2.0f * float(r) * 1.4142f);
    auto plot8 = [&](int px, int py, float c) {
        const rgn_cell_word w = rgn_alpha_word(c);
        circle_mirror8(px, py, [&](int ox, int oy) { put(ox, oy, w); });
    };
    auto plot4 = [&](int px, int py, float c) {
        const rgn_cell_word w = rgn_alpha_word(c);
        circle_mirror4(px, py, [&](int ox, int oy) { put(ox, oy, w); });
    };
    plot8(0, r, 1.0f);
    plot8(0, r + 1, RGN_RING_COVERAGE);
    plot8(0, r - 1, RGN_RING_COVERAGE);
    circle_close(circle_walk(r, g, plot8), plot4, plot8);
}

}  // namespace raster
