// Region builders: polygons, circles, ellipses, sectors, rounded rectangles and Bezier outlines.
#include <algorithm>
#include <cmath>
#include <vector>

#include "raster/draw/draw.h"
#include "raster/draw/geometry.h"
#include "raster/region/circle_rim.h"
#include "raster/region/region.h"

namespace raster {

namespace {

constexpr float VERTEX_TOLERANCE = 0.01f;

rgn_cell_word& cell(rgn_region* r, int bx, int by) {
    return r->cells[std::size_t(by) * std::size_t(r->width) + std::size_t(bx)];
}

// Marks canvas cells [x0, x1] of canvas row y inside, clipped to the box.
void fill_span(rgn_region* r, int y, int x0, int x1) {
    const int by = y - r->y;
    if (by < 0 || by >= r->height) return;
    const int from = std::max(x0 - r->x, 0), to = std::min(x1 - r->x, r->width - 1);
    for (int bx = from; bx <= to; ++bx) cell(r, bx, by) = RGN_INSIDE;
}

bool same_point(const dib_point& a, const dib_point& b) {
    return a.x == b.x && a.y == b.y;
}

struct Crossing {
    bool active;
    bool at_vertex;
    int edge;
    float x;
    bool excluded;
};

// Scan conversion of a closed polygon (last point equal to the first) into inside cells. Vertices on a
// row count once where the outline passes through, twice at a peak above the row and not at all at a
// peak below it, so that spans pair up as the even-odd rule expects.
void scan_polygon(rgn_region* r, const std::vector<dib_point>& p) {
    const int edges = int(p.size()) - 1;
    // Row range of every edge, so that a row looks only at the edges rgn_edge_cross could accept.
    std::vector<int> low(static_cast<std::size_t>(edges)), high(static_cast<std::size_t>(edges));
    for (int i = 0; i < edges; ++i) {
        low[std::size_t(i)] = std::min(p[i].y, p[i + 1].y);
        high[std::size_t(i)] = std::max(p[i].y, p[i + 1].y);
    }
    std::vector<Crossing> rec;
    std::vector<float> order;
    for (int k = r->y + r->height - 1; k >= r->y; --k) {
        rec.clear();
        for (int i = 0; i < edges; ++i) {
            if (k < low[std::size_t(i)] || k > high[std::size_t(i)]) continue;
            if (p[i].y == k && p[i + 1].y == k) {
                rec.push_back({true, false, i, float(p[i].x), true});
                rec.push_back({true, false, i, float(p[i + 1].x), true});
            }
        }
        for (int i = 0; i < edges; ++i) {
            if (k < low[std::size_t(i)] || k > high[std::size_t(i)]) continue;
            const rgn_edge e{p[i].x, p[i].y, p[i + 1].x, p[i + 1].y};
            if (e.y0 == e.y1) continue;
            float xs[2];
            if (rgn_edge_cross(e, k, xs) != 1) continue;
            const float x = xs[0];
            const dib_point* vertex = nullptr;
            const dib_point* other = nullptr;
            if (std::fabs(x - float(e.x0)) <= VERTEX_TOLERANCE && k == e.y0) {
                vertex = &p[i];
                other = &p[i + 1];
            } else if (std::fabs(x - float(e.x1)) <= VERTEX_TOLERANCE && k == e.y1) {
                vertex = &p[i + 1];
                other = &p[i];
            }
            if (vertex == nullptr) {
                rec.push_back({true, false, i, x, false});
                continue;
            }
            bool matched = false;
            for (std::size_t j = 0; j < rec.size() && !matched; ++j) {
                Crossing& c = rec[j];
                if (!c.active || std::fabs(c.x - x) > VERTEX_TOLERANCE) continue;
                if (c.excluded) {
                    // A vertex joining a horizontal run counts, like a vertex between two sloped
                    // edges, exactly when this edge's other end lies above the row. Dropping it would
                    // leave the row between two runs empty: a hole line through the region.
                    const dib_point& a = p[c.edge];
                    const dib_point& b = p[c.edge + 1];
                    if (!same_point(a, *vertex) && !same_point(b, *vertex)) continue;
                    matched = true;
                    if (other->y < k) rec.push_back({true, false, i, x, false});
                } else if (!c.at_vertex) {
                    const dib_point& a = p[c.edge];
                    const dib_point& b = p[c.edge + 1];
                    if (c.edge == i || (!same_point(a, *vertex) && !same_point(b, *vertex))) continue;
                    const dib_point& other2 = same_point(a, *vertex) ? b : a;
                    matched = true;
                    const bool this_above = other->y < k;
                    if (other2.y == k || (other2.y < k) != this_above) continue;  // passes through: once
                    if (!this_above) {
                        c.active = false;  // a peak below the row: not at all
                    } else {
                        rec.push_back({true, true, i, x, false});  // a peak above: twice
                    }
                } else {
                    matched = true;
                    if (other->y < k) rec.push_back({true, false, i, x, false});
                }
            }
            if (!matched) rec.push_back({true, false, i, x, false});
        }
        // Pair the active crossings left to right. A stable sort keeps ties in record order, as
        // repeated selection of the smallest would.
        order.clear();
        for (std::size_t j = 0; j < rec.size(); ++j) {
            if (rec[j].active && !rec[j].excluded) order.push_back(rec[j].x);
        }
        std::stable_sort(order.begin(), order.end());
        for (std::size_t j = 0; j + 1 < order.size(); j += 2) {
            const float a = order[j], b = order[j + 1];
            if (std::fabs(b - a) <= VERTEX_TOLERANCE) {
                fill_span(r, k, geo_round(b), geo_round(b));
            } else {
                fill_span(r, k, geo_round(a), geo_round(b));
            }
        }
    }
}

bool is_axis_rectangle(const dib_point* p) {
    return (p[2].x == p[1].x && p[1].y == p[0].y && p[3].x == p[0].x && p[3].y == p[2].y) ||
           (p[2].x == p[3].x && p[3].y == p[0].y && p[1].x == p[0].x && p[1].y == p[2].y);
}

void set_shape(rgn_region* r, int kind, int cx, int cy, int rx, int ry, int corner, int start, int sweep) {
    rgn_clear_shape(r);
    r->kind = kind;
    const int params[7] = {cx, cy, rx, ry, corner, start, sweep};
    std::copy(std::begin(params), std::end(params), r->params);
}

}  // namespace

rgn_region* rgn_from_polygon(const dib_point* points, int count) {
    if (points == nullptr || count <= 0) return nullptr;
    std::vector<dib_point> p(points, points + count);
    if (!same_point(p.back(), p.front())) p.push_back(p.front());
    // A closed outline needs three corners: two points closed give a there-and-back line.
    if (p.size() < 4) return nullptr;
    int min_x = p[0].x, max_x = p[0].x, min_y = p[0].y, max_y = p[0].y;
    for (const dib_point& q : p) {
        min_x = std::min(min_x, q.x);
        max_x = std::max(max_x, q.x);
        min_y = std::min(min_y, q.y);
        max_y = std::max(max_y, q.y);
    }
    const std::int64_t w = std::int64_t(max_x) - min_x + 1, h = std::int64_t(max_y) - min_y + 1;
    if (w > DIB_MAX_SIDE_PX * 2 || h > DIB_MAX_SIDE_PX * 2) return nullptr;
    rgn_region* r = rgn_alloc(int(w), int(h), min_x, min_y);
    if (r == nullptr) return nullptr;
    scan_polygon(r, p);
    rgn_border_cal collector;
    collector.reset(r);
    for (std::size_t i = 0; i + 1 < p.size(); ++i)
        rgn_edge_aa(r, p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, &collector);
    collector.commit();
    rgn_set_outline(count, r, count == 4 && is_axis_rectangle(points) ? RGN_KIND_RECTANGLE : RGN_KIND_POLYGON,
                    points);
    return r;
}

rgn_region* rgn_circle(int cx, int cy, int r) {
    if (r <= 0) r = 1;
    if (r > DIB_MAX_SIDE_PX) return nullptr;
    rgn_region* region = rgn_alloc(2 * r + 1, 2 * r + 1, cx - r, cy - r);
    if (region == nullptr) return nullptr;
    rgn_border_cal collector;
    collector.reset(region);
    rgn_circle_edge(region, cx, cy, r, &collector);
    collector.commit();
    for (int i = r; i >= -r; --i) {
        const float e = std::sqrt(float(r) * float(r) - float(i) * float(i));
        fill_span(region, cy + i, cx + geo_round(-e), cx + geo_round(e));
    }
    set_shape(region, RGN_KIND_ELLIPSE, cx, cy, r, r, 0, 0, 0);
    return region;
}

rgn_region* rgn_ellipse(int cx, int cy, int rx, int ry) {
    rx = std::max(rx, 1);
    ry = std::max(ry, 1);
    if (rx == ry) return rgn_circle(cx, cy, rx);
    const float q = float(std::min(rx, ry)) / float(std::max(rx, ry));
    return q > 0.5f ? rgn_ellipse_aa(cx, cy, rx, ry) : rgn_ellipse_flat(cx, cy, rx, ry);
}

rgn_region* rgn_ellipse_aa(int cx, int cy, int rx, int ry) {
    rx = std::max(rx, 1);
    ry = std::max(ry, 1);
    if (rx == ry) return rgn_circle(cx, cy, rx);
    if (rx > DIB_MAX_SIDE_PX || ry > DIB_MAX_SIDE_PX) return nullptr;
    // The ellipse is the circle of radius g resampled cell by cell. The circle's grid is never built:
    // each of its rows is its inside span (as rgn_circle fills it) plus the rim cells around it, so only
    // those are carried over. Its size limit still holds, as when the grid was made.
    const int g = std::max(rx, ry), side = 2 * g + 1;
    if (std::int64_t(side) * side > RGN_MAX_CELLS) return nullptr;
    rgn_region* region = rgn_alloc_unset(2 * rx + 1, 2 * ry + 1, cx - rx, cy - ry);
    if (region == nullptr) return nullptr;
    const float fx = float(rx) / float(g), fy = float(ry) / float(g);
    std::vector<int> col(static_cast<std::size_t>(side)), row(static_cast<std::size_t>(side));
    for (int i = 0; i < side; ++i) col[std::size_t(i)] = geo_round(float(rx) + fx * float(i - g));
    for (int j = 0; j < side; ++j) row[std::size_t(j)] = geo_round(float(ry) + fy * float(j - g));
    // The mapping only grows, so the circle columns landing inside the box are one run [lo, hi]; it
    // steps by at most one (no target column skipped) unless the rounding misbehaves.
    int lo = 0, hi = side - 1;
    while (lo < side && col[std::size_t(lo)] < 0) ++lo;
    while (hi >= 0 && col[std::size_t(hi)] >= region->width) --hi;
    bool dense = true;
    for (int i = lo; i < hi; ++i) dense = dense && col[std::size_t(i) + 1] - col[std::size_t(i)] <= 1;

    // The rim in writing order, in circle box coordinates, then grouped by row in the same order.
    std::vector<rgn_cell_entry> rim;
    rim.reserve(std::size_t(side) * 8);
    rgn_circle_rim(g, [&](int ox, int oy, rgn_cell_word w) {
        if (ox >= -g && ox <= g && oy >= -g && oy <= g) rim.push_back({ox + g, oy + g, w});
    });
    std::vector<int> first(std::size_t(side) + 1, 0);
    for (const rgn_cell_entry& e : rim) ++first[std::size_t(e.y) + 1];
    for (int j = 0; j < side; ++j) first[std::size_t(j) + 1] += first[std::size_t(j)];
    std::vector<rgn_cell_entry> by_row(rim.size());
    {
        std::vector<int> next(first.begin(), first.end() - 1);
        for (const rgn_cell_entry& e : rim) by_row[std::size_t(next[std::size_t(e.y)]++)] = e;
    }

    // Several circle rows land on one ellipse row, and along x several columns on one cell: copying
    // each circle row's non-empty cells left to right, rows top to bottom, lets the last one win. Each
    // ellipse row is written once: outside the union of its circle rows' spans it starts empty, and a
    // span is filled only where no later span of the same row covers it again.
    const std::size_t width = std::size_t(region->width);
    if (!dense) std::fill(region->cells, region->cells + width * std::size_t(region->height), RGN_OUTSIDE);
    std::vector<bool> written(std::size_t(region->height), false);
    std::vector<rgn_cell_word> last(static_cast<std::size_t>(side));
    std::vector<int> xs;
    struct Span {
        int a, b;    // circle columns of the inside span
        int t0, t1;  // its target cells (dense mapping)
        int u0, u1;  // the union of the later spans of the same ellipse row, empty when u0 > u1
    };
    std::vector<Span> spans;
    for (int j0 = 0; j0 < side;) {
        const int ty = row[std::size_t(j0)];
        int j1 = j0;
        while (j1 + 1 < side && row[std::size_t(j1) + 1] == ty) ++j1;
        const int rows = j1 - j0 + 1;
        if (ty < 0 || ty >= region->height) {
            j0 = j1 + 1;
            continue;
        }
        spans.resize(std::size_t(rows));
        for (int n = 0; n < rows; ++n) {
            const int i = j0 + n - g;
            const float e = std::sqrt(float(g) * float(g) - float(i) * float(i));
            Span& sp = spans[std::size_t(n)];
            sp.a = std::max(g + geo_round(-e), 0);
            sp.b = std::min(g + geo_round(e), side - 1);
            const int s0 = std::max(sp.a, lo), s1 = std::min(sp.b, hi);
            sp.t0 = s0 <= s1 ? col[std::size_t(s0)] : 1;
            sp.t1 = s0 <= s1 ? col[std::size_t(s1)] : 0;
        }
        int u0 = 1, u1 = 0;
        for (int n = rows - 1; n >= 0; --n) {
            Span& sp = spans[std::size_t(n)];
            sp.u0 = u0;
            sp.u1 = u1;
            if (sp.t0 <= sp.t1) {
                u0 = u0 <= u1 ? std::min(u0, sp.t0) : sp.t0;
                u1 = u0 <= u1 && u1 >= sp.t1 ? u1 : sp.t1;
            }
        }
        rgn_cell_word* dst = region->cells + std::size_t(ty) * width;
        if (dense) {
            // Every cell of [u0, u1] gets a span's fill below; the rest starts empty.
            if (u0 <= u1) {
                std::fill(dst, dst + u0, RGN_OUTSIDE);
                std::fill(dst + u1 + 1, dst + width, RGN_OUTSIDE);
            } else {
                std::fill(dst, dst + width, RGN_OUTSIDE);
            }
        }
        written[std::size_t(ty)] = true;
        for (int n = 0; n < rows; ++n) {
            const int j = j0 + n;
            const Span& sp = spans[std::size_t(n)];
            xs.clear();
            for (int k = first[std::size_t(j)]; k < first[std::size_t(j) + 1]; ++k) {
                const rgn_cell_entry& c = by_row[std::size_t(k)];
                last[std::size_t(c.x)] = c.word;                  // the later write of a cell stays
                if (c.x < sp.a || c.x > sp.b) xs.push_back(c.x);  // the span covers the rest
            }
            std::sort(xs.begin(), xs.end());
            xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
            auto copy = [&](int x) {
                const rgn_cell_word w = last[std::size_t(x)];
                if (x >= lo && x <= hi && w != 0) dst[col[std::size_t(x)]] = w;
            };
            std::size_t k = 0;
            for (; k < xs.size() && xs[k] < sp.a; ++k) copy(xs[k]);
            if (dense) {
                auto fill = [&](int from, int to) {
                    if (from <= to) std::fill(dst + from, dst + to + 1, RGN_INSIDE);
                };
                if (sp.u0 > sp.u1) {
                    fill(sp.t0, sp.t1);
                } else {
                    fill(sp.t0, std::min(sp.t1, sp.u0 - 1));
                    fill(std::max(sp.t0, sp.u1 + 1), sp.t1);
                }
            } else {
                for (int x = std::max(sp.a, lo); x <= std::min(sp.b, hi); ++x)
                    dst[col[std::size_t(x)]] = RGN_INSIDE;
            }
            for (; k < xs.size(); ++k) copy(xs[k]);
        }
        j0 = j1 + 1;
    }
    for (int y = 0; y < region->height; ++y) {
        if (!written[std::size_t(y)])
            std::fill(region->cells + std::size_t(y) * width, region->cells + std::size_t(y + 1) * width,
                      RGN_OUTSIDE);
    }

    // The rim cells in the order the circle listed them: each write, less repeats of the one before.
    rgn_border_cal collector;
    collector.reset(region);
    for (std::size_t n = 0; n < rim.size(); ++n) {
        const rgn_cell_entry& e = rim[n];
        if (n > 0 && rim[n - 1].x == e.x && rim[n - 1].y == e.y) continue;
        collector.add_box(col[std::size_t(e.x)], row[std::size_t(e.y)], e.word);
    }
    collector.commit();
    set_shape(region, RGN_KIND_ELLIPSE, cx, cy, rx, ry, 0, 0, 0);
    return region;
}

rgn_region* rgn_ellipse_flat(int cx, int cy, int rx, int ry) {
    rx = std::max(rx, 1);
    ry = std::max(ry, 1);
    if (rx > DIB_MAX_SIDE_PX || ry > DIB_MAX_SIDE_PX) return nullptr;
    rgn_region* region = rgn_alloc(2 * rx + 1, 2 * ry + 1, cx - rx, cy - ry);
    if (region == nullptr) return nullptr;
    const float rx2 = float(rx) * float(rx), ry2 = float(ry) * float(ry);
    for (int y = region->y + region->height - 1; y >= region->y; --y) {
        const float h = float(y - cy);
        const float o = rx2 * (1.0f - h * h / ry2);
        if (o < 0.0f) continue;
        const float s = std::sqrt(o);
        fill_span(region, y, geo_round(float(cx) - s), geo_round(float(cx) + s));
    }
    auto plot4 = [&](int x, int y) {
        rgn_put_cell(region, cx + x, cy + y, RGN_FULL_ALPHA, nullptr);
        rgn_put_cell(region, cx - x, cy + y, RGN_FULL_ALPHA, nullptr);
        rgn_put_cell(region, cx + x, cy - y, RGN_FULL_ALPHA, nullptr);
        rgn_put_cell(region, cx - x, cy - y, RGN_FULL_ALPHA, nullptr);
    };
    rgn_put_cell(region, cx, cy + ry, RGN_FULL_ALPHA, nullptr);
    rgn_put_cell(region, cx, cy - ry, RGN_FULL_ALPHA, nullptr);
    // Midpoint ellipse walk: region 1 while the slope is shallow, region 2 down to the x axis.
    int x = 0, y = ry;
    float p = ry2 + rx2 * (0.25f - float(ry));
    while (rx2 * (float(y) - 0.5f) > ry2 * float(x + 1)) {
        ++x;
        if (p < 0.0f) {
            p += ry2 * float(2 * x + 1);
        } else {
            --y;
            p += ry2 * float(2 * x + 1) - 2.0f * rx2 * float(y);
        }
        plot4(x, y);
    }
    p = rx2 * float(y - 1) * float(y - 1) + ry2 * (float(x) + 0.5f) * (float(x) + 0.5f) - rx2 * ry2;
    while (y > 0) {
        --y;
        if (p > 0.0f) {
            p += rx2 * float(1 - 2 * y);
        } else {
            ++x;
            p += ry2 * float(2 * x) + rx2 * float(1 - 2 * y);
        }
        plot4(x, y);
    }
    {
        rgn_dealwith_cal scope(region);
        rgn_resample_cells(scope.region);
        rgn_build_cell_list(scope.region);
    }
    set_shape(region, RGN_KIND_ELLIPSE, cx, cy, rx, ry, 0, 0, 0);
    return region;
}

rgn_region* rgn_sector(int cx, int cy, int r, int start, int sweep) {
    if (sweep <= 0) return nullptr;
    if (sweep > 359) return rgn_circle(cx, cy, r);
    start = geo_deg_norm(start);
    r = std::max(r, 1);
    if (r > DIB_MAX_SIDE_PX) return nullptr;
    float min_x = 2.0f * float(r), min_y = 2.0f * float(r), max_x = -2.0f * float(r),
          max_y = -2.0f * float(r);
    auto take = [&](float px, float py) {
        min_x = std::min(min_x, px);
        max_x = std::max(max_x, px);
        min_y = std::min(min_y, py);
        max_y = std::max(max_y, py);
    };
    take(0.0f, 0.0f);
    for (int a = start; a < start + sweep; ++a) {
        const float rad = float(a) * GEO_PI / 180.0f;
        take(float(r) * std::cos(rad), -float(r) * std::sin(rad));
    }
    const int bx0 = geo_round(min_x), bx1 = geo_round(max_x), by0 = geo_round(min_y), by1 = geo_round(max_y);
    rgn_region* region = rgn_alloc(bx1 - bx0 + 4, by1 - by0 + 4, cx + bx0 - 2, cy + by0 - 2);
    if (region == nullptr) return nullptr;
    rgn_border_cal collector;
    collector.reset(region);
    rgn_sector_edge(region, cx, cy, r, start, sweep, &collector);
    const dib_point a = circle_point(cx, cy, r, start);
    const dib_point b = circle_point(cx, cy, r, start + sweep);
    rgn_edge_aa(region, cx, cy, a.x, a.y, &collector);
    rgn_edge_aa(region, cx, cy, b.x, b.y, &collector);
    collector.commit();
    const bool quadrant = sweep == 90 && start % 90 == 0;
    for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
            if (dx * dx + dy * dy > r * r) continue;
            bool in = false;
            if (quadrant) {
                switch (start) {
                    case 0:
                        in = dx >= 0 && dy <= 0;
                        break;
                    case 90:
                        in = dx <= 0 && dy <= 0;
                        break;
                    case 180:
                        in = dx <= 0 && dy >= 0;
                        break;
                    default:
                        in = dx >= 0 && dy >= 0;
                        break;
                }
            } else {
                in = arc_contains(offset_degrees(dx, dy), start, sweep);
            }
            if (in) fill_span(region, cy + dy, cx + dx, cx + dx);
        }
    }
    set_shape(region, RGN_KIND_SECTOR, cx, cy, r, r, 0, start, sweep);
    return region;
}

rgn_region* rgn_round_rect(int cx, int cy, int half_width, int half_height, int radius) {
    const int hw = std::max(half_width, 4), hh = std::max(half_height, 4);
    if (hw > DIB_MAX_SIDE_PX || hh > DIB_MAX_SIDE_PX) return nullptr;
    const int R = std::max(std::min(radius, std::min(hw, hh) - 2), 2);
    rgn_region* region = rgn_alloc(2 * hw + 1, 2 * hh + 1, cx - hw, cy - hh);
    if (region == nullptr) return nullptr;
    const int x0 = cx - hw, x1 = cx + hw, y0 = cy - hh, y1 = cy + hh;
    rgn_border_cal collector;
    collector.reset(region);
    rgn_sector_edge(region, x0 + R, y0 + R, R, 90, 90, &collector);
    rgn_edge_aa(region, x0 + R, y0, x1 - R, y0, &collector);
    rgn_sector_edge(region, x1 - R, y0 + R, R, 0, 90, &collector);
    rgn_edge_aa(region, x1, y0 + R, x1, y1 - R, &collector);
    rgn_sector_edge(region, x1 - R, y1 - R, R, 270, 90, &collector);
    rgn_edge_aa(region, x0 + R, y1, x1 - R, y1, &collector);
    rgn_sector_edge(region, x0 + R, y1 - R, R, 180, 90, &collector);
    rgn_edge_aa(region, x0, y1 - R, x0, y0 + R, &collector);
    collector.commit();
    // Interior in box coordinates: four quarter discs, the top and bottom bands between them and the
    // middle band across.
    const int W = 2 * hw, H = 2 * hh;
    auto inside = [&](int bx, int by) {
        if (bx >= 0 && by >= 0 && bx <= W && by <= H) cell(region, bx, by) = RGN_INSIDE;
    };
    const int centres[4][4] = {{R, R, -1, -1}, {W - R, R, 1, -1}, {R, H - R, -1, 1}, {W - R, H - R, 1, 1}};
    for (const auto& c : centres) {
        for (int dy = 0; dy <= R; ++dy) {
            for (int dx = 0; dx <= R; ++dx) {
                if (dx * dx + dy * dy <= R * R) inside(c[0] + c[2] * dx, c[1] + c[3] * dy);
            }
        }
    }
    for (int by = 0; by <= R; ++by) {
        for (int bx = R; bx <= W - R; ++bx) {
            inside(bx, by);
            inside(bx, H - by);
        }
    }
    for (int by = R; by <= H - R; ++by) {
        for (int bx = 0; bx <= W; ++bx) inside(bx, by);
    }
    set_shape(region, RGN_KIND_ROUND_RECT, cx, cy, hw, hh, R, 0, 0);
    return region;
}

rgn_region* rgn_from_bezier(BezierLayout layout, const dib_point* points, int n) {
    const std::unique_ptr<dib_zorb_ipoint> flat = dib_polybezier_points(n, points, layout);
    if (flat == nullptr || flat->count() == 0) return nullptr;
    rgn_region* r = rgn_from_polygon(flat->items(), flat->count());
    if (r == nullptr) return nullptr;
    rgn_set_outline(n, r, RGN_KIND_BEZIER, points);
    r->extra = layout == BezierLayout::Separate ? 1 : 0;
    return r;
}

}  // namespace raster
