#include "raster/region/cell_word.h"

#include <algorithm>
#include <cmath>

namespace raster {

namespace {

// trunc(v) limited to 0..255. A term a hair below -1 (float error at d = -1 or k = -1) truncates to 0;
// storing it as 255 would decode as +0.99 and paint the anti-aliasing on the wrong side. NaN gives 0.
std::uint32_t stored_byte(float v) {
    if (!(v >= 1.0f)) return 0;
    if (v >= 255.0f) return 255;
    return std::uint32_t(v);
}

std::uint32_t step_nibble(int s) {
    return std::uint32_t(std::clamp(s, -1, 1) + 1);
}

float decode_signed(std::uint32_t b) {
    return std::clamp(float(b) / 128.0f - 1.0f, -1.0f, 1.0f);
}

}  // namespace

rgn_cell_word rgn_pack_cell(const rgn_cell& c) {
    const std::uint32_t type = std::uint32_t(c.type) & 0x0F;
    rgn_cell_word w = (type | 0x20) << 24;
    switch (c.type) {
        case RGN_CELL_NORMAL:
            w |= stored_byte((c.fy + 1.0f) * 128.0f) << 8;
            w |= stored_byte((c.fx + 1.0f) * 128.0f);
            break;
        case RGN_CELL_ALPHA:
            w |= stored_byte(c.value * 255.0f);
            break;
        case RGN_CELL_STEP_X:
        case RGN_CELL_STEP_Y:
            w |= step_nibble(c.x_step) << 20;
            w |= step_nibble(c.y_step) << 16;
            w |= stored_byte((c.k + 1.0f) * 128.0f) << 8;
            w |= stored_byte((c.value + 1.0f) * 128.0f);
            break;
        default:
            break;
    }
    return w;
}

rgn_cell rgn_unpack_cell(rgn_cell_word w) {
    rgn_cell c;
    c.type = rgn_word_type(w);
    const std::uint32_t lo = w & 0xFF, hi = (w >> 8) & 0xFF;
    switch (c.type) {
        case RGN_CELL_NORMAL:
            c.fx = decode_signed(lo);
            c.fy = decode_signed(hi);
            break;
        case RGN_CELL_ALPHA:
            c.value = std::clamp(float(lo) / 255.0f, 0.0f, 1.0f);
            break;
        default:
            c.x_step = int((w >> 20) & 0x0F) - 1;
            c.y_step = int((w >> 16) & 0x0F) - 1;
            c.k = decode_signed(hi);
            c.value = decode_signed(lo);
            break;
    }
    return c;
}

rgn_cell_word rgn_alpha_word(float coverage) {
    rgn_cell c;
    c.type = RGN_CELL_ALPHA;
    c.value = coverage > 0.0f ? std::min(coverage, 1.0f) : 0.0f;
    return rgn_pack_cell(c);
}

}  // namespace raster
