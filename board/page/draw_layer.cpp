#include "board/page/draw_layer.h"

#include <algorithm>
#include <cstring>

#include "raster/composite/composite.h"
#include "raster/composite/layer_blend.h"
#include "raster/draw/geometry.h"

namespace board {

namespace {

constexpr raster::COLORREF WHITE = 0xFFFFFF;

bool near_one(float opacity) {
    return raster::geo_float_near(opacity, 1.0f, 0.01f) != 0;
}

raster::RECT intersect(const raster::RECT& a, const raster::RECT& b) {
    raster::RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
    if (r.left >= r.right || r.top >= r.bottom) return {};
    return r;
}

bool is_empty(const raster::RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

raster::RECT unite(const raster::RECT& a, const raster::RECT& b) {
    if (is_empty(a)) return b;
    if (is_empty(b)) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

std::uint8_t truncate_byte(float v) {
    if (!(v > 0)) return 0;
    return v >= 255 ? 255 : static_cast<std::uint8_t>(v);
}

draw_layer_ptr make_layer(layer_kind kind, int width, int height, int thumb_width, int thumb_height) {
    if (width <= 0 || height <= 0) return nullptr;
    draw_layer_ptr layer = std::make_unique<draw_layer>();
    layer->kind = kind;
    layer->width = width;
    layer->height = height;
    layer->thumb_width = thumb_width;
    layer->thumb_height = thumb_height;
    layer->colour = raster::dib_create(width, height, true, WHITE);
    if (!layer->colour) return nullptr;
    if (kind == layer_kind::Alpha) {
        layer->alpha = raster::dib_create(width, height, false, 0);
        if (!layer->alpha) return nullptr;
    } else {
        layer->painted = {0, 0, width, height};
    }
    draw_layer_bind(*layer);
    draw_layer_build_thumbnail(*layer);
    return layer;
}

// The part of the layer a picture of the given size covers at (x, y); empty when none.
raster::RECT paste_area(const draw_layer& layer, int x, int y, int width, int height) {
    const std::int64_t right = std::min<std::int64_t>(std::int64_t(x) + width, INT32_MAX);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t(y) + height, INT32_MAX);
    return intersect({x, y, static_cast<int>(right), static_cast<int>(bottom)}, draw_layer_whole_rect(layer));
}

}  // namespace

draw_layer::~draw_layer() {
    raster::dib_free(colour);
    raster::dib_free(alpha);
    raster::dib_free(thumb);
}

draw_layer_ptr draw_layer_new(int width, int height, int thumb_width, int thumb_height) {
    return make_layer(layer_kind::Alpha, width, height, thumb_width, thumb_height);
}

draw_layer_ptr draw_layer_new_opaque(int width, int height, int thumb_width, int thumb_height) {
    return make_layer(layer_kind::Opaque, width, height, thumb_width, thumb_height);
}

draw_layer_ptr draw_layer_clone(const draw_layer& layer) {
    draw_layer_ptr copy = std::make_unique<draw_layer>();
    copy->kind = layer.kind;
    copy->width = layer.width;
    copy->height = layer.height;
    copy->thumb_width = layer.thumb_width;
    copy->thumb_height = layer.thumb_height;
    copy->painted = layer.painted;
    copy->colour = raster::dib_clone(layer.colour);
    if (layer.colour && !copy->colour) return nullptr;
    copy->alpha = layer.alpha ? raster::dib_clone(layer.alpha) : nullptr;
    if (layer.alpha && !copy->alpha) return nullptr;
    copy->thumb = layer.thumb ? raster::dib_clone(layer.thumb) : nullptr;
    if (layer.thumb && !copy->thumb) return nullptr;
    draw_layer_bind(*copy);
    return copy;
}

void draw_layer_bind(draw_layer& layer) {
    layer.colour_bits = raster::dib_bits(layer.colour);
    layer.colour_stride = raster::dib_stride(layer.colour);
    layer.alpha_bits = layer.alpha ? raster::dib_bits(layer.alpha) : nullptr;
    layer.alpha_stride = layer.alpha ? raster::dib_stride(layer.alpha) : 0;
    layer.step_x = layer.thumb_width > 0 ? static_cast<float>(layer.width) / layer.thumb_width : 1.0f;
    layer.step_y = layer.thumb_height > 0 ? static_cast<float>(layer.height) / layer.thumb_height : 1.0f;
}

draw_layer_ptr draw_layer_recentre(const draw_layer& layer, int width, int height) {
    draw_layer_ptr fresh = make_layer(layer.kind, width, height, layer.thumb_width, layer.thumb_height);
    if (!fresh) return nullptr;
    const int dx = (width - layer.width) / 2, dy = (height - layer.height) / 2;
    if (layer.colour) raster::dib_paste(fresh->colour, layer.colour, dx, dy);
    if (layer.alpha && fresh->alpha) raster::dib_paste(fresh->alpha, layer.alpha, dx, dy);
    fresh->painted = {0, 0, width, height};
    draw_layer_find_bounds(*fresh);
    draw_layer_bind(*fresh);
    draw_layer_build_thumbnail(*fresh);
    return fresh;
}

void draw_layer_find_bounds(draw_layer& layer) {
    if (layer.kind != layer_kind::Alpha || !layer.alpha_bits) return;
    auto row_has_ink = [&](int y) {
        const std::uint8_t* a = layer.alpha_at(0, y);
        for (int x = 0; x < layer.width; ++x)
            if (a[x]) return true;
        return false;
    };
    int top = 0;
    while (top < layer.height && !row_has_ink(top)) ++top;
    if (top == layer.height) return;
    int bottom = layer.height - 1;
    while (bottom > top && !row_has_ink(bottom)) --bottom;
    auto column_has_ink = [&](int x) {
        for (int y = top; y <= bottom; ++y)
            if (*layer.alpha_at(x, y)) return true;
        return false;
    };
    int left = 0;
    while (left < layer.width && !column_has_ink(left)) ++left;
    int right = layer.width - 1;
    while (right > left && !column_has_ink(right)) --right;
    layer.painted = intersect({left, top, right + 1, bottom + 1}, draw_layer_whole_rect(layer));
}

int draw_layer_contains(const draw_layer& layer, int x, int y) {
    return x >= 0 && y >= 0 && x < layer.width && y < layer.height;
}

raster::RECT draw_layer_whole_rect(const draw_layer& layer) {
    return {0, 0, layer.width, layer.height};
}

raster::RECT draw_layer_painted_rect(const draw_layer& layer) {
    return intersect(layer.painted, draw_layer_whole_rect(layer));
}

void draw_layer_clip_rect(const draw_layer& layer, raster::RECT& rect) {
    rect = intersect(rect, draw_layer_whole_rect(layer));
}

void draw_layer_grow_bounds_pixel(draw_layer& layer, int x, int y) {
    if (layer.kind != layer_kind::Alpha || !draw_layer_contains(layer, x, y)) return;
    layer.painted = unite(layer.painted, {x, y, x + 1, y + 1});
}

void draw_layer_grow_bounds_rect(draw_layer& layer, const raster::RECT& rect) {
    if (layer.kind != layer_kind::Alpha) return;
    layer.painted = intersect(unite(layer.painted, rect), draw_layer_whole_rect(layer));
}

void draw_layer_set_bounds(draw_layer& layer, const raster::RECT& rect) {
    if (layer.kind != layer_kind::Alpha) return;
    const raster::RECT clipped = intersect(rect, draw_layer_whole_rect(layer));
    if (!is_empty(clipped)) layer.painted = clipped;
}

void thumb_blend_pixel(std::uint8_t* bgr, std::uint8_t alpha, std::uint8_t r, std::uint8_t g,
                       std::uint8_t b) {
    const float f = alpha / 255.0f;
    bgr[0] = truncate_byte(bgr[0] + (b - bgr[0]) * f);
    bgr[1] = truncate_byte(bgr[1] + (g - bgr[1]) * f);
    bgr[2] = truncate_byte(bgr[2] + (r - bgr[2]) * f);
}

bool draw_layer_on_thumb_grid(const draw_layer& layer, int x, int y) {
    if (!layer.thumb) return false;
    const int sx = static_cast<int>(layer.step_x), sy = static_cast<int>(layer.step_y);
    return !((sx > 1 && x % sx != 0) || (sy > 1 && y % sy != 0));
}

void draw_layer_thumb_grid_marks(const draw_layer& layer, int x, int y, int count, bool* columns,
                                 bool* rows) {
    const int sx = static_cast<int>(layer.step_x), sy = static_cast<int>(layer.step_y);
    // Stepped from one remainder, as in the test above: a multiple of the step, or any with a step of 1.
    auto mark = [&](int first, int step, bool* out) {
        if (!layer.thumb) return std::fill(out, out + count, false);
        if (step <= 1) return std::fill(out, out + count, true);
        for (int k = 0, r = first % step; k < count; ++k) {
            out[k] = r == 0;
            if (++r == step) r = 0;
        }
    };
    mark(x, sx, columns);
    mark(y, sy, rows);
}

void draw_layer_thumb_update(draw_layer& layer, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                             std::uint8_t a) {
    if (!draw_layer_on_thumb_grid(layer, x, y)) return;
    const int tx = static_cast<int>(x / layer.step_x), ty = static_cast<int>(y / layer.step_y);
    std::uint8_t* p = raster::dib_pixel_ptr(layer.thumb, tx, ty);
    if (p) thumb_blend_pixel(p, a, r, g, b);
}

void draw_layer_build_thumbnail(draw_layer& layer) {
    if (layer.thumb_width <= 0 || layer.thumb_height <= 0 || !layer.colour_bits) return;
    if (!layer.thumb) {
        layer.thumb = raster::dib_create(layer.thumb_width, layer.thumb_height, true, WHITE);
        if (!layer.thumb) return;
    }
    float source_y = 0;
    for (int r = 0; r < layer.thumb_height; ++r, source_y += layer.step_y) {
        const int y = static_cast<int>(source_y);
        if (y >= layer.height) break;
        std::uint8_t* out = raster::dib_pixel_ptr(layer.thumb, 0, r);
        float source_x = 0;
        for (int c = 0; c < layer.thumb_width; ++c, source_x += layer.step_x, out += 3) {
            const int x = static_cast<int>(source_x);
            if (x >= layer.width) break;
            const std::uint8_t* p = layer.colour_at(x, y);
            const std::uint8_t a = layer.alpha_bits ? *layer.alpha_at(x, y) : 255;
            if (a) thumb_blend_pixel(out, a, p[2], p[1], p[0]);
        }
    }
}

int draw_layer_blend_pixel(draw_layer& layer, int x, int y, raster::COLORREF colour, float opacity) {
    if (!draw_layer_contains(layer, x, y) || !layer.colour_bits) return 0;
    std::uint8_t c[4] = {};
    raster::blend_color_alpha(raster::red_of(colour), raster::green_of(colour), raster::blue_of(colour), c,
                              layer.colour_at(x, y), layer.alpha_at(x, y), opacity);
    draw_layer_thumb_update(layer, x, y, c[0], c[1], c[2], c[3]);
    draw_layer_grow_bounds_pixel(layer, x, y);
    return 1;
}

int draw_layer_set_pixel(draw_layer& layer, int x, int y, raster::COLORREF colour, float opacity) {
    if (!draw_layer_contains(layer, x, y) || !layer.colour_bits) return 0;
    std::uint8_t c[4] = {};
    raster::blend_set_pixel_alpha(layer.colour_at(x, y), c, raster::red_of(colour), raster::green_of(colour),
                                  raster::blue_of(colour), layer.alpha_at(x, y), opacity);
    draw_layer_thumb_update(layer, x, y, c[0], c[1], c[2], c[3]);
    draw_layer_grow_bounds_pixel(layer, x, y);
    return 1;
}

int draw_layer_erase_pixel(draw_layer& layer, int x, int y, float opacity) {
    if (!draw_layer_contains(layer, x, y) || !layer.colour_bits) return 0;
    std::uint8_t c[4] = {};
    raster::blend_erase_alpha(layer.alpha_at(x, y), c, layer.colour_at(x, y), opacity);
    draw_layer_thumb_update(layer, x, y, c[0], c[1], c[2], c[3]);
    return 1;
}

namespace {

// The part of a run inside the layer: x, count and the opacity and coverage pointers moved along; false
// when none.
bool clip_run(const draw_layer& layer, int& x, int y, const float*& opacity, const std::uint8_t*& covered,
              int& count) {
    if (!layer.colour_bits || !opacity || count <= 0 || y < 0 || y >= layer.height) return false;
    const std::int64_t from = std::max<std::int64_t>(x, 0);
    const std::int64_t to = std::min<std::int64_t>(std::int64_t(x) + count, layer.width);
    if (from >= to) return false;
    opacity += from - x;
    if (covered) covered += from - x;
    x = int(from);
    count = int(to - from);
    return true;
}

// The thumbnail follows the new pixels of a run on a row of its sampling grid, visiting only the columns
// on the grid.
void thumb_update_grid_row(draw_layer& layer, int x, int y, int count, const std::uint8_t* covered) {
    const int sx = static_cast<int>(layer.step_x);
    int px = x, stride = 1;
    if (sx > 1) {
        stride = sx;
        if (const int r = x % sx; r != 0) px += sx - r;
    }
    for (; px < x + count; px += stride) {
        if (covered && covered[px - x] == 0) continue;
        const std::uint8_t* p = layer.colour_at(px, y);
        const std::uint8_t* a = layer.alpha_at(px, y);
        draw_layer_thumb_update(layer, px, y, p[2], p[1], p[0], a ? *a : 255);
    }
}

void thumb_update_run(draw_layer& layer, int x, int y, int count, const std::uint8_t* covered) {
    if (!layer.thumb) return;
    const int sy = static_cast<int>(layer.step_y);
    if (sy > 1 && y % sy != 0) return;
    thumb_update_grid_row(layer, x, y, count, covered);
}

// The run from its first to its last painted pixel joins box.
void grow_bounds_run(raster::RECT& box, int x, int y, int count, const std::uint8_t* covered) {
    int first = 0, last = count - 1;
    if (covered) {
        while (first < count && covered[first] == 0) ++first;
        while (last > first && covered[last] == 0) --last;
        if (first == count) return;
    }
    box = unite(box, {x + first, y, x + last + 1, y + 1});
}

}  // namespace

int draw_layer_blend_run(draw_layer& layer, int x, int y, raster::COLORREF colour, const float* opacity,
                         int count, const std::uint8_t* covered) {
    const draw_layer_run run{x, y, count, opacity, covered};
    return draw_layer_blend_runs(layer, colour, &run, 1);
}

int draw_layer_blend_runs(draw_layer& layer, raster::COLORREF colour, const draw_layer_run* runs, int count) {
    const raster::blend_color_run_fn mix = raster::blend_color_alpha_run_path();
    const std::uint8_t red = raster::red_of(colour), green = raster::green_of(colour),
                       blue = raster::blue_of(colour);
    // Rows off the thumbnail's grid are passed over at once; a row after the last one steps its remainder.
    const int sy = static_cast<int>(layer.step_y);
    int last_y = 0, last_remainder = -1;
    // The painted box grows by the runs' box, which is the same.
    const bool alpha_kind = layer.kind == layer_kind::Alpha;
    raster::RECT painted{};
    int total = 0;
    for (int r = 0; r < count; ++r) {
        int x = runs[r].x, n = runs[r].count;
        const int y = runs[r].y;
        const float* opacity = runs[r].opacity;
        const std::uint8_t* covered = runs[r].covered;
        if (!clip_run(layer, x, y, opacity, covered, n)) continue;
        mix(red, green, blue, layer.colour_at(x, y), layer.alpha_at(x, y), opacity, n);
        if (layer.thumb) {
            int remainder = 0;
            if (sy > 1) {
                remainder = last_remainder >= 0 && y == last_y + 1
                                ? (last_remainder + 1 == sy ? 0 : last_remainder + 1)
                                : y % sy;
                last_y = y;
                last_remainder = remainder;
            }
            if (remainder == 0) thumb_update_grid_row(layer, x, y, n, covered);
        }
        if (alpha_kind) grow_bounds_run(painted, x, y, n, covered);
        total += n;
    }
    if (alpha_kind) layer.painted = unite(layer.painted, painted);
    return total;
}

int draw_layer_erase_run(draw_layer& layer, int x, int y, const float* opacity, int count,
                         const std::uint8_t* covered) {
    if (!clip_run(layer, x, y, opacity, covered, count)) return 0;
    raster::blend_erase_alpha_run(layer.alpha_at(x, y), layer.colour_at(x, y), opacity, count);
    thumb_update_run(layer, x, y, count, covered);
    return count;
}

int draw_layer_copy_pixel(const draw_layer& src, int x, int y, draw_layer& dst) {
    if (&src == &dst || !draw_layer_contains(src, x, y) || !src.colour_bits) return 0;
    const std::uint8_t* p = src.colour_at(x, y);
    const std::uint8_t* a = src.alpha_at(x, y);
    return draw_layer_set_pixel(dst, x, y, raster::rgb(p[2], p[1], p[0]), a ? *a / 255.0f : 1.0f);
}

void draw_layer_clear(draw_layer& layer) {
    raster::dib_fill(layer.colour, WHITE);
    if (layer.kind == layer_kind::Alpha) {
        raster::dib_fill(layer.alpha, 0);
        layer.painted = {};
    }
    draw_layer_build_thumbnail(layer);
}

namespace {

int apply_changes(draw_layer& layer, const raster::blend_change_list& changes) {
    for (int i = 0; i < changes.count && i < 4; ++i) {
        const raster::blend_change_entry& e = changes.entries[i];
        draw_layer_thumb_update(layer, e.x, e.y, e.rgba[0], e.rgba[1], e.rgba[2], e.rgba[3]);
        draw_layer_grow_bounds_pixel(layer, e.x, e.y);
    }
    return changes.count;
}

}  // namespace

int draw_layer_stamp(draw_layer& layer, int x, int y, raster::rgn_cell_word word, raster::COLORREF colour,
                     float opacity) {
    if (!layer.colour) return 0;
    raster::blend_change_list changes;
    const int result =
        raster::blend_stamp(x, y, word, &changes, layer.colour, layer.alpha, raster::red_of(colour),
                            raster::green_of(colour), raster::blue_of(colour), opacity);
    apply_changes(layer, changes);
    return result;
}

int draw_layer_stamp_rgn(draw_layer& layer, int x, int y, raster::rgn_cell_word word, raster::COLORREF colour,
                         float opacity, const raster::rgn_region* region) {
    if (!layer.colour) return 0;
    raster::blend_change_list changes;
    const int result =
        raster::blend_stamp_rgn(x, y, word, layer.colour, layer.alpha, raster::red_of(colour),
                                raster::green_of(colour), raster::blue_of(colour), opacity, region, &changes);
    apply_changes(layer, changes);
    return result;
}

void draw_layer_plot_cells(draw_layer& layer, const raster::rgn_region* region, raster::COLORREF colour,
                           float opacity, const raster::packed_dib* texture, const raster::rgn_region* clip) {
    if (!region || !region->cell_list || !layer.colour) return;
    raster::RECT box{};
    if (!raster::rgn_box_rect(region, &box)) return;
    box = intersect(box, draw_layer_whole_rect(layer));
    if (is_empty(box)) return;
    const int tw = raster::dib_width(texture), th = raster::dib_height(texture);
    for (int i = 0; i < region->cell_count; ++i) {
        const raster::rgn_cell_entry& e = region->cell_list[i];
        const std::int64_t cx = std::int64_t(e.x) + region->x, cy = std::int64_t(e.y) + region->y;
        if (cx < box.left || cx >= box.right || cy < box.top || cy >= box.bottom) continue;
        const int x = static_cast<int>(cx), y = static_cast<int>(cy);
        if (clip && !raster::rgn_cell_at(clip, x, y, nullptr)) continue;
        float o = opacity;
        if (texture && tw > 0 && th > 0) {
            const std::uint8_t* t = raster::dib_pixel_ptr(texture, x % tw, y % th);
            if (t) o = opacity * raster::blend_alpha(*t);
        }
        draw_layer_stamp(layer, x, y, e.word, colour, o);
    }
}

const raster::rgn_region* draw_layer_region_or_null(const draw_layer& layer,
                                                    const raster::rgn_region* region) {
    if (!region || region->kind != raster::RGN_KIND_RECTANGLE) return region;
    raster::RECT box{};
    raster::rgn_box_rect(region, &box);
    const raster::RECT ink = draw_layer_painted_rect(layer);
    const bool covers =
        box.left <= ink.left && box.top <= ink.top && box.right >= ink.right && box.bottom >= ink.bottom;
    return covers ? nullptr : region;
}

void draw_layer_erase_region(draw_layer& layer, const raster::rgn_region* region, float opacity) {
    if (!layer.colour_bits) return;
    const raster::RECT whole = draw_layer_whole_rect(layer);
    raster::RECT work{};
    if (!raster::rgn_clip_rect(&whole, &work, region)) return;
    region = draw_layer_region_or_null(layer, region);
    const raster::RECT ink = draw_layer_painted_rect(layer);
    const bool ink_inside =
        ink.left >= work.left && ink.top >= work.top && ink.right <= work.right && ink.bottom <= work.bottom;
    if (!region && near_one(opacity) && ink_inside) {
        draw_layer_clear(layer);
        return;
    }
    for (int y = work.top; y < work.bottom; ++y)
        for (int x = work.left; x < work.right; ++x)
            if (!region || raster::rgn_cell_at(region, x, y, nullptr))
                draw_layer_erase_pixel(layer, x, y, opacity);
}

int draw_layer_paste_opaque(draw_layer& layer, const raster::packed_dib* picture, int x, int y, int width,
                            int height) {
    const int pw = raster::dib_width(picture), ph = raster::dib_height(picture);
    if (pw <= 0 || ph <= 0 || !layer.colour_bits) return 0;
    if (width <= 0) width = pw;
    if (height <= 0) height = ph;
    const raster::RECT area =
        intersect(paste_area(layer, x, y, width, height), paste_area(layer, x, y, pw, ph));
    if (is_empty(area)) return 0;
    const bool rows = raster::dib_bytes_per_pixel(picture) == 3;
    for (int ty = area.top; ty < area.bottom; ++ty) {
        std::uint8_t* out = layer.colour_at(area.left, ty);
        std::uint8_t* alpha = layer.alpha_at(area.left, ty);
        if (rows) {
            const std::uint8_t* in = raster::dib_pixel_ptr(picture, area.left - x, ty - y);
            std::memcpy(out, in, static_cast<std::size_t>(3 * (area.right - area.left)));
            if (alpha) std::memset(alpha, 255, static_cast<std::size_t>(area.right - area.left));
            for (int tx = area.left; tx < area.right; ++tx, in += 3)
                draw_layer_thumb_update(layer, tx, ty, in[2], in[1], in[0], 255);
        } else {
            for (int tx = area.left; tx < area.right; ++tx)
                draw_layer_blend_pixel(layer, tx, ty, raster::dib_get_pixel(picture, tx - x, ty - y), 1.0f);
        }
    }
    draw_layer_grow_bounds_rect(layer, area);
    return 1;
}

int draw_layer_paste(draw_layer& layer, const raster::packed_dib* picture, int x, int y, float opacity) {
    if (near_one(opacity)) return draw_layer_paste_opaque(layer, picture, x, y);
    const raster::RECT area =
        paste_area(layer, x, y, raster::dib_width(picture), raster::dib_height(picture));
    if (is_empty(area)) return 0;
    for (int ty = area.top; ty < area.bottom; ++ty)
        for (int tx = area.left; tx < area.right; ++tx)
            draw_layer_blend_pixel(layer, tx, ty, raster::dib_get_pixel(picture, tx - x, ty - y), opacity);
    return 1;
}

int draw_layer_paste_alpha(draw_layer& layer, const raster::packed_dib* picture,
                           const raster::packed_dib* alpha, int x, int y, float opacity) {
    if (!(opacity > 0)) return 0;
    if (opacity > 1) opacity = 1;
    const raster::RECT area =
        paste_area(layer, x, y, raster::dib_width(picture), raster::dib_height(picture));
    if (is_empty(area)) return 0;
    for (int ty = area.top; ty < area.bottom; ++ty)
        for (int tx = area.left; tx < area.right; ++tx) {
            const std::uint8_t* a = raster::dib_pixel_ptr(alpha, tx - x, ty - y);
            if (!a || raster::dib_bytes_per_pixel(alpha) != 1) continue;
            draw_layer_blend_pixel(layer, tx, ty, raster::dib_get_pixel(picture, tx - x, ty - y),
                                   *a / 255.0f * opacity);
        }
    return 1;
}

void draw_layer_compose(const raster::RECT* clip, const draw_layer& layer, raster::packed_dib* target,
                        float opacity) {
    if (!layer.colour || !target) return;
    raster::RECT area = draw_layer_painted_rect(layer);
    if (clip) area = intersect(area, *clip);
    // Clipped to the target as well, so that a layer of another size never writes past it.
    area = intersect(area, {0, 0, raster::dib_width(target), raster::dib_height(target)});
    if (is_empty(area)) return;
    const int w = area.right - area.left, h = area.bottom - area.top;
    if (layer.kind == layer_kind::Alpha && layer.alpha) {
        raster::dib_alpha_job job;
        job.dst = target;
        job.dx = job.sx = job.mx = area.left;
        job.dy = job.sy = job.my = area.top;
        job.src = layer.colour;
        job.mask = layer.alpha;
        job.opacity = opacity;
        job.width = w;
        job.height = h;
        raster::dib_composite_alpha(job, nullptr);
    } else if (near_one(opacity)) {
        raster::dib_stretch_blit(target, area.left, area.top, w, h, layer.colour, area.left, area.top, w, h,
                                 raster::Sampling::Nearest);
    } else {
        raster::dib_color_job job;
        job.dst = target;
        job.dx = job.sx = area.left;
        job.dy = job.sy = area.top;
        job.src = layer.colour;
        job.opacity = opacity;
        job.width = w;
        job.height = h;
        raster::dib_composite_colorkey(job, nullptr);
    }
}

}  // namespace board
