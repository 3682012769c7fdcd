// Painting region cells into 24-bit DIBs, and the two region-based outline drawers.
#include <cmath>

#include "raster/draw/draw.h"
#include "raster/draw/trace.h"
#include "raster/region/region.h"

namespace raster {

namespace {

bool counts_as_opaque(float opacity) {
    return std::fabs(opacity - 1.0f) <= 0.01f;
}

}  // namespace

void rgn_plot_cell(packed_dib* dib, int x, int y, rgn_cell_word word, COLORREF colour, float opacity,
                   bool invert) {
    if (word == 0) return;
    if (word == RGN_INSIDE) {
        dib_set_pixel(dib, x, y, colour, opacity, invert);
        return;
    }
    if (!rgn_is_edge(word)) return;
    const rgn_cell c = rgn_unpack_cell(word);
    switch (c.type) {
        case RGN_CELL_ALPHA:
            dib_set_pixel(dib, x, y, colour, c.value * opacity, invert);
            break;
        case RGN_CELL_STEP_X: {
            const float o = c.x_step < 1 ? -c.value : c.value;
            dib_set_pixel(dib, x, y, colour, trace_coverage(c.value) * opacity, invert);
            dib_set_pixel(dib, x, y + c.y_step, colour, trace_coverage(c.k - o) * opacity, false);
            dib_set_pixel(dib, x, y - c.y_step, colour, trace_coverage(c.k + o) * opacity, false);
            break;
        }
        case RGN_CELL_STEP_Y: {
            const float o = c.y_step < 1 ? -c.value : c.value;
            dib_set_pixel(dib, x, y, colour, trace_coverage(c.value) * opacity, invert);
            dib_set_pixel(dib, x + c.x_step, y, colour, trace_coverage(c.k - o) * opacity, false);
            dib_set_pixel(dib, x - c.x_step, y, colour, trace_coverage(c.k + o) * opacity, false);
            break;
        }
        case RGN_CELL_NORMAL:
            dib_set_pixel(dib, x, y, colour, (1 - c.fx) * (1 - c.fy) * opacity, invert);
            dib_set_pixel(dib, x + 1, y, colour, c.fx * (1 - c.fy) * opacity, false);
            dib_set_pixel(dib, x, y + 1, colour, c.fy * (1 - c.fx) * opacity, false);
            dib_set_pixel(dib, x + 1, y + 1, colour, c.fx * c.fy * opacity, false);
            break;
        default:
            break;
    }
}

int rgn_plot_cell_clipped(packed_dib* dib, int x, int y, rgn_cell_word word, COLORREF colour, float opacity,
                          bool invert, const rgn_region* clip, CellDecoding decoding) {
    if (word == 0) return 0;
    if (word == RGN_INSIDE || decoding == CellDecoding::Off || !rgn_is_edge(word)) {
        dib_set_pixel(dib, x, y, colour, opacity, invert);
        return 0;
    }
    const float reduced = counts_as_opaque(opacity) ? opacity : opacity * 0.2f;
    // Neighbours that are inside cells of the clip get painted there anyway; a lighter touch keeps
    // them from being darkened twice.
    auto neighbour = [&](int nx, int ny, float weight) {
        const float o = rgn_is_inside(clip, nx, ny) ? reduced : opacity;
        dib_set_pixel(dib, nx, ny, colour, weight * o, false);
    };
    const rgn_cell c = rgn_unpack_cell(word);
    switch (c.type) {
        case RGN_CELL_ALPHA:
            dib_set_pixel(dib, x, y, colour, c.value * opacity, invert);
            return 0;
        case RGN_CELL_STEP_X: {
            dib_set_pixel(dib, x, y, colour, opacity, invert);
            if (std::fabs(c.value) <= 0.01f) return 0;
            const float o = c.x_step > 0 ? c.value : -c.value;
            neighbour(x, y + c.y_step, trace_coverage(c.k - o));
            neighbour(x, y - c.y_step, trace_coverage(c.k + o));
            return 0;
        }
        case RGN_CELL_STEP_Y: {
            dib_set_pixel(dib, x, y, colour, opacity, invert);
            if (std::fabs(c.value) <= 0.01f) return 0;
            const float o = c.y_step > 0 ? c.value : -c.value;
            neighbour(x + c.x_step, y, trace_coverage(c.k - o));
            neighbour(x - c.x_step, y, trace_coverage(c.k + o));
            return 0;
        }
        case RGN_CELL_NORMAL:
            dib_set_pixel(dib, x, y, colour, opacity, invert);
            if (std::fabs((1 - c.fx) * (1 - c.fy) - 1) <= 0.01f) return 0;
            neighbour(x, y + 1, c.fy * (1 - c.fx));
            neighbour(x + 1, y, c.fx * (1 - c.fy));
            neighbour(x + 1, y + 1, c.fx * c.fy);
            return 0;
        default:
            return c.type;
    }
}

void rgn_draw_cells(packed_dib* dib, const rgn_region* region, COLORREF colour, float opacity, bool invert) {
    if (region == nullptr || dib_width(dib) <= 0) return;
    for (int i = 0; i < region->cell_count; ++i) {
        const rgn_cell_entry& e = region->cell_list[i];
        rgn_plot_cell(dib, region->x + e.x, region->y + e.y, e.word, colour, opacity, invert);
    }
}

int dib_fill_ellipse(packed_dib* dib, int cx, int cy, int rx, int ry, COLORREF colour, float opacity,
                     bool invert) {
    if (rx <= 0 || ry <= 0 || dib_width(dib) <= 0) return 0;
    rgn_region* r = rgn_ellipse(cx, cy, rx, ry);
    if (r == nullptr) return 0;
    rgn_draw_cells(dib, r, colour, opacity, invert);
    rgn_free(r);
    return 1;
}

int dib_fill_round_rect(packed_dib* dib, int cx, int cy, int half_width, int half_height, int radius,
                        COLORREF colour, float opacity, bool invert) {
    if (half_width <= 0 || half_height <= 0 || radius <= 0 || dib_width(dib) <= 0) return 0;
    rgn_region* r = rgn_round_rect(cx, cy, half_width, half_height, radius);
    if (r == nullptr) return 0;
    rgn_draw_cells(dib, r, colour, opacity, invert);
    rgn_free(r);
    return 1;
}

}  // namespace raster
