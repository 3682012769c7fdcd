#pragma once
// The pen engine: turns pen-tool pointer events into brush strokes, with one brush context for the mouse
// and one for each of up to four contacts so that several fingers draw at once. Pressure is simulated
// from the pointer's speed and turning, because neither the mouse nor the touch device reports it. The
// shape tools and the eraser use the two small helpers kest_enum_pendata and kest_enum_penpaper.
// UI thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "board/brush/brush_engine.h"
#include "platform/clock.h"

namespace board {

constexpr int PEN_KIND_COUNT = 13;
constexpr int PEN_MAX_CONTACTS = 4;

struct pen_kind_row {
    std::int32_t key, min, max, brush_kind, paper, pressure;
};
extern const pen_kind_row pen_kind_table[PEN_KIND_COUNT];

// Null when no row has that key or brush kind.
const pen_kind_row* pen_kind_by_key(int key);
const pen_kind_row* pen_kind_by_brush(int brush_kind);
// Both outputs get 2 and 16 unless a row with the key (or the brush kind) exists.
void pen_kind_size_range(int* min, int key, int* max);
void pen_kind_size_range_by_brush(int brush_kind, int* min, int* max);

// Where the brush data folder and the paper textures are. Empty strings mean "not installed".
struct pen_resources {
    std::string brush_folder;    // "Gpenpat", with a trailing '/'
    std::string texture_folder;  // the folder of "Gtex\file\tex%d.bmp", with a trailing '/'
};
// The two resolved through the application's resource roots.
pen_resources pen_default_resources();
// Paper texture n (1..) of the texture folder; null when n <= 0 or the file is missing or unreadable.
[[nodiscard]] raster::packed_dib* pen_load_texture(const pen_resources& resources, int n);

struct dib_free_deleter {
    void operator()(raster::packed_dib* d) const { raster::dib_free(d); }
};
using owned_dib = std::unique_ptr<raster::packed_dib, dib_free_deleter>;

// Pressure from speed: the line thins when the pointer speeds up and thickens when it slows down.
class kest_enum_penpressure {
public:
    explicit kest_enum_penpressure(const platform::Clock& clock) : m_clock(clock) { start(); }

    void start();
    // 0 when the point is refused (it repeats the last estimate's point), else 1.
    int sample(int x, int y);
    // The width factor for the engine's width factor w.
    float factor(float w);
    static float clamp(float v, float w);
    int is_sharp_turn() const;

    float current() const { return m_factor; }
    float speed() const { return m_speed; }
    float ratio() const { return m_ratio; }
    int new_estimate() const { return m_new_estimate; }

private:
    const platform::Clock& m_clock;
    float m_factor = 0.5f;
    int m_last_x = 0, m_last_y = 0;
    int m_samples = 0;
    int m_period = 3;
    float m_distance = 0;
    float m_previous_speed = 0, m_speed = 0;
    int m_previous_direction = 0, m_direction = 0;
    float m_mean_step = 0;
    float m_ratio = 1;
    platform::TickMs m_last_tick = 0;
    bool m_sampled = false;  // a tick of 0 is a valid time; this says whether the stroke had a sample
    int m_new_estimate = 0;
};

class kest_pen_touch_engine {
public:
    explicit kest_pen_touch_engine(pen_resources resources,
                                   const platform::Clock& clock = platform::SteadyClock::instance());
    kest_pen_touch_engine(const kest_pen_touch_engine&) = delete;
    kest_pen_touch_engine& operator=(const kest_pen_touch_engine&) = delete;

    // Set by the owning tool right after construction: min(tracker contacts, 4).
    void set_contact_count(int count);
    int contact_count() const { return m_contacts; }

    int select_pen_kind(int brush_kind, int eraser);
    int select_row(int key, int eraser);
    void load_paper(const pen_kind_row& row);
    int set_width(float w);

    int begin_mouse_stroke(draw_layer* layer, double x, double y);
    int continue_mouse_stroke(raster::RECT* out, draw_layer* layer, double x, double y,
                              raster::COLORREF colour, double opacity, const raster::rgn_region* selection);
    // The tool ends the mouse stroke after its button-up stamp.
    int end_mouse_stroke();
    int begin_contact_stroke(int i, draw_layer* layer, double x, double y);
    int continue_contact_stroke(int i, draw_layer* layer, double x, double y, raster::COLORREF colour,
                                double opacity, const raster::rgn_region* selection, raster::RECT* out);
    int end_contact_stroke(int i);
    int reset_strokes();

    const pen_kind_row* row() const { return m_row; }
    int size() const { return m_size; }
    float width_factor() const { return m_width; }
    int eraser() const { return m_eraser; }
    const raster::packed_dib* paper() const { return m_paper.get(); }
    brush_context& mouse_context() { return m_mouse; }
    brush_context* contact_context(int i) {
        return i >= 0 && i < PEN_MAX_CONTACTS ? &m_contact[std::size_t(i)] : nullptr;
    }
    kest_enum_penpressure* mouse_pressure() { return m_mouse_pressure.get(); }

private:
    struct source {
        brush_context* context;
        std::unique_ptr<kest_enum_penpressure>* pressure;
        int* built_size;
    };
    void clear();
    source mouse_source() { return {&m_mouse, &m_mouse_pressure, &m_mouse_size}; }
    source contact_source(int i) {
        return {&m_contact[std::size_t(i)], &m_contact_pressure[std::size_t(i)],
                &m_contact_size[std::size_t(i)]};
    }
    // Brings an idle context to the current brush when it was built for another size.
    bool refresh(const source& s);
    int begin(const source& s, draw_layer* layer, double x, double y);
    int continue_stroke(const source& s, draw_layer* layer, double x, double y, raster::COLORREF colour,
                        double opacity, const raster::rgn_region* selection, raster::RECT* out);

    pen_resources m_resources;
    const platform::Clock& m_clock;
    int m_row_index = -1;
    const pen_kind_row* m_row = nullptr;
    int m_size = -1;
    float m_width = 0;
    int m_eraser = 0;
    owned_dib m_paper;
    // The brush of the current size, built once and copied into each stroke source.
    brush_context m_pattern;
    brush_context m_mouse;
    int m_mouse_size = -1;
    std::unique_ptr<kest_enum_penpressure> m_mouse_pressure;
    int m_contacts = 0;
    std::array<brush_context, PEN_MAX_CONTACTS> m_contact;
    std::array<int, PEN_MAX_CONTACTS> m_contact_size{-1, -1, -1, -1};
    std::array<std::unique_ptr<kest_enum_penpressure>, PEN_MAX_CONTACTS> m_contact_pressure;
};

// One brush context for the shape tools and the eraser, rebuilt only when its kind, size or eraser flag
// changes.
class kest_enum_pendata {
public:
    explicit kest_enum_pendata(std::string brush_folder) : m_folder(std::move(brush_folder)) {}
    int set(int eraser, int brush_kind, int size);
    brush_context& context() { return m_context; }
    int size() const { return m_size; }

private:
    std::string m_folder;
    brush_context m_context;
    int m_size = -1;
};

// The paper texture of a brush kind.
class kest_enum_penpaper {
public:
    explicit kest_enum_penpaper(pen_resources resources) : m_resources(std::move(resources)) {}
    int set(int brush_kind);
    int load(int n);
    // 2 -> 3, 5 -> 4, 6 -> 2, 8 -> 1, others 0.
    static int texture_of(int brush_kind);
    const raster::packed_dib* texture() const { return m_texture.get(); }
    int texture_number() const { return m_number; }

private:
    pen_resources m_resources;
    std::uint32_t m_kind = 0;
    bool m_chosen = false;
    int m_number = 0;
    owned_dib m_texture;
};

}  // namespace board
