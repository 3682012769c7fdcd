#include "board/page/back_layer.h"

#include <algorithm>

#include "board/page/draw_layer.h"

namespace board {

namespace {

constexpr raster::COLORREF WHITE = 0xFFFFFF;

raster::RECT intersect(const raster::RECT& a, const raster::RECT& b) {
    raster::RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
    if (r.left >= r.right || r.top >= r.bottom) return {};
    return r;
}

// A white DIB of the layer size with the picture centred on it.
raster::packed_dib* centred_copy(int width, int height, const raster::packed_dib* picture) {
    raster::packed_dib* out = raster::dib_create(width, height, true, WHITE);
    if (!out) return nullptr;
    raster::dib_paste(out, picture, (width - raster::dib_width(picture)) / 2,
                      (height - raster::dib_height(picture)) / 2);
    return out;
}

}  // namespace

back_layer::~back_layer() {
    raster::dib_free(picture);
    raster::dib_free(thumb);
}

back_layer_ptr back_layer_new(int width, int height, int thumb_width, int thumb_height) {
    if (width <= 0 || height <= 0) return nullptr;
    back_layer_ptr layer = std::make_unique<back_layer>();
    layer->width = width;
    layer->height = height;
    layer->thumb_width = thumb_width;
    layer->thumb_height = thumb_height;
    back_layer_build_thumbnail(*layer);
    return layer;
}

back_layer_ptr back_layer_from_draw_layer(const draw_layer& layer) {
    return back_layer_new(layer.width, layer.height, layer.thumb_width, layer.thumb_height);
}

back_layer_ptr back_layer_clone(const back_layer& layer) {
    back_layer_ptr copy = std::make_unique<back_layer>();
    copy->width = layer.width;
    copy->height = layer.height;
    copy->thumb_width = layer.thumb_width;
    copy->thumb_height = layer.thumb_height;
    if (layer.picture && !(copy->picture = raster::dib_clone(layer.picture))) return nullptr;
    if (layer.thumb && !(copy->thumb = raster::dib_clone(layer.thumb))) return nullptr;
    return copy;
}

int back_layer_set_picture(back_layer& layer, const raster::packed_dib* picture) {
    raster::dib_free(layer.picture);
    layer.picture = nullptr;
    int result = 1;
    if (picture) {
        layer.picture = centred_copy(layer.width, layer.height, picture);
        result = layer.picture != nullptr;
    }
    back_layer_build_thumbnail(layer);
    return result;
}

void back_layer_adopt_picture(back_layer& layer, raster::packed_dib* picture) {
    raster::dib_free(layer.picture);
    layer.picture = picture;
    back_layer_build_thumbnail(layer);
}

void back_layer_build_thumbnail(back_layer& layer) {
    if (layer.thumb_width <= 0 || layer.thumb_height <= 0) return;
    if (!layer.thumb) layer.thumb = raster::dib_create(layer.thumb_width, layer.thumb_height, true, WHITE);
    if (!layer.thumb) return;
    raster::dib_fill(layer.thumb, WHITE);
    if (layer.picture) raster::dib_resize_into(layer.thumb, layer.picture, raster::Sampling::Nearest);
}

back_layer_ptr back_layer_recentre(const back_layer& layer, int width, int height) {
    back_layer_ptr fresh = back_layer_new(width, height, layer.thumb_width, layer.thumb_height);
    if (!fresh) return nullptr;
    if (layer.picture) {
        fresh->picture = centred_copy(width, height, layer.picture);
        if (!fresh->picture) return nullptr;
    }
    back_layer_build_thumbnail(*fresh);
    return fresh;
}

void back_layer_compose(const back_layer& layer, const raster::RECT* clip, raster::packed_dib* target) {
    if (!target) return;
    raster::RECT area{0, 0, layer.width, layer.height};
    if (clip) area = intersect(area, *clip);
    area = intersect(area, {0, 0, raster::dib_width(target), raster::dib_height(target)});
    if (area.left >= area.right) return;
    if (layer.picture)
        raster::dib_stretch_blit(target, area.left, area.top, area.right - area.left, area.bottom - area.top,
                                 layer.picture, area.left, area.top, area.right - area.left,
                                 area.bottom - area.top, raster::Sampling::Nearest);
    else
        raster::dib_fill(target, WHITE, &area);
}

}  // namespace board
