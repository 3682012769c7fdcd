// Whole-grid operations: trimming, hardening, the soft mask and the cell list.
#include <algorithm>
#include <cstring>

#include "raster/region/region.h"

namespace raster {

namespace {

rgn_cell_word at(const rgn_region* r, int bx, int by) {
    return r->cells[std::size_t(by) * std::size_t(r->width) + std::size_t(bx)];
}

// A value above this in the box-averaged mask is inside (on the box border never).
constexpr int RESAMPLE_INSIDE_ABOVE = 215;

}  // namespace

void rgn_trim(rgn_region* r) {
    if (r == nullptr || r->cells == nullptr) return;
    int min_x = r->width, max_x = -1, min_y = r->height, max_y = -1;
    for (int by = 0; by < r->height; ++by) {
        for (int bx = 0; bx < r->width; ++bx) {
            if (at(r, bx, by) == 0) continue;
            min_x = std::min(min_x, bx);
            max_x = std::max(max_x, bx);
            min_y = std::min(min_y, by);
            max_y = std::max(max_y, by);
        }
    }
    if (max_x < 0) return;  // nothing would remain
    const int mx = std::min(min_x, r->width - 1 - max_x);
    const int my = std::min(min_y, r->height - 1 - max_y);
    if (mx == 0 && my == 0) return;
    rgn_dealwith_cal scope(r);
    const int w = r->width - 2 * mx, h = r->height - 2 * my;
    rgn_cell_word* cells = rgn_alloc_cells(w, h);
    if (cells == nullptr) return;
    for (int by = 0; by < h; ++by) {
        std::memcpy(cells + std::size_t(by) * std::size_t(w), r->cells + std::size_t(by + my) * r->width + mx,
                    std::size_t(w) * sizeof(rgn_cell_word));
    }
    dib_mem_free(r->cells);
    r->cells = cells;
    r->x += mx;
    r->y += my;
    r->width = w;
    r->height = h;
    rgn_shift_cell_list(r, -mx, -my);
    rgn_clear_shape(r);
}

void rgn_harden_cells(rgn_region* r) {
    if (r == nullptr || r->cells == nullptr) return;
    rgn_cell_word* out = rgn_alloc_cells(r->width, r->height);
    if (out == nullptr) return;
    for (int by = 0; by < r->height; ++by) {
        for (int bx = 0; bx < r->width; ++bx) {
            if (at(r, bx, by) == 0) continue;
            bool all = bx > 0 && by > 0 && bx + 1 < r->width && by + 1 < r->height;
            for (int oy = -1; oy <= 1 && all; ++oy) {
                for (int ox = -1; ox <= 1 && all; ++ox) all = at(r, bx + ox, by + oy) != 0;
            }
            out[std::size_t(by) * r->width + bx] = all ? RGN_INSIDE : RGN_FULL_ALPHA;
        }
    }
    dib_mem_free(r->cells);
    r->cells = out;
}

packed_dib* rgn_render_mask(const rgn_region* r, const float kernel[9]) {
    if (r == nullptr || r->cells == nullptr || kernel == nullptr) return nullptr;
    packed_dib* mask = dib_create(r->width, r->height, false, 0);
    if (mask == nullptr) return nullptr;
    float sum = 0.0f;
    for (int i = 0; i < 9; ++i) sum += kernel[i];
    for (int by = 0; by < r->height; ++by) {
        const bool outer_row = by == 0 || by + 1 == r->height;
        for (int bx = 0; bx < r->width; ++bx) {
            const bool outer = outer_row || bx == 0 || bx + 1 == r->width;
            const bool centre = at(r, bx, by) != 0;
            float v = 0.0f;
            for (int oy = -1; oy <= 1; ++oy) {
                for (int ox = -1; ox <= 1; ++ox) {
                    const int nx = bx + ox, ny = by + oy;
                    const bool in_box = nx >= 0 && ny >= 0 && nx < r->width && ny < r->height;
                    bool counts = in_box && at(r, nx, ny) != 0;
                    // On the box's outer ring a missing or empty neighbour stands in for the centre.
                    if (outer && !counts) counts = centre;
                    if (counts) v += 255.0f * kernel[(oy + 1) * 3 + (ox + 1)];
                }
            }
            if (sum > 1.0f) v /= sum;
            *dib_pixel_ptr(mask, bx, by) = std::uint8_t(std::clamp(v, 0.0f, 255.0f));
        }
    }
    return mask;
}

void rgn_resample_cells(rgn_region* r) {
    static const float BOX[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    packed_dib* mask = rgn_render_mask(r, BOX);
    if (mask == nullptr) return;
    for (int by = 0; by < r->height; ++by) {
        const bool border_row = by == 0 || by + 1 == r->height;
        for (int bx = 0; bx < r->width; ++bx) {
            const int v = *dib_pixel_ptr(mask, bx, by);
            const bool border = border_row || bx == 0 || bx + 1 == r->width;
            rgn_cell_word w = 0;
            if (v > RESAMPLE_INSIDE_ABOVE && !border) {
                w = RGN_INSIDE;
            } else if (v != 0) {
                w = rgn_alpha_word(float(v) / 255.0f);
            }
            r->cells[std::size_t(by) * r->width + bx] = w;
        }
    }
    dib_free(mask);
}

void rgn_build_cell_list(rgn_region* r) {
    if (r == nullptr || r->cells == nullptr) return;
    rgn_border_cal collector;
    collector.reset(r);
    for (int by = 0; by < r->height; ++by) {
        for (int bx = 0; bx < r->width; ++bx) {
            const rgn_cell_word w = at(r, bx, by);
            if (w != 0 && w != RGN_INSIDE) collector.add_box(bx, by, w);
        }
    }
    collector.commit();
}

}  // namespace raster
