#include "board/brush/pen_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "raster/draw/geometry.h"
#include "raster/formats/image_files.h"
#include "wbkit/base/app_config.h"

namespace board {

const pen_kind_row pen_kind_table[PEN_KIND_COUNT] = {
    {0, 2, 16, 1, 0, 1},   {1, 2, 12, 2, 3, 0},  {2, 2, 40, 3, 0, 0},   {3, 2, 32, 4, 0, 0},
    {4, 4, 36, 5, 4, 0},   {5, 8, 40, 6, 2, 0},  {6, 4, 24, 7, 0, 0},   {7, 8, 16, 8, 1, 0},
    {8, 2, 12, 9, 0, 0},   {9, 8, 32, 10, 0, 0}, {10, 2, 32, 11, 0, 0}, {11, 2, 32, 12, 0, 0},
    {12, 2, 48, 13, 0, 0},
};

namespace {

constexpr float PRESSURE_PI = 3.1415925f;
constexpr int JUMP_PX = 10;
constexpr float RATIO_BAND = 6;
constexpr raster::COLORREF ERASE_COLOUR = 0xFFFFFF;

int to_pixel(double v) {
    if (!(v == v)) return 0;
    return int(std::clamp(v, -1e9, 1e9));
}

}  // namespace

const pen_kind_row* pen_kind_by_key(int key) {
    for (const pen_kind_row& row : pen_kind_table)
        if (row.key == key) return &row;
    return nullptr;
}

const pen_kind_row* pen_kind_by_brush(int brush_kind) {
    for (const pen_kind_row& row : pen_kind_table)
        if (row.brush_kind == brush_kind) return &row;
    return nullptr;
}

void pen_kind_size_range(int* min, int key, int* max) {
    if (min) *min = 2;
    if (max) *max = 16;
    const pen_kind_row* row = pen_kind_by_key(key);
    if (!row) return;
    if (min) *min = row->min;
    if (max) *max = row->max;
}

void pen_kind_size_range_by_brush(int brush_kind, int* min, int* max) {
    const pen_kind_row* row = pen_kind_by_brush(brush_kind);
    pen_kind_size_range(min, row ? row->key : -1, max);
}

pen_resources pen_default_resources() {
    pen_resources out;
    char path[1024];
    if (app_resolve(path, sizeof path, "Gpenpat", 0)) out.brush_folder = path;
    if (app_resolve(path, sizeof path, "Gtex\\file", 0)) out.texture_folder = path;
    return out;
}

raster::packed_dib* pen_load_texture(const pen_resources& resources, int n) {
    if (n <= 0 || resources.texture_folder.empty()) return nullptr;
    std::string path = resources.texture_folder;
    if (path.back() != '/') path += '/';
    path += "tex" + std::to_string(n) + ".bmp";
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    raster::packed_dib* dib = raster::img_read_bmp(f);
    std::fclose(f);
    return dib;
}

// ---- Pressure ---------------------------------------------------------------------------------

void kest_enum_penpressure::start() {
    m_factor = 0.5f;
    m_last_x = m_last_y = 0;
    m_samples = 0;
    m_period = 3;
    m_distance = 0;
    m_previous_speed = m_speed = 0;
    m_previous_direction = m_direction = 0;
    m_mean_step = 0;
    m_ratio = 1;
    m_last_tick = 0;
    m_sampled = false;
    m_new_estimate = 0;
}

int kest_enum_penpressure::sample(int x, int y) {
    const platform::TickMs now = m_clock.now_ms();
    if (!m_sampled) {
        m_sampled = true;
        m_last_tick = now;
        m_last_x = x;
        m_last_y = y;
        m_samples = 1;
        return 1;
    }
    m_new_estimate = 0;
    if (x == m_last_x && y == m_last_y) return 0;
    const float dx = float(x) - float(m_last_x), dy = float(y) - float(m_last_y);
    const float d = std::sqrt(dx * dx + dy * dy);
    ++m_samples;
    m_distance += d;
    if (!(d > JUMP_PX) && m_samples % m_period != 0) return 1;

    m_new_estimate = 1;
    m_mean_step = m_distance / float(m_samples);
    m_samples = 0;
    m_previous_direction = m_direction;
    const float angle = raster::geo_vector_angle(float(m_last_x) - float(x), float(y) - float(m_last_y));
    m_direction = int(angle / PRESSURE_PI * 180);
    m_previous_speed = m_speed;
    const platform::TickMs elapsed = platform::ticks_between(m_last_tick, now);
    if (elapsed != 0) m_speed = m_mean_step * 1000 / float(elapsed);
    m_last_x = x;
    m_last_y = y;
    m_last_tick = now;
    m_distance = 0;
    return 1;
}

float kest_enum_penpressure::clamp(float v, float w) {
    const float lo = w < 0.5f ? 0.1f : 0.05f;
    return std::min(1.0f, std::max(lo, v));
}

int kest_enum_penpressure::is_sharp_turn() const {
    const int diff = std::abs(m_previous_direction - m_direction);
    const int turn = std::min(diff, std::abs(360 - diff));
    return turn >= 45 && m_ratio < 0.8f ? 1 : 0;
}

float kest_enum_penpressure::factor(float w) {
    if (!m_new_estimate) return m_factor;
    if (std::fabs(m_previous_speed) <= 0.01f || std::fabs(m_speed) <= 0.01f) return m_factor;
    const float c = m_speed / m_previous_speed;
    if (m_mean_step >= 5 && is_sharp_turn()) {
        m_previous_direction = m_direction;
        const float s = std::sqrt(m_ratio);
        m_factor = clamp(m_factor * s, w);
        m_ratio = s;
        return m_factor;
    }
    m_ratio = std::clamp(c, m_ratio / RATIO_BAND, m_ratio * RATIO_BAND);
    if (raster::geo_float_near(m_ratio, 1.0f, 0.01f)) return m_factor;
    float g = std::pow(m_ratio, 0.66f);
    const float k = std::sqrt(w * 0.25f + 1);
    g = g >= 1 ? g * k : g / k;
    m_factor = clamp(m_factor / g, w);
    return m_factor;
}

// ---- Pen engine -------------------------------------------------------------------------------

kest_pen_touch_engine::kest_pen_touch_engine(pen_resources resources, const platform::Clock& clock)
    : m_resources(std::move(resources)), m_clock(clock) {}

void kest_pen_touch_engine::set_contact_count(int count) {
    m_contacts = std::clamp(count, 0, PEN_MAX_CONTACTS);
}

void kest_pen_touch_engine::clear() {
    m_paper.reset();
    brush_clear(m_pattern);
    brush_clear(m_mouse);
    m_mouse_size = -1;
    m_mouse_pressure.reset();
    for (int i = 0; i < PEN_MAX_CONTACTS; ++i) {
        brush_clear(m_contact[std::size_t(i)]);
        m_contact_size[std::size_t(i)] = -1;
        m_contact_pressure[std::size_t(i)].reset();
    }
    m_row_index = -1;
    m_row = nullptr;
    m_size = -1;
    m_width = 0;
}

int kest_pen_touch_engine::select_pen_kind(int brush_kind, int eraser) {
    const pen_kind_row* row = pen_kind_by_brush(brush_kind);
    return row ? select_row(row->key, eraser) : 0;
}

int kest_pen_touch_engine::select_row(int key, int eraser) {
    if (m_row && m_row->key == key) {
        // Contexts built for drawing would paint the eraser's white (and the other way round), so the
        // brush is made again at the next width; the paper stays loaded.
        if (eraser != m_eraser) {
            brush_clear(m_pattern);
            m_size = -1;
            m_mouse_size = -1;
            m_contact_size.fill(-1);
        }
        m_eraser = eraser;
        return 1;
    }
    clear();
    const pen_kind_row* row = pen_kind_by_key(key);
    if (!row) return 0;
    if (!eraser) load_paper(*row);
    m_row_index = int(row - pen_kind_table);
    m_row = row;
    m_eraser = eraser;
    if (row->pressure == 1) {
        m_mouse_pressure = std::make_unique<kest_enum_penpressure>(m_clock);
        for (auto& p : m_contact_pressure) p = std::make_unique<kest_enum_penpressure>(m_clock);
    }
    return 1;
}

void kest_pen_touch_engine::load_paper(const pen_kind_row& row) {
    if (row.paper > 0) m_paper.reset(pen_load_texture(m_resources, row.paper));
}

int kest_pen_touch_engine::set_width(float w) {
    if (!m_row) return 0;
    if (!(w == w)) w = 0;
    int size = int(std::clamp(m_row->min + (m_row->max - m_row->min) * double(w), -1e6, 1e6));
    size = size / 2 * 2;
    size = std::clamp(size, int(m_row->min), int(m_row->max));
    if (size == m_size) return 1;
    m_width = w;
    const int built = brush_build(m_row->brush_kind, m_pattern, m_eraser, size, m_resources.brush_folder);
    // A failed build must be tried again at the next width, not taken for the current brush.
    m_size = built ? size : -1;
    // Contexts in a stroke keep their brush until the stroke ends; the others take the new one now.
    refresh(mouse_source());
    for (int i = 0; i < PEN_MAX_CONTACTS; ++i) refresh(contact_source(i));
    return built;
}

bool kest_pen_touch_engine::refresh(const source& s) {
    brush_context& c = *s.context;
    if (c.started) return true;
    if (c.built && *s.built_size == m_size && m_size > 0) return true;
    if (m_size > 0 && m_pattern.built && brush_copy(c, m_pattern)) {
        *s.built_size = m_size;
        return true;
    }
    brush_clear(c);
    *s.built_size = -1;
    return false;
}

int kest_pen_touch_engine::begin(const source& s, draw_layer* layer, double x, double y) {
    if (!m_row) return 0;
    // A new begin abandons a stroke that never ended, so it takes the current brush too.
    if (s.context->started) brush_end_stroke(*s.context);
    refresh(s);
    double pressure = 1.0;
    int flag = 0;
    if (kest_enum_penpressure* p = s.pressure->get()) {
        p->start();
        pressure = p->factor(m_width);
        flag = 1;
    }
    return brush_begin_stroke(layer, *s.context, x, y, pressure, flag);
}

int kest_pen_touch_engine::continue_stroke(const source& s, draw_layer* layer, double x, double y,
                                           raster::COLORREF colour, double opacity,
                                           const raster::rgn_region* selection, raster::RECT* out) {
    if (out) *out = {};
    if (!m_row) return 0;
    double pressure = 1.0;
    int flag = 0;
    if (kest_enum_penpressure* p = s.pressure->get()) {
        if (!p->sample(to_pixel(x), to_pixel(y))) return 0;
        pressure = p->factor(m_width);
        flag = 1;
    }
    if (m_eraser)
        return brush_continue_stroke(layer, *s.context, selection, x, y, opacity, pressure, ERASE_COLOUR,
                                     nullptr, flag, out);
    return brush_continue_stroke(layer, *s.context, selection, x, y, opacity, pressure, colour, m_paper.get(),
                                 flag, out);
}

int kest_pen_touch_engine::begin_mouse_stroke(draw_layer* layer, double x, double y) {
    return begin(mouse_source(), layer, x, y);
}

int kest_pen_touch_engine::continue_mouse_stroke(raster::RECT* out, draw_layer* layer, double x, double y,
                                                 raster::COLORREF colour, double opacity,
                                                 const raster::rgn_region* selection) {
    return continue_stroke(mouse_source(), layer, x, y, colour, opacity, selection, out);
}

int kest_pen_touch_engine::end_mouse_stroke() {
    return brush_end_stroke(m_mouse);
}

int kest_pen_touch_engine::begin_contact_stroke(int i, draw_layer* layer, double x, double y) {
    if (i < 0 || i >= m_contacts) return 0;
    return begin(contact_source(i), layer, x, y);
}

int kest_pen_touch_engine::continue_contact_stroke(int i, draw_layer* layer, double x, double y,
                                                   raster::COLORREF colour, double opacity,
                                                   const raster::rgn_region* selection, raster::RECT* out) {
    if (out) *out = {};
    if (i < 0 || i >= m_contacts) return 0;
    return continue_stroke(contact_source(i), layer, x, y, colour, opacity, selection, out);
}

int kest_pen_touch_engine::end_contact_stroke(int i) {
    if (i < 0 || i >= m_contacts) return 0;
    brush_end_stroke(m_contact[std::size_t(i)]);
    return 0;
}

int kest_pen_touch_engine::reset_strokes() {
    if (!m_row) return 0;
    brush_reset(m_mouse);
    for (brush_context& c : m_contact) brush_reset(c);
    return 0;
}

// ---- Shape-tool helpers -------------------------------------------------------------------------

int kest_enum_pendata::set(int eraser, int brush_kind, int size) {
    if (m_context.built && m_context.kind == std::uint32_t(brush_kind) && m_size == size &&
        m_context.eraser == eraser)
        return 1;
    brush_clear(m_context);
    m_size = size;
    const int built = brush_build(brush_kind, m_context, eraser, size, m_folder);
    if (!built) m_size = -1;
    return built;
}

int kest_enum_penpaper::texture_of(int brush_kind) {
    switch (brush_kind) {
        case 2:
            return 3;
        case 5:
            return 4;
        case 6:
            return 2;
        case 8:
            return 1;
        default:
            return 0;
    }
}

int kest_enum_penpaper::set(int brush_kind) {
    if (m_chosen && m_kind == std::uint32_t(brush_kind)) return 1;
    m_texture.reset();
    m_kind = std::uint32_t(brush_kind);
    m_chosen = true;
    return load(texture_of(brush_kind));
}

int kest_enum_penpaper::load(int n) {
    m_number = n;
    m_texture.reset(n > 0 ? pen_load_texture(m_resources, n) : nullptr);
    return 1;
}

}  // namespace board
