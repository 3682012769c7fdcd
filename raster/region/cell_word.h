#pragma once
// The 32-bit word of a region cell. Inside and outside are fixed values; an edge word packs enough
// geometry (an alpha, or one step of an anti-aliased line walk) to paint its pixel and neighbours later
// without the shape at hand.

#include <cstdint>

namespace raster {

using rgn_cell_word = std::uint32_t;

constexpr rgn_cell_word RGN_OUTSIDE = 0;
constexpr rgn_cell_word RGN_INSIDE = 0x10000000;
constexpr rgn_cell_word RGN_EDGE = 0x20000000;
constexpr rgn_cell_word RGN_FULL_ALPHA = 0x210000FF;  // type 1, alpha 255: hard rims

enum rgn_cell_type : int {
    RGN_CELL_NORMAL = 0,  // 2 x 2 split by fractions fx, fy
    RGN_CELL_ALPHA = 1,
    RGN_CELL_STEP_X = 2,  // a line step advancing along x: the pixel and those above and below
    RGN_CELL_STEP_Y = 3,  // advancing along y: the pixel and those left and right
};

// A decoded edge word.
struct rgn_cell {
    int type = 0;
    int x_step = 0;  // -1, 0 or 1
    int y_step = 0;
    float k = 0.0f;
    float fx = 0.0f;
    float fy = 0.0f;
    float value = 0.0f;  // the alpha of type 1, the distance d of types 2 and 3
};

rgn_cell_word rgn_pack_cell(const rgn_cell& cell);
rgn_cell rgn_unpack_cell(rgn_cell_word word);
// The type-1 word of a coverage (limited to 0..1).
rgn_cell_word rgn_alpha_word(float coverage);
inline bool rgn_is_edge(rgn_cell_word w) {
    return (w & RGN_EDGE) != 0;
}
inline int rgn_word_type(rgn_cell_word w) {
    return int((w >> 24) & 0x0F);
}

}  // namespace raster
