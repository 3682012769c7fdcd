#include "raster/composite/layer_blend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "raster/draw/trace.h"

namespace raster {

namespace {

float limited(float opacity) {
    if (!(opacity > 0.0f)) return 0.0f;
    return std::min(opacity, 1.0f);
}

void report(std::uint8_t* change, const std::uint8_t* pixel, std::uint8_t alpha) {
    if (change == nullptr) return;
    change[0] = pixel[2];
    change[1] = pixel[1];
    change[2] = pixel[0];
    change[3] = alpha;
}

bool counts_as_opaque(float opacity) {
    return std::fabs(opacity - 1.0f) <= 0.01f;
}

// Paints one pixel of a stamp and appends a change entry when the layer pixel or its alpha changed.
void stamp_pixel(blend_change_list* changes, packed_dib* layer, packed_dib* alpha, int x, int y,
                 std::uint8_t r, std::uint8_t g, std::uint8_t b, float opacity) {
    std::uint8_t* p = dib_pixel_ptr(layer, x, y);
    if (p == nullptr || layer->biBitCount != 24) return;
    std::uint8_t* a = (alpha != nullptr && alpha->biBitCount == 8) ? dib_pixel_ptr(alpha, x, y) : nullptr;
    const std::uint8_t before[4] = {p[0], p[1], p[2], a ? *a : std::uint8_t(255)};
    std::uint8_t rgba[4];
    if (blend_pixel_at(rgba, layer, alpha, x, y, r, g, b, opacity) == 0) return;
    const std::uint8_t after[4] = {p[0], p[1], p[2], a ? *a : std::uint8_t(255)};
    if (changes == nullptr || std::memcmp(before, after, 4) == 0 || changes->count >= 4) return;
    blend_change_entry& e = changes->entries[changes->count++];
    e.x = x;
    e.y = y;
    std::memcpy(e.rgba, rgba, 4);
}

}  // namespace

void blend_color_alpha(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t* change,
                       std::uint8_t* pixel, std::uint8_t* alpha, float opacity) {
    if (pixel == nullptr) return;
    const float g = limited(opacity);
    const std::uint8_t colour[3] = {blue, green, red};
    if (alpha == nullptr) {
        for (int k = 0; k < 3; ++k)
            pixel[k] = std::uint8_t(float(pixel[k]) + g * (float(colour[k]) - float(pixel[k])));
        report(change, pixel, 255);
        return;
    }
    const float a = blend_alpha(*alpha);
    const float l = g + a - g * a;
    if (l != 0.0f) {
        for (int k = 0; k < 3; ++k) {
            const float v = (1.0f - g) * float(pixel[k]) * (a / l) + (g / l) * float(colour[k]);
            pixel[k] = std::uint8_t(std::clamp(v, 0.0f, 255.0f));
        }
        *alpha = std::uint8_t(std::clamp(l * 255.0f, 0.0f, 255.0f));
    }
    report(change, pixel, *alpha);
}

int blend_pixel_at(std::uint8_t* change, packed_dib* layer, packed_dib* alpha, int x, int y, std::uint8_t red,
                   std::uint8_t green, std::uint8_t blue, float opacity) {
    if (dib_width(layer) <= 0 || layer->biBitCount != 24) return 0;
    std::uint8_t* p = dib_pixel_ptr(layer, x, y);
    if (p == nullptr) return 0;
    std::uint8_t* a = (alpha != nullptr && alpha->biBitCount == 8) ? dib_pixel_ptr(alpha, x, y) : nullptr;
    blend_color_alpha(red, green, blue, change, p, a, opacity);
    return 1;
}

void blend_set_pixel_alpha(std::uint8_t* pixel, std::uint8_t* change, std::uint8_t red, std::uint8_t green,
                           std::uint8_t blue, std::uint8_t* alpha, float opacity) {
    if (pixel == nullptr) return;
    pixel[0] = blue;
    pixel[1] = green;
    pixel[2] = red;
    std::uint8_t a = 255;
    if (alpha != nullptr) {
        *alpha = std::uint8_t(limited(opacity) * 255.0f);
        a = *alpha;
    }
    report(change, pixel, a);
}

void blend_erase_alpha(std::uint8_t* alpha, std::uint8_t* change, std::uint8_t* pixel, float opacity) {
    if (pixel == nullptr) return;
    const float g = limited(opacity);
    if (alpha == nullptr) {
        for (int k = 0; k < 3; ++k) pixel[k] = std::uint8_t(float(pixel[k]) + g * (255.0f - float(pixel[k])));
        report(change, pixel, 255);
        return;
    }
    if (*alpha == 0) {
        report(change, pixel, 0);
        return;
    }
    const float a = blend_alpha(*alpha);
    if (g < a) {
        *alpha = std::uint8_t((a - g) * 255.0f);
    } else {
        *alpha = 0;
        pixel[0] = pixel[1] = pixel[2] = 255;
    }
    report(change, pixel, *alpha);
}

int blend_stamp(int x, int y, rgn_cell_word word, blend_change_list* changes, packed_dib* layer,
                packed_dib* alpha, std::uint8_t r, std::uint8_t g, std::uint8_t b, float opacity) {
    if (changes != nullptr) changes->count = 0;
    if (word == 0) return 0;
    auto paint = [&](int px, int py, float o) { stamp_pixel(changes, layer, alpha, px, py, r, g, b, o); };
    if (word == RGN_INSIDE || !rgn_is_edge(word)) {
        paint(x, y, opacity);
        return 1;
    }
    const rgn_cell c = rgn_unpack_cell(word);
    switch (c.type) {
        case RGN_CELL_ALPHA:
            paint(x, y, c.value * opacity);
            break;
        case RGN_CELL_STEP_X: {
            const float o = c.x_step < 1 ? -c.value : c.value;
            paint(x, y, trace_coverage(c.value) * opacity);
            paint(x, y + c.y_step, trace_coverage(c.k - o) * opacity);
            paint(x, y - c.y_step, trace_coverage(c.k + o) * opacity);
            break;
        }
        case RGN_CELL_STEP_Y: {
            const float o = c.y_step < 1 ? -c.value : c.value;
            paint(x, y, trace_coverage(c.value) * opacity);
            paint(x + c.x_step, y, trace_coverage(c.k - o) * opacity);
            paint(x - c.x_step, y, trace_coverage(c.k + o) * opacity);
            break;
        }
        case RGN_CELL_NORMAL:
            paint(x, y, (1 - c.fx) * (1 - c.fy) * opacity);
            paint(x + 1, y, c.fx * (1 - c.fy) * opacity);
            paint(x, y + 1, c.fy * (1 - c.fx) * opacity);
            paint(x + 1, y + 1, c.fx * c.fy * opacity);
            break;
        default:
            break;
    }
    return 1;
}

int blend_stamp_rgn(int x, int y, rgn_cell_word word, packed_dib* layer, packed_dib* alpha, std::uint8_t r,
                    std::uint8_t g, std::uint8_t b, float opacity, const rgn_region* region,
                    blend_change_list* changes) {
    if (changes != nullptr) changes->count = 0;
    if (word == 0) return 0;
    auto paint = [&](int px, int py, float o) { stamp_pixel(changes, layer, alpha, px, py, r, g, b, o); };
    if (word == RGN_INSIDE || !rgn_is_edge(word)) {
        paint(x, y, opacity);
        return 1;
    }
    if (region == nullptr) return 0;
    const float reduced = counts_as_opaque(opacity) ? opacity : opacity * 0.2f;
    auto neighbour = [&](int px, int py, float weight) {
        paint(px, py, weight * (rgn_is_inside(region, px, py) ? reduced : opacity));
    };
    const rgn_cell c = rgn_unpack_cell(word);
    switch (c.type) {
        case RGN_CELL_ALPHA:
            paint(x, y, c.value * opacity);
            break;
        case RGN_CELL_STEP_X: {
            paint(x, y, opacity);
            if (std::fabs(c.value) <= 0.01f) break;
            const float o = c.x_step > 0 ? c.value : -c.value;
            neighbour(x, y + c.y_step, trace_coverage(c.k - o));
            neighbour(x, y - c.y_step, trace_coverage(c.k + o));
            break;
        }
        case RGN_CELL_STEP_Y: {
            paint(x, y, opacity);
            if (std::fabs(c.value) <= 0.01f) break;
            const float o = c.y_step > 0 ? c.value : -c.value;
            neighbour(x + c.x_step, y, trace_coverage(c.k - o));
            neighbour(x - c.x_step, y, trace_coverage(c.k + o));
            break;
        }
        case RGN_CELL_NORMAL:
            paint(x, y, opacity);
            if (std::fabs((1 - c.fx) * (1 - c.fy) - 1) <= 0.01f) break;
            neighbour(x, y + 1, c.fy * (1 - c.fx));
            neighbour(x + 1, y, c.fx * (1 - c.fy));
            neighbour(x + 1, y + 1, c.fx * c.fy);
            break;
        default:
            return 0;
    }
    return 1;
}

}  // namespace raster
