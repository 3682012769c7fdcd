#pragma once
// The stroke plotters of the shape tools: points in back-buffer coordinates, mapped onto the page
// through the view and laid into the drawing layer with the brush engine's plot operations (one plot
// at a time), and the sizes the shape tools paint with.

#include <span>

#include "board/brush/brush_engine.h"
#include "board/page/draw_layer.h"
#include "board/recognise/vq_line.h"
#include "board/recognise/vq_point.h"
#include "board/recognise/vq_shapes.h"
#include "board/view/kest_file_canvas.h"
#include "raster/dib/packed_dib.h"
#include "raster/draw/point_list.h"

namespace board {

class kest_enum_class;

// What every plot paints with; the clip is the document's selection (null: none).
struct stroke_paint {
    brush_context* context = nullptr;
    int size = 1;
    raster::COLORREF colour = 0;
    const raster::packed_dib* paper = nullptr;
    double opacity = 1;
    const raster::rgn_region* clip = nullptr;
};

// Each returns 1 when it plotted and adds the page rectangle it changed to `changed` (may be null).
int stroke_plot_polyline(draw_layer* layer, const kest_file_canvas& view,
                         std::span<const raster::dib_point> points, const stroke_paint& paint,
                         raster::RECT* changed = nullptr);
int stroke_plot_segments(draw_layer* layer, const kest_file_canvas& view,
                         std::span<const vq_segment> segments, const stroke_paint& paint,
                         raster::RECT* changed = nullptr);
int stroke_plot_points(draw_layer* layer, const kest_file_canvas& view, std::span<const vq_pointf> points,
                       const stroke_paint& paint, raster::RECT* changed = nullptr);
int stroke_plot_ellipse(draw_layer* layer, const kest_file_canvas& view, int centre_x, int centre_y,
                        int radius_x, int radius_y, const stroke_paint& paint,
                        raster::RECT* changed = nullptr);

// The recogniser's shapes as brush strokes.
int vq_plot_polyline(const vq_line& line, draw_layer* layer, const kest_file_canvas& view,
                     const stroke_paint& paint, raster::RECT* changed = nullptr);
int vq_plot_rect(const vq_rect& rect, draw_layer* layer, const kest_file_canvas& view,
                 const stroke_paint& paint, raster::RECT* changed = nullptr);
int vq_plot_arc(const vq_arc& arc, draw_layer* layer, const kest_file_canvas& view, const stroke_paint& paint,
                raster::RECT* changed = nullptr);
int vq_plot_ellipse(const vq_ellipse& ellipse, draw_layer* layer, const kest_file_canvas& view,
                    const stroke_paint& paint, raster::RECT* changed = nullptr);

// The tool's brush size: the kind's maximum times the pen width, made even toward zero and clamped to
// the kind's range.
int tool_brush_size(const kest_enum_class& tool, int brush_kind);
// The line, rectangle and ellipse tools' size for brush kind 1: 1 for s <= 1, else even and at most the
// kind's maximum.
int draw_common_size(const kest_enum_class& tool);

}  // namespace board
