#include "board/tools/stroke_plot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "board/brush/pen_engine.h"
#include "board/tools/kest_enum_class.h"
#include "board/tools/pen_tools.h"
#include "board/tools/shape_regions.h"
#include "raster/region/region.h"

namespace board {

namespace {

void grow(raster::RECT* into, const raster::RECT& r) {
    if (!into || r.right <= r.left || r.bottom <= r.top) return;
    if (into->right <= into->left || into->bottom <= into->top) {
        *into = r;
        return;
    }
    into->left = std::min(into->left, r.left);
    into->top = std::min(into->top, r.top);
    into->right = std::max(into->right, r.right);
    into->bottom = std::max(into->bottom, r.bottom);
}

// One plot: selects the shared plot state, and ends and clears it when done.
class plot_scope {
public:
    plot_scope(const stroke_paint& paint, raster::RECT* changed) : m_changed(changed) {
        brush_plot_select(paint.size, paint.context);
    }
    ~plot_scope() { grow(m_changed, brush_plot_end()); }
    plot_scope(const plot_scope&) = delete;
    plot_scope& operator=(const plot_scope&) = delete;

private:
    raster::RECT* m_changed;
};

void plot_segment(draw_layer* layer, const kest_file_canvas& view, const stroke_paint& paint, float x0,
                  float y0, float x1, float y1) {
    view.screen_to_page_float(x0, y0);
    view.screen_to_page_float(x1, y1);
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
    brush_plot_segment(paint.paper, paint.colour, paint.clip, layer, x0, y0, x1, y1, paint.opacity);
}

}  // namespace

int stroke_plot_polyline(draw_layer* layer, const kest_file_canvas& view,
                         std::span<const raster::dib_point> points, const stroke_paint& paint,
                         raster::RECT* changed) {
    if (points.size() < 2 || !layer) return 0;
    plot_scope scope(paint, changed);
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        plot_segment(layer, view, paint, static_cast<float>(points[i].x), static_cast<float>(points[i].y),
                     static_cast<float>(points[i + 1].x), static_cast<float>(points[i + 1].y));
    return 1;
}

int stroke_plot_segments(draw_layer* layer, const kest_file_canvas& view,
                         std::span<const vq_segment> segments, const stroke_paint& paint,
                         raster::RECT* changed) {
    if (segments.empty() || !layer) return 0;
    plot_scope scope(paint, changed);
    for (const vq_segment& s : segments)
        plot_segment(layer, view, paint, static_cast<float>(s.x0), static_cast<float>(s.y0),
                     static_cast<float>(s.x1), static_cast<float>(s.y1));
    return 1;
}

int stroke_plot_points(draw_layer* layer, const kest_file_canvas& view, std::span<const vq_pointf> points,
                       const stroke_paint& paint, raster::RECT* changed) {
    if (points.size() < 2 || !layer) return 0;
    plot_scope scope(paint, changed);
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        plot_segment(layer, view, paint, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
    return 1;
}

int stroke_plot_ellipse(draw_layer* layer, const kest_file_canvas& view, int centre_x, int centre_y,
                        int radius_x, int radius_y, const stroke_paint& paint, raster::RECT* changed) {
    if (!layer) return 0;
    if (paint.size <= 1) {
        raster::rgn_region* region = raster::rgn_ellipse(centre_x, centre_y, radius_x, radius_y);
        if (!region) return 0;
        region = region_to_page(view, region);
        draw_layer_plot_cells(*layer, region, paint.colour, static_cast<float>(paint.opacity), paint.paper,
                              paint.clip);
        raster::RECT box{};
        if (raster::rgn_box_rect(region, &box)) grow(changed, box);
        raster::rgn_free(region);
        return 1;
    }
    const double rx = std::max(radius_x, 1);
    const double ry = std::max(radius_y, 1);
    const std::int64_t top = std::int64_t(centre_y) - std::max(radius_y, 1);
    const std::int64_t bottom = std::int64_t(centre_y) + std::max(radius_y, 1);
    plot_scope scope(paint, changed);
    bool have_first = false;
    int first_x = 0, first_y = 0;
    auto stamp = [&](std::int64_t row, int side) {
        const double dy = static_cast<double>(row - centre_y);
        const double w = rx * rx * (1 - dy * dy / (ry * ry));
        if (w < 0) return;
        const std::int32_t half = view_round(std::sqrt(w));
        if (half == kest_file_canvas::OUT_OF_RANGE) return;
        int x = static_cast<int>(std::clamp<std::int64_t>(std::int64_t(centre_x) + side * std::int64_t(half),
                                                          INT32_MIN + 1, INT32_MAX));
        int y = static_cast<int>(std::clamp<std::int64_t>(row, INT32_MIN + 1, INT32_MAX));
        view.screen_to_page(x, y);
        if (x == kest_file_canvas::OUT_OF_RANGE || y == kest_file_canvas::OUT_OF_RANGE) return;
        if (!have_first) {
            have_first = true;
            first_x = x;
            first_y = y;
        }
        brush_plot_point(layer, paint.clip, paint.colour, paint.opacity, paint.paper, x, y);
    };
    for (std::int64_t row = bottom; row >= top; --row) stamp(row, -1);
    for (std::int64_t row = top; row <= bottom; ++row) stamp(row, +1);
    if (have_first)
        brush_plot_point(layer, paint.clip, paint.colour, paint.opacity, paint.paper, first_x, first_y);
    return 1;
}

int vq_plot_polyline(const vq_line& line, draw_layer* layer, const kest_file_canvas& view,
                     const stroke_paint& paint, raster::RECT* changed) {
    std::vector<vq_segment> segments;
    for (std::int32_t i = 0; i < line.count(); ++i) segments.push_back(line[i]);
    return stroke_plot_segments(layer, view, segments, paint, changed);
}

int vq_plot_rect(const vq_rect& rect, draw_layer* layer, const kest_file_canvas& view,
                 const stroke_paint& paint, raster::RECT* changed) {
    raster::dib_point corners[5];
    for (std::size_t i = 0; i < 5; ++i) corners[i] = {rect.corners[i].x, rect.corners[i].y};
    return stroke_plot_polyline(layer, view, corners, paint, changed);
}

int vq_plot_arc(const vq_arc& arc, draw_layer* layer, const kest_file_canvas& view, const stroke_paint& paint,
                raster::RECT* changed) {
    if (arc.step == 0)
        return stroke_plot_ellipse(layer, view, arc.centre_x, arc.centre_y, arc.radius, arc.radius, paint,
                                   changed);
    const std::vector<vq_pointf> outline = arc.outline();
    return stroke_plot_points(layer, view, outline, paint, changed);
}

int vq_plot_ellipse(const vq_ellipse& ellipse, draw_layer* layer, const kest_file_canvas& view,
                    const stroke_paint& paint, raster::RECT* changed) {
    if (ellipse.angle == 0)
        return stroke_plot_ellipse(layer, view, ellipse.centre_x, ellipse.centre_y, ellipse.radius_x,
                                   ellipse.radius_y, paint, changed);
    const std::vector<vq_pointf> outline = ellipse.outline();
    return stroke_plot_points(layer, view, outline, paint, changed);
}

int tool_brush_size(const kest_enum_class& tool, int brush_kind) {
    return pen_tool_brush_size(brush_kind, tool.pen_width());
}

int draw_common_size(const kest_enum_class& tool) {
    int low = 0, high = 0;
    pen_kind_size_range_by_brush(1, &low, &high);
    const double raw = static_cast<double>(high) * static_cast<double>(tool.pen_width());
    const int s = std::isfinite(raw) ? static_cast<int>(std::clamp(raw, -1.0e9, 1.0e9)) : 0;
    if (s <= 1) return 1;
    return std::clamp(s / 2 * 2, low, std::max(low, high));
}

}  // namespace board
