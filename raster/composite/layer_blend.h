#pragma once
// Painting single pixels into a layer that carries its own 8-bit alpha map: pen strokes lay colour
// "over" partly transparent pixels, the eraser lowers alpha, and every changed pixel is reported so
// that thumbnails and the screen can follow.

#include <cstdint>

#include "raster/dib/packed_dib.h"
#include "raster/region/cell_word.h"
#include "raster/region/region.h"

namespace raster {

struct blend_change_entry {
    std::int32_t x;
    std::int32_t y;
    std::uint8_t rgba[4];  // the pixel after the change: red, green, blue, alpha
};

// One call produces at most four entries; each call starts the count at 0.
struct blend_change_list {
    std::int32_t count = 0;
    blend_change_entry entries[4];
};

// The over mix into a 24-bit pixel, with its alpha byte when there is one; change (4 bytes) gets
// the result.
void blend_color_alpha(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t* change,
                       std::uint8_t* pixel, std::uint8_t* alpha, float opacity);
// The same over mix for count adjacent pixels of one row (3 bytes each, and their alpha bytes when alpha
// is not null), pixel i at opacity[i]; byte for byte what blend_color_alpha gives pixel by pixel.
void blend_color_alpha_run(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t* pixels,
                           std::uint8_t* alpha, const float* opacity, int count);
// Pixels gathered into lanes, each mixed by its own opacities in turn: lane i of the planes (alpha only
// when with_alpha) is a pixel, opacity[t * BLEND_LANES + i] its mix at step t, 0 leaving it as it is.
// Byte for byte what blend_color_alpha gives each pixel with its opacities in order. after, when not
// null, gets the lanes after every step t: blue, green, red and alpha (255 without alpha) planes of
// BLEND_LANES bytes from after + 4 t BLEND_LANES. The planes are read and written in blocks of 16 lanes.
constexpr int BLEND_LANES = 64;
struct blend_lane_set {
    std::uint8_t blue[BLEND_LANES], green[BLEND_LANES], red[BLEND_LANES], alpha[BLEND_LANES];
};
void blend_color_alpha_lanes(std::uint8_t red, std::uint8_t green, std::uint8_t blue, blend_lane_set& set,
                             bool with_alpha, int lanes, const float* opacity, int steps,
                             std::uint8_t* after);
int blend_pixel_at(std::uint8_t* change, packed_dib* layer, packed_dib* alpha, int x, int y, std::uint8_t red,
                   std::uint8_t green, std::uint8_t blue, float opacity);
void blend_set_pixel_alpha(std::uint8_t* pixel, std::uint8_t* change, std::uint8_t red, std::uint8_t green,
                           std::uint8_t blue, std::uint8_t* alpha, float opacity);
void blend_erase_alpha(std::uint8_t* alpha, std::uint8_t* change, std::uint8_t* pixel, float opacity);
// blend_erase_alpha for count adjacent pixels of one row, pixel i at opacity[i].
void blend_erase_alpha_run(std::uint8_t* alpha, std::uint8_t* pixels, const float* opacity, int count);
// Which run paths this machine takes: 0 for the plain loops, 1 for the 8-wide vector ones, 2 for the
// 16-wide colour run. Tests limit the paths to compare each with the plain loops; the level then taken
// is returned.
int blend_runs_vectorised();
// The path blend_color_alpha_run takes, for callers that mix many runs in a row; it takes no null
// pointers and no empty runs.
using blend_color_run_fn = void (*)(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                    std::uint8_t* pixels, std::uint8_t* alpha, const float* opacity,
                                    int count);
blend_color_run_fn blend_color_alpha_run_path();
int blend_limit_run_paths(int most);
// One region cell word painted at (x, y) through blend_pixel_at; 0 for a word of 0.
int blend_stamp(int x, int y, rgn_cell_word word, blend_change_list* changes, packed_dib* layer,
                packed_dib* alpha, std::uint8_t red, std::uint8_t green, std::uint8_t blue, float opacity);
// The same with the clipping rules of rgn_plot_cell_clipped; an edge word without a region gives 0.
int blend_stamp_rgn(int x, int y, rgn_cell_word word, packed_dib* layer, packed_dib* alpha, std::uint8_t red,
                    std::uint8_t green, std::uint8_t blue, float opacity, const rgn_region* region,
                    blend_change_list* changes);

}  // namespace raster
