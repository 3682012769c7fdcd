#include "toolkit/colorpick/dlg_color_model.h"

#include <algorithm>
#include <cstdlib>

#include "raster/formats/image_files.h"

namespace {

bool inside(const app_rect& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Inverts one pixel; pixels outside the picture are left alone, so a spot near an edge stays in it.
void invert(raster::packed_dib* dib, int x, int y) {
    std::uint8_t* p = raster::dib_pixel_ptr(dib, x, y);
    if (!p || raster::dib_bytes_per_pixel(dib) != 3) return;
    p[0] = static_cast<std::uint8_t>(~p[0]);
    p[1] = static_cast<std::uint8_t>(~p[1]);
    p[2] = static_cast<std::uint8_t>(~p[2]);
}

}  // namespace

dlg_color_edit_result dlg_color_edit_rule(const std::string& typed) {
    dlg_color_edit_result r;
    if (typed.empty()) return r;  // an emptied box counts as 0 and stays empty
    char digits[65] = {};
    std::size_t n = 0;
    const std::size_t length = std::min<std::size_t>(typed.size(), 64);
    for (std::size_t i = 0; i < length; ++i)
        if (typed[i] >= '0' && typed[i] <= '9') digits[n++] = typed[i];
    bool dropped = n != typed.size();
    if (n == 0) digits[n++] = '0';
    // The box holds three characters; more are cut the same way, a digit at a time.
    long value = 0;
    for (std::size_t i = 0; i < n && i < 4; ++i) value = value * 10 + (digits[i] - '0');
    const bool cut = n > 3 || value >= 256;
    while (value >= 256) value /= 10;
    r.replace = dropped || cut;
    r.text = cut ? std::to_string(value) : std::string(digits, n);
    r.value = static_cast<int>(value);
    return r;
}

dlg_color_model::~dlg_color_model() {
    free_all();
}

void dlg_color_model::free_all() {
    for (raster::packed_dib** d : {&m_table, &m_table_work, &m_bar, &m_bar_work}) {
        if (*d) raster::dib_free(*d);
        *d = nullptr;
    }
}

int dlg_color_model::setup(const raster::packed_dib* table, app_point table_at, app_point bar_at) {
    free_all();
    // An 8-bit table is read through its palette.
    raster::packed_dib* t = table ? raster::dib_to_24bit(table) : nullptr;
    if (!t) return 0;
    const int w = raster::dib_width(t), h = raster::dib_height(t);
    // The bar's halves need two columns at least.
    if (w < 2) {
        raster::dib_free(t);
        return 0;
    }
    m_table = t;
    m_table_work = raster::dib_clone(t);
    m_table_rect = app_rect{table_at.x, table_at.y, table_at.x + w, table_at.y + h};
    m_bar_rect = app_rect{bar_at.x, bar_at.y, bar_at.x + w, bar_at.y + DLG_COLOR_BAR_HEIGHT};
    m_bar = raster::dib_create(w, DLG_COLOR_BAR_HEIGHT, true, 0);
    m_bar_work = raster::dib_create(w, DLG_COLOR_BAR_HEIGHT, true, 0);
    if (!m_table_work || !m_bar || !m_bar_work) {
        free_all();
        return 0;
    }
    return 1;
}

void dlg_color_model::set_colour(raster::COLORREF c) {
    m_r = raster::red_of(c);
    m_g = raster::green_of(c);
    m_b = raster::blue_of(c);
}

void dlg_color_model::table_spot(int x, int y, bool pick) {
    if (!m_table) return;
    raster::dib_copy_same(m_table_work, m_table);
    m_spot = app_point{x, y};
    if (pick) set_colour(raster::dib_get_pixel(m_table, x, y));
    const int s = DLG_COLOR_SPOT_HALF;
    for (int i = -s; i <= s; ++i) {
        invert(m_table_work, x + i, y - s);
        invert(m_table_work, x + i, y + s);
    }
    for (int i = -s + 1; i <= s - 1; ++i) {
        invert(m_table_work, x - s, y + i);
        invert(m_table_work, x + s, y + i);
    }
    invert(m_table_work, x, y);
}

void dlg_color_model::table_nearest() {
    if (!m_table) return;
    const int w = raster::dib_width(m_table), h = raster::dib_height(m_table);
    int best = 768, bx = 0, by = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const raster::COLORREF c = raster::dib_get_pixel(m_table, x, y);
            const int d = std::abs(raster::red_of(c) - m_r) + std::abs(raster::green_of(c) - m_g) +
                          std::abs(raster::blue_of(c) - m_b);
            if (d < best) {
                best = d;
                bx = x;
                by = y;
            }
        }
    table_spot(bx, by, false);
}

void dlg_color_model::shade_bar(bool rebuild, int position, bool pick) {
    if (!m_bar) return;
    const int w = raster::dib_width(m_bar), h = raster::dib_height(m_bar);
    if (rebuild) {
        m_base = colour();
        const int half = w / 2;
        const std::uint8_t base[3] = {m_b, m_g, m_r};
        float steps[3], value[3];
        for (int c = 0; c < 3; ++c) {
            steps[c] = (255.0f - base[c]) / static_cast<float>(half);
            value[c] = 255.0f;
        }
        for (int x = 0; x < w; ++x) {
            if (x == half)
                for (int c = 0; c < 3; ++c) {
                    value[c] = base[c];
                    steps[c] = base[c] / static_cast<float>(w - half);
                }
            std::uint8_t px[3];
            for (int c = 0; c < 3; ++c) px[c] = static_cast<std::uint8_t>(std::clamp(value[c], 0.0f, 255.0f));
            if (x == w - 1) px[0] = px[1] = px[2] = 0;
            for (int y = 0; y < h; ++y) {
                std::uint8_t* d = raster::dib_pixel_ptr(m_bar, x, y);
                d[0] = px[0];
                d[1] = px[1];
                d[2] = px[2];
            }
            for (int c = 0; c < 3; ++c) value[c] -= steps[c];
        }
    }
    raster::dib_copy_same(m_bar_work, m_bar);
    // A stored position that does not fit this bar goes to the middle.
    m_shade_pos = (position < 0 || position >= w) ? w / 2 : position;
    if (pick) set_colour(raster::dib_get_pixel(m_bar, m_shade_pos, 0));
    for (int y = 0; y < h; ++y) invert(m_bar_work, m_shade_pos, y);
}

void dlg_color_model::load_record(const std::int32_t record[6]) {
    set_colour(static_cast<raster::COLORREF>(record[5]));
    const raster::COLORREF c = colour();
    const bool spot_fits = m_table && record[1] >= 0 && record[2] >= 0 &&
                           record[1] < raster::dib_width(m_table) && record[2] < raster::dib_height(m_table);
    if (record[0] && spot_fits) {
        table_spot(record[1], record[2], false);
        set_colour(static_cast<raster::COLORREF>(record[4]));
        shade_bar(true, record[3], false);
        set_colour(c);
    } else {
        // A record never confirmed here, or one whose spot does not fit this table.
        table_nearest();
        shade_bar(true, -1, false);
    }
}

void dlg_color_model::store_record(std::int32_t record[6]) const {
    record[0] = 1;
    record[1] = m_spot.x;
    record[2] = m_spot.y;
    record[3] = m_shade_pos;
    record[4] = static_cast<std::int32_t>(m_base);
    record[5] = static_cast<std::int32_t>(colour());
}

int dlg_color_model::pick_table(int x, int y) {
    if (!inside(m_table_rect, x, y)) return 0;
    table_spot(x - m_table_rect.left, y - m_table_rect.top, true);
    shade_bar(true, m_shade_pos, true);
    return 1;
}

int dlg_color_model::pick_bar(int x, int y) {
    if (!inside(m_bar_rect, x, y)) return 0;
    shade_bar(false, x - m_bar_rect.left, true);
    return 1;
}

void dlg_color_model::set_channel(int box, int value) {
    const auto v = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
    if (box == 0) m_r = v;
    if (box == 1) m_g = v;
    if (box == 2) m_b = v;
    table_nearest();
    shade_bar(true, -1, false);
}

int dlg_color_model::down(int x, int y) {
    m_drag = 0;
    if (pick_table(x, y)) {
        m_drag = 1;
        return 1;
    }
    if (pick_bar(x, y)) {
        m_drag = 2;
        return 1;
    }
    return 0;
}

int dlg_color_model::move(int x, int y) {
    if (m_drag == 1) return pick_table(x, y);
    if (m_drag == 2) return pick_bar(x, y);
    return 0;
}
