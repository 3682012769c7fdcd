#pragma once
// What the colour dialog computes, apart from its window: the colour table with its spot, the shade
// bar from white through the base colour to black with its line, the red, green and blue boxes'
// rule, the six-word colour record it opens on and hands back, and the table and bar picks.

#include <cstdint>
#include <string>

#include "raster/dib/packed_dib.h"
#include "wbkit/base/app_geometry.h"

constexpr int DLG_COLOR_SPOT_HALF = 5;
constexpr int DLG_COLOR_BAR_HEIGHT = 24;

// The outcome of the boxes' rule for one box's text.
struct dlg_color_edit_result {
    bool replace = false;  // the box gets `text`
    std::string text;
    int value = 0;  // 0..255
};

// Text typed into a channel box: its digits, at most three of them below 256.
dlg_color_edit_result dlg_color_edit_rule(const std::string& typed);

class dlg_color_model {
public:
    dlg_color_model() = default;
    ~dlg_color_model();
    dlg_color_model(const dlg_color_model&) = delete;
    dlg_color_model& operator=(const dlg_color_model&) = delete;

    // Takes a copy of the table (a 24-bit copy of an 8-bit one) placed at `table_at`; the shade bar
    // goes below at `bar_at`, as wide as the table. 0 when the table is missing or narrower than 2.
    int setup(const raster::packed_dib* table, app_point table_at, app_point bar_at);

    void load_record(const std::int32_t record[6]);
    void store_record(std::int32_t record[6]) const;

    // Spot at a table point (with `pick` the colour becomes that pixel) or at the nearest pixel.
    void table_spot(int x, int y, bool pick);
    void table_nearest();
    // The bar rebuilt from the current colour (`rebuild`), its line at `position` (-1: the middle).
    void shade_bar(bool rebuild, int position, bool pick);

    // Points in dialog coordinates; 1 when they picked.
    int pick_table(int x, int y);
    int pick_bar(int x, int y);
    // A box's new value: the spot to the nearest pixel and the bar rebuilt around it.
    void set_channel(int box, int value);

    // Press, drag and release over the table and the bar; 1 when the pictures changed.
    int down(int x, int y);
    int move(int x, int y);
    void up() { m_drag = 0; }

    raster::COLORREF colour() const { return raster::rgb(m_r, m_g, m_b); }
    void set_colour(raster::COLORREF c);
    int channel(int box) const { return box == 0 ? m_r : box == 1 ? m_g : m_b; }
    app_point spot() const { return m_spot; }
    int shade_position() const { return m_shade_pos; }
    raster::COLORREF base() const { return m_base; }
    int drag_mode() const { return m_drag; }
    app_rect table_rect() const { return m_table_rect; }
    app_rect bar_rect() const { return m_bar_rect; }
    const raster::packed_dib* table_view() const { return m_table_work; }
    const raster::packed_dib* bar_view() const { return m_bar_work; }
    const raster::packed_dib* bar() const { return m_bar; }

private:
    void free_all();

    raster::packed_dib* m_table = nullptr;
    raster::packed_dib* m_table_work = nullptr;
    raster::packed_dib* m_bar = nullptr;
    raster::packed_dib* m_bar_work = nullptr;
    app_rect m_table_rect, m_bar_rect;
    app_point m_spot;
    int m_shade_pos = 0;
    raster::COLORREF m_base = 0;
    std::uint8_t m_r = 0, m_g = 0, m_b = 0;
    int m_drag = 0;
};
