#pragma once
// The background of a page: a 24-bit picture of the page size, or none (plain white), and its 80 x 60
// thumbnail.

#include <memory>

#include "raster/dib/packed_dib.h"

namespace board {

class draw_layer;

class back_layer {
public:
    back_layer() = default;
    ~back_layer();
    back_layer(const back_layer&) = delete;
    back_layer& operator=(const back_layer&) = delete;

    int width = 0, height = 0;
    int thumb_width = 0, thumb_height = 0;
    raster::packed_dib* picture = nullptr;  // owned; null = plain white
    raster::packed_dib* thumb = nullptr;    // owned
};

using back_layer_ptr = std::unique_ptr<back_layer>;

[[nodiscard]] back_layer_ptr back_layer_new(int width, int height, int thumb_width, int thumb_height);
[[nodiscard]] back_layer_ptr back_layer_from_draw_layer(const draw_layer& layer);
[[nodiscard]] back_layer_ptr back_layer_clone(const back_layer& layer);
// The picture stays the caller's: a white DIB of the layer size gets a centred copy of it. Null
// removes the picture. 0 when the copy cannot be made (the layer is then without picture).
int back_layer_set_picture(back_layer& layer, const raster::packed_dib* picture);
// Takes over a picture of exactly the layer size, as a reader hands it over.
void back_layer_adopt_picture(back_layer& layer, raster::packed_dib* picture);
void back_layer_build_thumbnail(back_layer& layer);
[[nodiscard]] back_layer_ptr back_layer_recentre(const back_layer& layer, int width, int height);
void back_layer_compose(const back_layer& layer, const raster::RECT* clip, raster::packed_dib* target);

}  // namespace board
