#include "board/tools/shape_regions.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "raster/draw/bezier.h"
#include "raster/draw/draw.h"

namespace board {

namespace {

bool in_range(std::int32_t v) {
    return v != kest_file_canvas::OUT_OF_RANGE;
}

// A length on the page as a whole number of pixels; 0 when it does not fit.
int page_length(const kest_file_canvas& view, int length) {
    const std::int32_t v = view_round(view.scale_to_page(static_cast<float>(length)));
    return in_range(v) ? v : 0;
}

raster::rgn_region* rebuild_polygon(const kest_file_canvas& view, const raster::rgn_region* region) {
    if (region->outline_count <= 0 || !region->outline) return nullptr;
    std::vector<raster::dib_point> points(static_cast<std::size_t>(region->outline_count));
    for (std::size_t i = 0; i < points.size(); ++i) {
        int x = region->outline[i].x;
        int y = region->outline[i].y;
        view.screen_to_page(x, y);
        if (!in_range(x) || !in_range(y)) return nullptr;
        points[i] = {x, y};
    }
    if (region->kind == raster::RGN_KIND_BEZIER)
        return raster::rgn_from_bezier(
            region->extra == 1 ? raster::BezierLayout::Separate : raster::BezierLayout::Shared, points.data(),
            static_cast<int>(points.size()));
    return raster::rgn_from_polygon(points.data(), static_cast<int>(points.size()));
}

raster::rgn_region* rebuild_centred(const kest_file_canvas& view, const raster::rgn_region* region) {
    int cx = region->params[0];
    int cy = region->params[1];
    view.screen_to_page(cx, cy);
    if (!in_range(cx) || !in_range(cy)) return nullptr;
    const int a = page_length(view, region->params[2]);
    const int b = page_length(view, region->params[3]);
    switch (region->kind) {
        case raster::RGN_KIND_ELLIPSE:
            return raster::rgn_ellipse(cx, cy, a, b);
        case raster::RGN_KIND_SECTOR:
            return raster::rgn_sector(cx, cy, a, region->params[5], region->params[6]);
        case raster::RGN_KIND_ROUND_RECT:
            return raster::rgn_round_rect(cx, cy, a, b, page_length(view, region->params[4]));
        default:
            return nullptr;
    }
}

// Every page cell takes the region's cell at its back-buffer position.
raster::rgn_region* resample(const kest_file_canvas& view, const raster::rgn_region* region) {
    raster::RECT box{region->x, region->y, region->x + region->width, region->y + region->height};
    view.screen_rect_to_page(box);
    if (!in_range(box.left) || !in_range(box.top) || !in_range(box.right) || !in_range(box.bottom))
        return nullptr;
    const std::int64_t w = std::int64_t(box.right) - box.left;
    const std::int64_t h = std::int64_t(box.bottom) - box.top;
    if (w <= 0 || h <= 0 || w * h > raster::RGN_MAX_CELLS) return nullptr;
    raster::rgn_region* out = raster::rgn_alloc(static_cast<int>(w), static_cast<int>(h), box.left, box.top);
    if (!out || !out->cells) {
        raster::rgn_free(out);
        return nullptr;
    }
    for (int py = 0; py < out->height; ++py) {
        for (int px = 0; px < out->width; ++px) {
            int sx = box.left + px;
            int sy = box.top + py;
            view.page_to_screen(sx, sy);
            raster::rgn_cell_word word = 0;
            if (in_range(sx) && in_range(sy) && raster::rgn_cell_at(region, sx, sy, &word) && word)
                out->cells[std::size_t(py) * std::size_t(out->width) + std::size_t(px)] = word;
        }
    }
    raster::rgn_trim(out);
    raster::rgn_harden_cells(out);
    raster::rgn_resample_cells(out);
    raster::rgn_build_cell_list(out);
    raster::rgn_clear_shape(out);
    return out;
}

}  // namespace

raster::rgn_region* region_to_page(const kest_file_canvas& view, raster::rgn_region* region) {
    if (!region) return nullptr;
    const bool rotated = view.is_rotated() != 0;
    if (view.window() != platform::NO_WINDOW && view.zoom() == 1 && !rotated) {
        int x = region->x;
        int y = region->y;
        view.screen_to_page(x, y);
        if (!in_range(x) || !in_range(y)) return region;
        raster::rgn_offset(region, x - region->x, y - region->y);
        return region;
    }
    raster::rgn_region* rebuilt = nullptr;
    switch (region->kind) {
        case raster::RGN_KIND_POLYGON:
        case raster::RGN_KIND_RECTANGLE:
        case raster::RGN_KIND_BEZIER:
            rebuilt = rebuild_polygon(view, region);
            break;
        case raster::RGN_KIND_ELLIPSE:
        case raster::RGN_KIND_SECTOR:
        case raster::RGN_KIND_ROUND_RECT:
            rebuilt = rotated ? resample(view, region) : rebuild_centred(view, region);
            break;
        case raster::RGN_KIND_NONE:
            rebuilt = resample(view, region);
            break;
        default:
            return region;
    }
    if (!rebuilt) return region;
    raster::rgn_free(region);
    return rebuilt;
}

void app_draw_ellipse_band(int radius_x, int radius_y, int centre_y, int centre_x, raster::packed_dib* dib) {
    if (radius_x <= 0 || radius_y <= 0 || !dib) return;
    raster::rgn_region* region = raster::rgn_ellipse(centre_x, centre_y, radius_x, radius_y);
    if (!region) return;
    raster::rgn_draw_cells(dib, region, 0, 1.0f, true);
    raster::rgn_free(region);
}

namespace {

bool meets(const raster::RECT& a, const raster::RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool screen_point(const kest_file_canvas& view, int x, int y, raster::dib_point& out) {
    view.page_to_screen(x, y);
    if (!in_range(x) || !in_range(y)) return false;
    out = {x, y};
    return true;
}

// The fallback: every edge cell as an inverted pixel at half opacity.
void plot_edge_cells(const raster::rgn_region* region, const kest_file_canvas& view,
                     raster::packed_dib* buffer, const raster::RECT& target) {
    for (int y = 0; y < region->height; ++y) {
        for (int x = 0; x < region->width; ++x) {
            const raster::rgn_cell_word w =
                region->cells[std::size_t(y) * std::size_t(region->width) + std::size_t(x)];
            if (w == raster::RGN_OUTSIDE || w == raster::RGN_INSIDE) continue;
            const int px = region->x + x, py = region->y + y;
            if (px < target.left || px >= target.right || py < target.top || py >= target.bottom) continue;
            raster::dib_point p{};
            if (screen_point(view, px, py, p)) raster::dib_set_pixel(buffer, p.x, p.y, 0, 0.5f, true);
        }
    }
}

}  // namespace

void selection_outline_plot(const raster::rgn_region* selection, const kest_file_canvas& view,
                            raster::packed_dib* buffer, const raster::RECT* buffer_rect) {
    if (!selection || !buffer) return;
    raster::RECT target = buffer_rect
                              ? *buffer_rect
                              : raster::RECT{0, 0, raster::dib_width(buffer), raster::dib_height(buffer)};
    view.screen_rect_to_page(target);
    if (!in_range(target.left) || !in_range(target.top) || !in_range(target.right) ||
        !in_range(target.bottom))
        return;
    const int zoom = view.zoom();
    const bool rotated = view.is_rotated() != 0;
    if (zoom != 1 || rotated) {
        const int grow_by = zoom <= -2 ? -zoom : 1;
        target = {target.left - grow_by, target.top - grow_by, target.right + grow_by,
                  target.bottom + grow_by};
    }
    raster::RECT box{};
    if (!raster::rgn_box_rect(selection, &box) || !meets(box, target)) return;

    if (zoom == 1 && !rotated) {
        for (int i = 0; i < selection->cell_count && selection->cell_list; ++i) {
            const raster::rgn_cell_entry& e = selection->cell_list[i];
            const int px = selection->x + e.x, py = selection->y + e.y;
            if (px < target.left || px >= target.right || py < target.top || py >= target.bottom) continue;
            raster::dib_point p{};
            if (screen_point(view, px, py, p)) raster::dib_set_pixel(buffer, p.x, p.y, 0, 1.0f, true);
        }
        return;
    }
    const int kind = selection->kind;
    if ((kind == raster::RGN_KIND_POLYGON || kind == raster::RGN_KIND_RECTANGLE ||
         kind == raster::RGN_KIND_BEZIER) &&
        selection->outline && selection->outline_count > 0) {
        std::vector<raster::dib_point> points(static_cast<std::size_t>(selection->outline_count));
        for (std::size_t i = 0; i < points.size(); ++i)
            if (!screen_point(view, selection->outline[i].x, selection->outline[i].y, points[i])) return;
        if (kind == raster::RGN_KIND_BEZIER)
            raster::dib_draw_bezier(
                buffer, points.data(), static_cast<int>(points.size()),
                selection->extra == 1 ? raster::BezierLayout::Separate : raster::BezierLayout::Shared, 0,
                1.0f, true);
        else
            raster::dib_draw_polygon(buffer, points.data(), static_cast<int>(points.size()), 0, 1.0f, true);
        return;
    }
    raster::dib_point centre{};
    const bool centred = (kind == raster::RGN_KIND_ELLIPSE || kind == raster::RGN_KIND_SECTOR ||
                          kind == raster::RGN_KIND_ROUND_RECT) &&
                         screen_point(view, selection->params[0], selection->params[1], centre);
    const auto screen_length = [&](int v) {
        const std::int32_t r = view_round(view.scale_to_screen(static_cast<float>(v)));
        return in_range(r) ? r : 0;
    };
    if (centred && kind == raster::RGN_KIND_ELLIPSE &&
        (!rotated || selection->params[2] == selection->params[3])) {
        raster::dib_fill_ellipse(buffer, centre.x, centre.y, screen_length(selection->params[2]),
                                 screen_length(selection->params[3]), 0, 1.0f, true);
        return;
    }
    if (centred && !rotated && kind == raster::RGN_KIND_SECTOR) {
        raster::dib_draw_pie(buffer, centre.x, centre.y, screen_length(selection->params[2]),
                             selection->params[5], selection->params[6], 0, 1.0f, true);
        return;
    }
    if (centred && !rotated && kind == raster::RGN_KIND_ROUND_RECT) {
        raster::dib_fill_round_rect(buffer, centre.x, centre.y, screen_length(selection->params[2]),
                                    screen_length(selection->params[3]), screen_length(selection->params[4]),
                                    0, 1.0f, true);
        return;
    }
    if (selection->cells) plot_edge_cells(selection, view, buffer, target);
}

}  // namespace board
