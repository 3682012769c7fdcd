// Edge walks that produce edge words: polygon edges, circles and circular arcs.
#include <cmath>
#include <cstdlib>

#include "raster/draw/line_walk.h"
#include "raster/draw/trace.h"
#include "raster/region/circle_rim.h"
#include "raster/region/region.h"

namespace raster {

namespace {

int sign(int v) {
    return (v > 0) - (v < 0);
}

}  // namespace

void rgn_edge_aa(rgn_region* region, int x0, int y0, int x1, int y1, rgn_border_cal* collector) {
    if (region == nullptr) return;
    const int dx = x1 - x0, dy = y1 - y0;
    if (dx == 0 && dy == 0) {
        // Repeated points are ordinary input (flattened curves hold every joint twice); a zero-length
        // edge has no direction, so it marks its point as a hard rim instead of dividing by zero.
        rgn_put_cell(region, x0, y0, RGN_FULL_ALPHA, collector);
        return;
    }
    const bool x_major = line_walk_x_major(dx, dy);
    const float inv = 1.0f / (2.0f * std::sqrt(float(dx) * float(dx) + float(dy) * float(dy)));
    rgn_cell cell;
    cell.x_step = sign(dx);
    cell.y_step = sign(dy);
    cell.type = x_major ? RGN_CELL_STEP_X : RGN_CELL_STEP_Y;
    cell.k = 2.0f * float(x_major ? dx : dy) * inv;
    line_walk(x0, y0, x1, y1, [&](int x, int y, int v) {
        cell.value = float(v) * inv;
        rgn_put_cell(region, x, y, rgn_pack_cell(cell), collector);
    });
}

void rgn_circle_plot8(rgn_region* region, int cx, int cy, int px, int py, float coverage,
                      rgn_border_cal* collector) {
    const rgn_cell_word w = rgn_alpha_word(coverage);
    circle_mirror8(px, py, [&](int ox, int oy) { rgn_put_cell(region, cx + ox, cy + oy, w, collector); });
}

void rgn_circle_plot4(rgn_region* region, int cx, int cy, int px, int py, float coverage,
                      rgn_border_cal* collector) {
    const rgn_cell_word w = rgn_alpha_word(coverage);
    circle_mirror4(px, py, [&](int ox, int oy) { rgn_put_cell(region, cx + ox, cy + oy, w, collector); });
}

void rgn_sector_plot8(int start, rgn_region* region, int cx, int cy, int sweep, int px, int py,
                      float coverage, rgn_border_cal* collector) {
    const rgn_cell_word w = rgn_alpha_word(coverage);
    circle_mirror8(px, py, [&](int ox, int oy) {
        if (arc_contains(offset_degrees(ox, oy), start, sweep))
            rgn_put_cell(region, cx + ox, cy + oy, w, collector);
    });
}

void rgn_sector_plot4(int start, rgn_region* region, int cx, int cy, int sweep, int px, int py,
                      float coverage, rgn_border_cal* collector) {
    const rgn_cell_word w = rgn_alpha_word(coverage);
    circle_mirror4(px, py, [&](int ox, int oy) {
        if (arc_contains(offset_degrees(ox, oy), start, sweep))
            rgn_put_cell(region, cx + ox, cy + oy, w, collector);
    });
}

void rgn_circle_edge(rgn_region* region, int cx, int cy, int r, rgn_border_cal* collector) {
    if (region == nullptr || r <= 0) return;
    rgn_circle_rim(
        r, [&](int ox, int oy, rgn_cell_word w) { rgn_put_cell(region, cx + ox, cy + oy, w, collector); });
}

void rgn_sector_edge(rgn_region* region, int cx, int cy, int r, int start, int sweep,
                     rgn_border_cal* collector) {
    if (region == nullptr || r <= 0) return;
    const float g = 1.0f / (2.0f * float(r) * 1.4142f);
    auto plot8 = [&](int px, int py, float c) {
        rgn_sector_plot8(start, region, cx, cy, sweep, px, py, c, collector);
    };
    auto plot4 = [&](int px, int py, float c) {
        rgn_sector_plot4(start, region, cx, cy, sweep, px, py, c, collector);
    };
    plot8(0, r, 1.0f);
    plot8(0, r + 1, RGN_RING_COVERAGE);
    plot8(0, r - 1, RGN_RING_COVERAGE);
    const CircleClosing c = circle_walk(r, g, plot8);
    if (c.x1 == c.y1) {
        plot4(c.x1, c.y1, c.mid);
    } else {
        plot4(c.x1, c.x1, c.dn);
        plot4(c.y1, c.y1, c.side);
        plot8(c.x1, c.y1, c.mid);
    }
    plot8(c.x1, c.y1 + 1, c.up);
}

}  // namespace raster
