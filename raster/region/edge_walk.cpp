// Edge walks that produce edge words: polygon edges, circles and circular arcs.
#include <cmath>
#include <cstdlib>

#include "raster/draw/trace.h"
#include "raster/region/region.h"

namespace raster {

namespace {

int sign(int v) {
    return (v > 0) - (v < 0);
}

// The x = 0 rings of the circle walk, stored as alpha byte 50.
constexpr float RING_COVERAGE = 0.19999999f;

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
    const int sx = sign(dx), sy = sign(dy);
    const int ax = std::abs(dx), ay = std::abs(dy);
    const float inv = 1.0f / (2.0f * std::sqrt(float(dx) * float(dx) + float(dy) * float(dy)));
    rgn_cell cell;
    cell.x_step = sx;
    cell.y_step = sy;
    int x = x0, y = y0, v = 0;
    if (2 * ay < 2 * ax) {
        cell.type = RGN_CELL_STEP_X;
        cell.k = 2.0f * float(dx) * inv;
        int e = 2 * ay - ax;
        const int inc_e = 2 * ay, inc_ne = 2 * ay - 2 * ax;
        for (;;) {
            cell.value = float(v) * inv;
            rgn_put_cell(region, x, y, rgn_pack_cell(cell), collector);
            if (x == x1) return;
            x += sx;
            if (e < 0) {
                v = e + ax;
                e += inc_e;
            } else {
                v = e - ax;
                e += inc_ne;
                y += sy;
            }
        }
    }
    cell.type = RGN_CELL_STEP_Y;
    cell.k = 2.0f * float(dy) * inv;
    int e = 2 * ax - ay;
    const int inc_e = 2 * ax, inc_ne = 2 * ax - 2 * ay;
    for (;;) {
        cell.value = float(v) * inv;
        rgn_put_cell(region, x, y, rgn_pack_cell(cell), collector);
        if (y == y1) return;
        y += sy;
        if (e < 0) {
            v = e + ay;
            e += inc_e;
        } else {
            v = e - ay;
            e += inc_ne;
            x += sx;
        }
    }
}

void rgn_circle_plot8(rgn_region* region, int cx, int cy, int px, int py, float coverage,
                      rgn_border_cal* collector) {
    const rgn_cell_word w = rgn_alpha_word(coverage);
    const int offsets[8][2] = {{px, py},   {py, px},   {py, -px}, {px, -py},
                               {-px, -py}, {-py, -px}, {-py, px}, {-px, py}};
    for (const auto& o : offsets) rgn_put_cell(region, cx + o[0], cy + o[1], w, collector);
}

void rgn_circle_plot4(rgn_region* region, int cx, int cy, int px, int py, float coverage,
                      rgn_border_cal* collector) {
    const rgn_cell_word w = rgn_alpha_word(coverage);
    const int offsets[4][2] = {{px, py}, {-px, py}, {px, -py}, {-px, -py}};
    for (const auto& o : offsets) rgn_put_cell(region, cx + o[0], cy + o[1], w, collector);
}

void rgn_sector_plot8(int start, rgn_region* region, int cx, int cy, int sweep, int px, int py,
                      float coverage, rgn_border_cal* collector) {
    const rgn_cell_word w = rgn_alpha_word(coverage);
    const int offsets[8][2] = {{px, py},   {py, px},   {py, -px}, {px, -py},
                               {-px, -py}, {-py, -px}, {-py, px}, {-px, py}};
    for (const auto& o : offsets) {
        if (arc_contains(offset_degrees(o[0], o[1]), start, sweep))
            rgn_put_cell(region, cx + o[0], cy + o[1], w, collector);
    }
}

void rgn_sector_plot4(int start, rgn_region* region, int cx, int cy, int sweep, int px, int py,
                      float coverage, rgn_border_cal* collector) {
    const rgn_cell_word w = rgn_alpha_word(coverage);
    const int offsets[4][2] = {{px, py}, {-px, py}, {px, -py}, {-px, -py}};
    for (const auto& o : offsets) {
        if (arc_contains(offset_degrees(o[0], o[1]), start, sweep))
            rgn_put_cell(region, cx + o[0], cy + o[1], w, collector);
    }
}

void rgn_circle_edge(rgn_region* region, int cx, int cy, int r, rgn_border_cal* collector) {
    if (region == nullptr || r <= 0) return;
    const float g = 1.0f / (2.0f * float(r) * 1.4142f);
    auto plot8 = [&](int px, int py, float c) { rgn_circle_plot8(region, cx, cy, px, py, c, collector); };
    auto plot4 = [&](int px, int py, float c) { rgn_circle_plot4(region, cx, cy, px, py, c, collector); };
    plot8(0, r, 1.0f);
    plot8(0, r + 1, RING_COVERAGE);
    plot8(0, r - 1, RING_COVERAGE);
    circle_close(circle_walk(r, g, plot8), plot4, plot8);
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
    plot8(0, r + 1, RING_COVERAGE);
    plot8(0, r - 1, RING_COVERAGE);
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
