#include "raster/region/region.h"

#include "raster/dib/dib_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace raster {

namespace {

std::array<float, 256> g_alpha_storage;

bool in_box(const rgn_region* r, int x, int y) {
    return x >= r->x && y >= r->y && std::int64_t(x) < std::int64_t(r->x) + r->width &&
           std::int64_t(y) < std::int64_t(r->y) + r->height;
}

}  // namespace

const float* blend_alpha_table = nullptr;

int blend_init_alpha_table() {
    for (int i = 0; i < 256; ++i) g_alpha_storage[std::size_t(i)] = float(i) / 255.0f;
    blend_alpha_table = g_alpha_storage.data();
    return 1;
}

// ---- Collector -----------------------------------------------------------------------------

void rgn_border_cal::reset(rgn_region* region) {
    m_entries.release();
    m_entries.reserve(detail::counted_list<rgn_cell_entry>::GROWTH_STEP);
    m_region = region;
}

void rgn_border_cal::add_box(int x, int y, rgn_cell_word word) {
    if (m_region == nullptr) return;
    if (x < 0 || y < 0 || x >= m_region->width || y >= m_region->height) return;
    const int n = m_entries.count();
    if (n > 0 && m_entries[n - 1].x == x && m_entries[n - 1].y == y) return;
    m_entries.append(rgn_cell_entry{x, y, word});
}

void rgn_border_cal::add_canvas(int x, int y, rgn_cell_word word) {
    if (m_region == nullptr) return;
    add_box(int(std::int64_t(x) - m_region->x), int(std::int64_t(y) - m_region->y), word);
}

void rgn_border_cal::commit() {
    if (m_region == nullptr) return;
    dib_mem_free(m_region->cell_list);
    m_region->cell_list = nullptr;
    m_region->cell_count = 0;
    const int n = m_entries.count();
    if (n == 0) return;
    auto* copy = static_cast<rgn_cell_entry*>(dib_mem_alloc(std::size_t(n) * sizeof(rgn_cell_entry)));
    if (copy == nullptr) return;
    std::memcpy(copy, m_entries.items(), std::size_t(n) * sizeof(rgn_cell_entry));
    m_region->cell_list = copy;
    m_region->cell_count = n;
}

// ---- Record ------------------------------------------------------------------------------

namespace {

rgn_cell_word* alloc_cells(int width, int height, bool cleared) {
    if (width <= 0 || height <= 0) return nullptr;
    // 64-bit: boxes come from caller points and can be far larger than any canvas.
    const std::int64_t cells = std::int64_t(width) * height;
    if (cells > RGN_MAX_CELLS) return nullptr;
    const std::size_t bytes = std::size_t(cells) * sizeof(rgn_cell_word);
    return static_cast<rgn_cell_word*>(cleared ? dib_mem_alloc(bytes) : dib_mem_alloc_for_copy(bytes));
}

rgn_region* alloc_region(int width, int height, int x, int y, bool cleared) {
    rgn_cell_word* cells = alloc_cells(width, height, cleared);
    if (cells == nullptr) return nullptr;
    auto* r = static_cast<rgn_region*>(dib_mem_alloc(sizeof(rgn_region)));
    if (r == nullptr) {
        dib_mem_free(cells);
        return nullptr;
    }
    r->x = x;
    r->y = y;
    r->width = width;
    r->height = height;
    r->cells = cells;
    return r;
}

}  // namespace

rgn_cell_word* rgn_alloc_cells(int width, int height) {
    return alloc_cells(width, height, true);
}

rgn_region* rgn_alloc(int width, int height, int x, int y) {
    return alloc_region(width, height, x, y, true);
}

rgn_region* rgn_alloc_unset(int width, int height, int x, int y) {
    return alloc_region(width, height, x, y, false);
}

void rgn_free(rgn_region* r) {
    if (r == nullptr) return;
    dib_mem_free(r->cells);
    dib_mem_free(r->outline);
    dib_mem_free(r->cell_list);
    dib_mem_free(r);
}

int rgn_box_rect(const rgn_region* r, RECT* rect) {
    if (r == nullptr || rect == nullptr) return 0;
    *rect = RECT{r->x, r->y, r->x + r->width, r->y + r->height};
    return 1;
}

void rgn_clear_shape(rgn_region* r) {
    if (r == nullptr) return;
    r->kind = RGN_KIND_NONE;
    r->outline_count = 0;
    dib_mem_free(r->outline);
    r->outline = nullptr;
    std::fill(std::begin(r->params), std::end(r->params), 0);
    r->extra = 0;
}

void rgn_set_outline(int count, rgn_region* r, int kind, const dib_point* points) {
    if (r == nullptr) return;
    rgn_clear_shape(r);
    r->kind = kind;
    if (count <= 0 || points == nullptr) return;
    auto* copy = static_cast<dib_point*>(dib_mem_alloc(std::size_t(count) * sizeof(dib_point)));
    if (copy == nullptr) {
        rgn_clear_shape(r);
        return;
    }
    std::memcpy(copy, points, std::size_t(count) * sizeof(dib_point));
    r->outline = copy;
    r->outline_count = count;
}

int rgn_cell_at(const rgn_region* r, int x, int y, rgn_cell_word* out) {
    rgn_cell_word dummy;
    if (out == nullptr) out = &dummy;
    if (r == nullptr) {
        *out = RGN_INSIDE;
        return 1;
    }
    if (!in_box(r, x, y)) {
        *out = RGN_INSIDE;
        return 0;
    }
    *out = r->cells[std::size_t(y - r->y) * std::size_t(r->width) + std::size_t(x - r->x)];
    return *out != 0 ? 1 : 0;
}

int rgn_is_inside(const rgn_region* r, int x, int y) {
    if (r == nullptr || !in_box(r, x, y)) return 0;
    return r->cells[std::size_t(y - r->y) * std::size_t(r->width) + std::size_t(x - r->x)] == RGN_INSIDE ? 1
                                                                                                         : 0;
}

void rgn_shift_cell_list(rgn_region* r, int dx, int dy) {
    if (r == nullptr) return;
    for (int i = 0; i < r->cell_count; ++i) {
        rgn_cell_entry& e = r->cell_list[i];
        e.x = int(std::clamp<std::int64_t>(std::int64_t(e.x) + dx, 0, r->width - 1));
        e.y = int(std::clamp<std::int64_t>(std::int64_t(e.y) + dy, 0, r->height - 1));
    }
}

void rgn_offset(rgn_region* r, int dx, int dy) {
    if (r == nullptr) return;
    switch (r->kind) {
        case RGN_KIND_ELLIPSE:
        case RGN_KIND_SECTOR:
        case RGN_KIND_ROUND_RECT:
            r->params[0] += dx;
            r->params[1] += dy;
            break;
        case RGN_KIND_POLYGON:
        case RGN_KIND_RECTANGLE:
        case RGN_KIND_BEZIER:
            for (int i = 0; i < r->outline_count; ++i) {
                r->outline[i].x += dx;
                r->outline[i].y += dy;
            }
            break;
        default:
            break;
    }
}

int rgn_clip_rect(const RECT* rect, RECT* out, const rgn_region* r) {
    if (rect == nullptr || out == nullptr) return 0;
    if (r == nullptr) {
        *out = *rect;
        return 1;
    }
    RECT c{std::max(rect->left, r->x), std::max(rect->top, r->y), std::min(rect->right, r->x + r->width),
           std::min(rect->bottom, r->y + r->height)};
    if (c.left >= c.right || c.top >= c.bottom) return 0;
    *out = c;
    return 1;
}

int rgn_edge_cross(const rgn_edge& e, int row, float out[2]) {
    if (row < std::min(e.y0, e.y1) || row > std::max(e.y0, e.y1)) return 0;
    if (e.y0 == e.y1) {
        out[0] = float(e.x0);
        out[1] = float(e.x1);
        return 2;
    }
    if (e.x0 == e.x1) {
        out[0] = float(e.x0);
        return 1;
    }
    const float x = float(e.x0) + float(e.x1 - e.x0) / float(e.y1 - e.y0) * float(row - e.y0);
    if (x < float(std::min(e.x0, e.x1)) - 0.01f || x > float(std::max(e.x0, e.x1)) + 0.01f) return 0;
    out[0] = x;
    return 1;
}

void rgn_put_cell(rgn_region* r, int x, int y, rgn_cell_word word, rgn_border_cal* collector) {
    if (r == nullptr || !in_box(r, x, y)) return;
    r->cells[std::size_t(y - r->y) * std::size_t(r->width) + std::size_t(x - r->x)] = word;
    if (collector != nullptr) collector->add_canvas(x, y, word);
}

}  // namespace raster
