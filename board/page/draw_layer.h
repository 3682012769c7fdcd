#pragma once
// The ink of a page: a 24-bit colour DIB, for kind 1 an 8-bit alpha DIB, an 80 x 60 thumbnail and the
// bounding box of everything painted. The pixel operations here are the only way strokes change ink.

#include <cstdint>
#include <memory>

#include "raster/dib/packed_dib.h"
#include "raster/region/region.h"

namespace board {

constexpr int THUMBNAIL_WIDTH = 80;
constexpr int THUMBNAIL_HEIGHT = 60;

enum class layer_kind : std::uint16_t { Opaque = 0, Alpha = 1 };

class draw_layer {
public:
    draw_layer() = default;
    ~draw_layer();
    draw_layer(const draw_layer&) = delete;
    draw_layer& operator=(const draw_layer&) = delete;

    layer_kind kind = layer_kind::Alpha;
    int width = 0, height = 0;
    int thumb_width = 0, thumb_height = 0;
    float step_x = 1, step_y = 1;
    raster::packed_dib* colour = nullptr;  // owned, 24-bit
    raster::packed_dib* alpha = nullptr;   // owned, 8-bit grey; kind 1 only
    raster::packed_dib* thumb = nullptr;   // owned, 24-bit thumb_width x thumb_height
    raster::RECT painted{};

    // Row addresses cached by draw_layer_bind after every (re)allocation.
    std::uint8_t* colour_bits = nullptr;
    std::uint8_t* alpha_bits = nullptr;
    int colour_stride = 0, alpha_stride = 0;

    std::uint8_t* colour_at(int x, int y) const {
        return colour_bits + static_cast<std::ptrdiff_t>(height - 1 - y) * colour_stride + 3 * x;
    }
    std::uint8_t* alpha_at(int x, int y) const {
        return alpha_bits ? alpha_bits + static_cast<std::ptrdiff_t>(height - 1 - y) * alpha_stride + x
                          : nullptr;
    }
};

using draw_layer_ptr = std::unique_ptr<draw_layer>;

[[nodiscard]] draw_layer_ptr draw_layer_new(int width, int height, int thumb_width, int thumb_height);
[[nodiscard]] draw_layer_ptr draw_layer_new_opaque(int width, int height, int thumb_width, int thumb_height);
[[nodiscard]] draw_layer_ptr draw_layer_clone(const draw_layer& layer);
// Refreshes the cached row addresses and the thumbnail steps.
void draw_layer_bind(draw_layer& layer);
// A layer of the new size with the old ink centred in it (cropped or with transparent margins); null
// when allocation fails (the caller keeps the old layer).
[[nodiscard]] draw_layer_ptr draw_layer_recentre(const draw_layer& layer, int width, int height);
void draw_layer_find_bounds(draw_layer& layer);

int draw_layer_contains(const draw_layer& layer, int x, int y);
raster::RECT draw_layer_whole_rect(const draw_layer& layer);
raster::RECT draw_layer_painted_rect(const draw_layer& layer);
void draw_layer_clip_rect(const draw_layer& layer, raster::RECT& rect);
void draw_layer_grow_bounds_pixel(draw_layer& layer, int x, int y);
void draw_layer_grow_bounds_rect(draw_layer& layer, const raster::RECT& rect);
void draw_layer_set_bounds(draw_layer& layer, const raster::RECT& rect);

int draw_layer_blend_pixel(draw_layer& layer, int x, int y, raster::COLORREF colour, float opacity);
int draw_layer_set_pixel(draw_layer& layer, int x, int y, raster::COLORREF colour, float opacity);
int draw_layer_erase_pixel(draw_layer& layer, int x, int y, float opacity);
// Runs of count pixels from (x, y) rightwards, pixel i at opacity[i]: the same as the pixel calls above
// on each pixel in turn, the part outside the layer left out. With covered, only the pixels whose byte
// there is not 0 count as painted (their opacity must be 0, which leaves them as they are), so that runs
// with small gaps go in one call. The number of pixels painted or passed over.
int draw_layer_blend_run(draw_layer& layer, int x, int y, raster::COLORREF colour, const float* opacity,
                         int count, const std::uint8_t* covered = nullptr);
int draw_layer_erase_run(draw_layer& layer, int x, int y, const float* opacity, int count,
                         const std::uint8_t* covered = nullptr);
// Runs of one stamp: the same as draw_layer_blend_run on each in turn, in one call.
struct draw_layer_run {
    int x, y, count;
    const float* opacity;
    const std::uint8_t* covered;
};
int draw_layer_blend_runs(draw_layer& layer, raster::COLORREF colour, const draw_layer_run* runs, int count);
int draw_layer_copy_pixel(const draw_layer& src, int x, int y, draw_layer& dst);
void draw_layer_clear(draw_layer& layer);

// One region cell word painted at (x, y); every changed pixel updates the thumbnail and the bounds.
int draw_layer_stamp(draw_layer& layer, int x, int y, raster::rgn_cell_word word, raster::COLORREF colour,
                     float opacity);
// The same with the clipping of a region (the selection).
int draw_layer_stamp_rgn(draw_layer& layer, int x, int y, raster::rgn_cell_word word, raster::COLORREF colour,
                         float opacity, const raster::rgn_region* region);
// Every cell of the region's list, through the clip's cells when given, at the opacity times the
// texture's value (tiled) when given.
void draw_layer_plot_cells(draw_layer& layer, const raster::rgn_region* region, raster::COLORREF colour,
                           float opacity, const raster::packed_dib* texture, const raster::rgn_region* clip);
// Erases through the region (null: the whole layer).
void draw_layer_erase_region(draw_layer& layer, const raster::rgn_region* region, float opacity);
// Null when the region is a rectangle covering all the ink, else the region.
const raster::rgn_region* draw_layer_region_or_null(const draw_layer& layer,
                                                    const raster::rgn_region* region);

// Pastes with the picture's top-left corner at (x, y); width and height 0 mean the picture's size.
// 0 when nothing of it lands on the layer.
int draw_layer_paste_opaque(draw_layer& layer, const raster::packed_dib* picture, int x, int y, int width = 0,
                            int height = 0);
int draw_layer_paste(draw_layer& layer, const raster::packed_dib* picture, int x, int y, float opacity);
int draw_layer_paste_alpha(draw_layer& layer, const raster::packed_dib* picture,
                           const raster::packed_dib* alpha, int x, int y, float opacity);

// Lays the ink over target within the clip (null: everywhere) at the page opacity.
void draw_layer_compose(const raster::RECT* clip, const draw_layer& layer, raster::packed_dib* target,
                        float opacity);

void draw_layer_build_thumbnail(draw_layer& layer);
// Whether layer pixel (x, y) is on the thumbnail's sampling grid (false without a thumbnail).
bool draw_layer_on_thumb_grid(const draw_layer& layer, int x, int y);
// The same for count columns from x and count rows from y at once: a pixel is on the grid when its
// column and its row are marked.
void draw_layer_thumb_grid_marks(const draw_layer& layer, int x, int y, int count, bool* columns, bool* rows);
// The thumbnail pixel over (x, y) follows the pixel's new colour, on the thumbnail's sampling grid only.
void draw_layer_thumb_update(draw_layer& layer, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                             std::uint8_t a);
void thumb_blend_pixel(std::uint8_t* bgr, std::uint8_t alpha, std::uint8_t r, std::uint8_t g, std::uint8_t b);

}  // namespace board
