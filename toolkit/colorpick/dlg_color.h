#pragma once
// The colour dialog: a drawn modal dialog over the board in which the user picks a colour from the
// colour table and the shade bar, or types its red, green and blue; the preview shows it, yes keeps it
// and no (or Escape) leaves the colour record as it was.

#include <cstdint>
#include <memory>

#include "toolkit/colorpick/dlg_color_model.h"
#include "toolkit/dialogs/app_dlg.h"
#include "wbkit/widgets/app_widgets.h"

constexpr int DLG_COLOR_EDITS = 3;
constexpr int DLG_COLOR_EDIT_RED = 1;  // box ids: red, green, blue
constexpr int DLG_COLOR_EDIT_CHARS = 3;
constexpr app_rect DLG_COLOR_PREVIEW{93, 55, 143, 105};
constexpr app_point DLG_COLOR_TABLE_AT{156, 55};
constexpr app_point DLG_COLOR_BAR_AT{156, 245};

class dlg_color_class : public app_dlg_class {
public:
    // Skin, title, buttons and colour table, with a copy of the record; 0 when a picture is missing.
    int setup(platform::wb::Window* parent, const std::int32_t record[6]);

    int hint_at(int x, int y, app_hint& out) override;
    int down(int x, int y) override;
    int move(int x, int y) override;
    int up(int x, int y) override;
    int timer() override;
    void paint(raster::packed_dib* buffer, const app_rect& update) override;
    bool set_up() const override { return m_boxes_ready; }
    void close_request(int yes) override;
    std::intptr_t on_message(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) override;

    const std::int32_t* record() const { return m_record; }
    const dlg_color_model& model() const { return m_model; }
    app_common_button_move* button(int i) const { return i >= 0 && i < 2 ? m_buttons[i].get() : nullptr; }
    static app_rect edit_rect(int box);

private:
    void make_boxes();
    void fill_boxes();
    void box_changed(int box);
    void focus_next_box();
    void store_record() { m_model.store_record(m_record); }

    bool m_boxes_ready = false;
    std::int32_t m_record[6] = {};
    int m_next_box = 0;
    bool m_filling = false;
    bool m_in_rule = false;
    std::unique_ptr<app_common_button_move> m_buttons[2];  // yes, no
    dlg_color_model m_model;
};

// Runs the dialog on a copy of the record and copies it back (changed only when confirmed); 1 for yes
// or Enter, 0 otherwise, also when the dialog cannot be shown.
int dlg_color_run(std::int32_t record[6], platform::wb::Window* parent);
