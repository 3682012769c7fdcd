#pragma once
// The brush engine: a context built once for a brush kind and size, which then carries one stroke at a
// time, stamping its tip along the pointer path into a page's ink. Segment entry points serve the shape
// plotters. UI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/brush/brush_tips.h"
#include "board/page/draw_layer.h"
#include "raster/dib/packed_dib.h"

namespace raster {
struct rgn_region;
}

namespace board {

// What a single-coat stroke remembers, per pixel: the coverage reached so far and the pixel as it was
// before the stroke first painted it. Kept in tiles made on first touch, so that a stroke costs memory
// and time for the part of the layer it reaches only.
class single_coat_map {
public:
    static constexpr int TILE = 64;
    struct tile {
        std::uint8_t coverage[TILE * TILE];
        std::uint8_t saved[TILE * TILE * 4];  // blue, green, red, alpha
    };
    // False when the tile table cannot be allocated or the size is empty.
    bool reset(int width, int height);
    // The tile holding layer pixel (x, y), zeroed when new; null outside the map or when allocation fails.
    tile* at(int x, int y);
    static int offset(int x, int y) { return (y % TILE) * TILE + x % TILE; }

private:
    std::vector<std::unique_ptr<tile>> m_tiles;
    int m_width = 0, m_height = 0, m_columns = 0;
};

struct brush_context {
    std::uint32_t built = 0;
    std::int32_t eraser = 0;
    draw_layer* layer = nullptr;  // not owned; taken at each begin and continue
    std::int32_t layer_width = 0, layer_height = 0;
    const raster::packed_dib* paper = nullptr;  // not owned
    const raster::rgn_region* clip = nullptr;   // not owned; null = no clip
    std::uint32_t kind = 0;
    // Single-coat strokes: the ink as it was before the stroke and the coverage reached so far.
    std::unique_ptr<single_coat_map> single_coat;
    draw_layer* stroke_layer = nullptr;  // the layer the single-coat map belongs to
    raster::COLORREF colour = 0;
    double opacity = 1;
    raster::RECT changed{};
    brush_tip_store tips;

    double last_x = 0, last_y = 0, new_x = 0, new_y = 0;
    double last_pressure = 0, new_pressure = 0;
    std::uint32_t started = 0;
    std::uint32_t pressure_flag = 0;
    double carried = 0;
    std::int32_t phase = 1;
    std::uint32_t first_stamp = 1;

    std::vector<raster::COLORREF> relief;  // shaded colours of one stroke, 2 x side x side

    double spacing = 0, min_flow = 0, tone_a = 0, tone_b = 1, flow_factor = 1, radius_factor = 1,
           falloff_scale = 1, intensity = 1;
    std::uint8_t min_coverage = 0;
    double relief_radius = 1;

    // Called with every stamp's centre and pressure before it is painted (tests and tools).
    std::function<void(double x, double y, double pressure)> on_stamp;

    brush_context() = default;
    brush_context(const brush_context&) = delete;
    brush_context& operator=(const brush_context&) = delete;
};

// Frees everything the context owns and returns it to the unbuilt state.
void brush_clear(brush_context& context);

int brush_build(int kind, brush_context& context, int eraser, int size, const std::string& folder);
int brush_copy(brush_context& target, const brush_context& source);
int brush_begin_stroke(draw_layer* layer, brush_context& context, double x, double y, double pressure,
                       int pressure_flag);
int brush_continue_stroke(draw_layer* layer, brush_context& context, const raster::rgn_region* clip, double x,
                          double y, double opacity, double pressure, raster::COLORREF colour,
                          const raster::packed_dib* paper, int pressure_flag, raster::RECT* out);
int brush_end_stroke(brush_context& context);
int brush_reset(brush_context& context);
// Which vector paths the opacity look-ups take: 0 the plain loops, 1 the 16-wide ones, 2 also byte
// permutes. Tests limit them to compare each with the plain loops; the level then taken is returned.
int brush_limit_vector_paths(int most);
int brush_draw_segment(brush_context& context, draw_layer* layer, const raster::rgn_region* clip, double x0,
                       double y0, double x1, double y1, double opacity, raster::COLORREF colour,
                       const raster::packed_dib* paper, double pressure, raster::RECT* out);

// ---- Segment plotting for the shape tools (one plot at a time) ---------------------------------
struct brush_plot_state {
    brush_context* context = nullptr;
    std::int32_t width = 0;
    std::uint32_t first_point = 0;
    raster::RECT changed{};
};
brush_plot_state& brush_plot_current();

void brush_plot_select(int width, brush_context* context);
void brush_plot_segment(const raster::packed_dib* paper, raster::COLORREF colour,
                        const raster::rgn_region* clip, draw_layer* layer, double x0, double y0, double x1,
                        double y1, double opacity);
void brush_plot_line_pixels(const raster::packed_dib* paper, raster::COLORREF colour,
                            const raster::rgn_region* clip, draw_layer* layer, double x0, double y0,
                            double x1, double y1, double opacity);
void brush_plot_pixel(const raster::packed_dib* paper, raster::COLORREF colour,
                      const raster::rgn_region* clip, draw_layer* layer, float x, float y, double opacity);
// The first point of a plot begins a stroke, later ones continue it with pressure 1.
void brush_plot_point(draw_layer* layer, const raster::rgn_region* clip, raster::COLORREF colour,
                      double opacity, const raster::packed_dib* paper, double x, double y);
// Ends the plot's stroke and clears the state; returns the plot's changed rectangle.
raster::RECT brush_plot_end();

// ---- Colours ----------------------------------------------------------------------------------
struct hsl_colour {
    double h = 0, s = 0, l = 0;
};
hsl_colour rgb_to_hsl(raster::COLORREF colour);
raster::COLORREF hsl_to_rgb(double h, double l, double s);

// The paper coverage factor 0..1 at a layer pixel; 1 without paper.
double brush_paper_factor(const raster::packed_dib* paper, int x, int y);

}  // namespace board
