#pragma once
// A region: the soft-edged area of a selection, an eraser stroke, the spotlight hole or a clip. A grid
// of cell words over its box (one per canvas pixel), the list of its edge cells for drawing outlines,
// and a description of the shape it was built from so that tools can redraw and move it.

#include <cstdint>

#include "raster/dib/packed_dib.h"
#include "raster/draw/bezier.h"
#include "raster/draw/point_list.h"
#include "raster/region/cell_word.h"

namespace raster {

enum rgn_kind : std::int32_t {
    RGN_KIND_NONE = 0,
    RGN_KIND_POLYGON = 1,
    RGN_KIND_RECTANGLE = 2,  // an axis-aligned rectangle given as a 4-point polygon
    RGN_KIND_ELLIPSE = 3,
    RGN_KIND_SECTOR = 4,
    RGN_KIND_ROUND_RECT = 5,
    RGN_KIND_BEZIER = 6,
};

// An edge cell in box coordinates.
struct rgn_cell_entry {
    std::int32_t x;
    std::int32_t y;
    rgn_cell_word word;
};

// Every pointer member is a counted block owned by the region.
struct rgn_region {
    std::int32_t x;  // canvas position of the box's top-left cell
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
    rgn_cell_word* cells;  // width x height, rows from the top
    std::int32_t kind;
    std::int32_t outline_count;
    dib_point* outline;  // polygon points or Bezier control points
    // centre x, centre y, radius x or half-width, radius y or half-height, corner radius, start, sweep
    std::int32_t params[7];
    std::int32_t extra;  // Bezier outlines: 1 for separate groups of 4
    std::int32_t cell_count;
    rgn_cell_entry* cell_list;
};

// ---- The edge collector ---------------------------------------------------------------------
class rgn_border_cal {
public:
    void reset(rgn_region* region);
    // Canvas coordinates: ignored outside the box, and when equal to the last entry's position.
    void add_canvas(int x, int y, rgn_cell_word word);
    void add_box(int x, int y, rgn_cell_word word);
    // The region's cell list becomes a copy of the entries (or empty).
    void commit();
    int count() const { return m_entries.count(); }
    const rgn_cell_entry* entries() const { return m_entries.items(); }

private:
    class entry_list : public detail::counted_list<rgn_cell_entry> {
    public:
        using counted_list::append;
    };
    entry_list m_entries;
    rgn_region* m_region = nullptr;
};

// The scope of a post-processing step on one region (the flat ellipse and the trim).
struct rgn_dealwith_cal {
    explicit rgn_dealwith_cal(rgn_region* r) : region(r) {}
    ~rgn_dealwith_cal() { region = nullptr; }
    rgn_region* region;
};

// i / 255 for i = 0..255; null until blend_init_alpha_table ran.
extern const float* blend_alpha_table;
int blend_init_alpha_table();
inline float blend_alpha(std::uint8_t m) {
    return blend_alpha_table != nullptr ? blend_alpha_table[m] : float(m) / 255.0f;
}

// Limits for region boxes: sizes arrive from caller points and view scaling.
constexpr std::int64_t RGN_MAX_CELLS = std::int64_t(64) << 20;

// ---- Record and queries ---------------------------------------------------------------------
[[nodiscard]] rgn_region* rgn_alloc(int width, int height, int x, int y);
// The same with the cells left unset, for a builder that writes every one.
[[nodiscard]] rgn_region* rgn_alloc_unset(int width, int height, int x, int y);
void rgn_free(rgn_region* region);
[[nodiscard]] rgn_cell_word* rgn_alloc_cells(int width, int height);
int rgn_box_rect(const rgn_region* region, RECT* rect);
void rgn_set_outline(int count, rgn_region* region, int kind, const dib_point* points);
void rgn_clear_shape(rgn_region* region);
// Canvas lookup. Without a region everything is inside (1, out = inside). Outside the box the result is
// 0 but out is still set to the inside word, so callers must use the result, not out.
int rgn_cell_at(const rgn_region* region, int x, int y, rgn_cell_word* out);
int rgn_is_inside(const rgn_region* region, int x, int y);
void rgn_shift_cell_list(rgn_region* region, int dx, int dy);
void rgn_offset(rgn_region* region, int dx, int dy);
// rect intersected with the region's box; without a region, rect itself. 0 when empty.
int rgn_clip_rect(const RECT* rect, RECT* out, const rgn_region* region);

struct rgn_edge {
    int x0, y0, x1, y1;
};
// Crossing of an edge with a row: 0 none, 1 one x, 2 a horizontal edge lying on the row (both ends).
int rgn_edge_cross(const rgn_edge& edge, int row, float out[2]);

// ---- Builders -------------------------------------------------------------------------------
[[nodiscard]] rgn_region* rgn_from_polygon(const dib_point* points, int count);
[[nodiscard]] rgn_region* rgn_circle(int cx, int cy, int r);
[[nodiscard]] rgn_region* rgn_ellipse(int cx, int cy, int rx, int ry);
[[nodiscard]] rgn_region* rgn_ellipse_aa(int cx, int cy, int rx, int ry);
[[nodiscard]] rgn_region* rgn_ellipse_flat(int cx, int cy, int rx, int ry);
[[nodiscard]] rgn_region* rgn_sector(int cx, int cy, int r, int start, int sweep);
[[nodiscard]] rgn_region* rgn_round_rect(int cx, int cy, int half_width, int half_height, int radius);
[[nodiscard]] rgn_region* rgn_from_bezier(BezierLayout layout, const dib_point* points, int n);

// ---- Whole-grid operations ------------------------------------------------------------------
void rgn_trim(rgn_region* region);
void rgn_harden_cells(rgn_region* region);
// An 8-bit DIB of the box: the 3 x 3 kernel (row by row) over the non-zero cells.
[[nodiscard]] packed_dib* rgn_render_mask(const rgn_region* region, const float kernel[9]);
void rgn_resample_cells(rgn_region* region);
void rgn_build_cell_list(rgn_region* region);

// ---- Edge walks: words into the grid (cells outside the box skipped) and the collector ---------
void rgn_edge_aa(rgn_region* region, int x0, int y0, int x1, int y1, rgn_border_cal* collector);
void rgn_circle_plot8(rgn_region* region, int cx, int cy, int px, int py, float coverage,
                      rgn_border_cal* collector);
void rgn_circle_plot4(rgn_region* region, int cx, int cy, int px, int py, float coverage,
                      rgn_border_cal* collector);
void rgn_circle_edge(rgn_region* region, int cx, int cy, int r, rgn_border_cal* collector);
void rgn_sector_plot8(int start, rgn_region* region, int cx, int cy, int sweep, int px, int py,
                      float coverage, rgn_border_cal* collector);
void rgn_sector_plot4(int start, rgn_region* region, int cx, int cy, int sweep, int px, int py,
                      float coverage, rgn_border_cal* collector);
void rgn_sector_edge(rgn_region* region, int cx, int cy, int r, int start, int sweep,
                     rgn_border_cal* collector);
// Writes a word at a canvas cell (ignored outside the box) and adds it to the collector when given.
void rgn_put_cell(rgn_region* region, int x, int y, rgn_cell_word word, rgn_border_cal* collector);

// ---- Plotting into 24-bit DIBs --------------------------------------------------------------
void rgn_plot_cell(packed_dib* dib, int x, int y, rgn_cell_word word, COLORREF colour, float opacity,
                   bool invert);
enum class CellDecoding { Off, On };  // off: every non-zero word paints like an inside cell
// Returns the word's type for types it cannot paint, else 0.
int rgn_plot_cell_clipped(packed_dib* dib, int x, int y, rgn_cell_word word, COLORREF colour, float opacity,
                          bool invert, const rgn_region* clip, CellDecoding decoding);
// The rim only: every entry of the cell list.
void rgn_draw_cells(packed_dib* dib, const rgn_region* region, COLORREF colour, float opacity, bool invert);

}  // namespace raster
