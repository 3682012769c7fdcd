#include "toolkit/colorpick/dlg_color.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/debug_log.h"
#include "toolkit/shell/app_services.h"
#include "wbkit/base/app_fonts.h"
#include "wbkit/base/app_text.h"

namespace wb = platform::wb;

namespace {
constexpr const char* HINT_KEYS[2] = {"dlg_color_yes", "dlg_color_no"};
constexpr const char* BUTTON_PICTURES[2][2] = {{"Rdlg\\color\\yes.jpg", "Rdlg\\color\\yesa.bmp"},
                                               {"Rdlg\\color\\no.jpg", "Rdlg\\color\\noa.bmp"}};
constexpr int BUTTON_X[2] = {282, 312};
constexpr int BUTTON_Y = 19;
constexpr app_colorref BOX_TEXT = 0x404040;
constexpr app_colorref BOX_BACK = 0xFFFFFF;

int box_id(int box) {
    return DLG_COLOR_EDIT_RED + box;
}
}  // namespace

app_rect dlg_color_class::edit_rect(int box) {
    const int top = 55 + 17 * std::clamp(box, 0, DLG_COLOR_EDITS - 1);
    return app_rect{49, top, 49 + 35, top + 14};
}

int dlg_color_class::setup(wb::Window* parent, const std::int32_t record[6]) {
    m_boxes_ready = false;
    if (record) std::memcpy(m_record, record, sizeof m_record);
    if (!set_skin(app_color_dialog_back(), app_color_dialog_mask(), parent)) return 0;
    char title[APP_DLG_TITLE_CHARS];
    app_text(title, sizeof title, "dlg", "color");
    set_title(title, 18, 20, 248, 43);
    for (int i = 0; i < 2; ++i) {
        auto button = std::make_unique<app_common_button_move>();
        if (!button->load_masked(4, 0, BUTTON_PICTURES[i][0], BUTTON_PICTURES[i][1], BUTTON_X[i], BUTTON_Y))
            return 0;
        m_buttons[i] = std::move(button);
    }
    raster::packed_dib* table = app_load_image("Rdlg\\color\\tbl.bmp", 0);
    const int table_ok = m_model.setup(table, DLG_COLOR_TABLE_AT, DLG_COLOR_BAR_AT);
    raster::dib_free(table);
    return table_ok;
}

void dlg_color_class::make_boxes() {
    m_boxes_ready = false;
    wb::DialogSurface* s = surface();
    if (!s) return;
    const app_font* font = app_font_by_role("number");
    int made = 0;
    for (int box = 0; box < DLG_COLOR_EDITS; ++box) {
        const app_rect r = edit_rect(box);
        wb::EditSpec spec;
        spec.id = box_id(box);
        spec.rect = wb::Rect{r.left, r.top, r.right, r.bottom};
        spec.max_chars = DLG_COLOR_EDIT_CHARS;
        if (font) spec.font = *font;
        spec.text_colour = BOX_TEXT;
        spec.back_colour = BOX_BACK;
        made += s->create_edit(spec) ? 1 : 0;
    }
    if (made != DLG_COLOR_EDITS) return;
    m_boxes_ready = true;
    m_model.load_record(m_record);
    fill_boxes();
}

void dlg_color_class::fill_boxes() {
    wb::DialogSurface* s = surface();
    if (!s || !m_boxes_ready) return;
    // The boxes tell every change of their text, this one too; the rule must not answer it.
    m_filling = true;
    for (int box = 0; box < DLG_COLOR_EDITS; ++box) {
        char text[8];
        std::snprintf(text, sizeof text, "%d", m_model.channel(box));
        s->set_edit_text(box_id(box), text);
    }
    m_filling = false;
}

void dlg_color_class::box_changed(int box) {
    wb::DialogSurface* s = surface();
    if (!s || m_filling || m_in_rule || box < 0 || box >= DLG_COLOR_EDITS) return;
    m_in_rule = true;
    std::string text = s->edit_text(box_id(box));
    if (text.size() > 64) text.resize(64);
    const dlg_color_edit_result r = dlg_color_edit_rule(text);
    if (r.replace) s->set_edit_text(box_id(box), r.text);
    m_model.set_channel(box, r.value);
    m_in_rule = false;
    invalidate(nullptr);
}

void dlg_color_class::focus_next_box() {
    wb::DialogSurface* s = surface();
    if (!s || !m_boxes_ready) return;
    s->focus_edit(box_id(m_next_box));
    m_next_box = (m_next_box + 1) % DLG_COLOR_EDITS;
}

void dlg_color_class::close_request(int yes) {
    // Before the boxes exist the record holds nothing picked here: Enter then cancels, not black.
    if (yes && m_boxes_ready) {
        store_record();
        command(1);
        return;
    }
    command(2);
}

std::intptr_t dlg_color_class::on_message(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) {
    switch (msg) {
        case wb::WM_CREATE: {
            const std::intptr_t r = app_dlg_class::on_message(msg, wparam, lparam);
            make_boxes();
            return r;
        }
        case wb::WM_DESTROY:
            if (wb::DialogSurface* s = surface())
                for (int box = 0; box < DLG_COLOR_EDITS; ++box) s->destroy_edit(box_id(box));
            m_boxes_ready = false;
            return app_dlg_class::on_message(msg, wparam, lparam);
        case wb::WM_SETFOCUS:
            focus_next_box();
            return 0;
        case wb::WM_COMMAND:
            if (((wparam >> 16) & 0xFFFF) == wb::EN_UPDATE)
                box_changed(static_cast<int>(wparam & 0xFFFF) - 1);
            return 0;
        default:
            return app_dlg_class::on_message(msg, wparam, lparam);
    }
}

int dlg_color_class::hint_at(int x, int y, app_hint& out) {
    for (int i = 0; i < 2; ++i) {
        if (!m_buttons[i]) continue;
        const app_rect r = m_buttons[i]->get_rect();
        if (!app_point_in_rect(r, x, y)) continue;
        const app_point p = app_hint_anchor(r);
        out.x = p.x;
        out.y = p.y;
        out.style = 0;
        app_copy_bounded(out.text, sizeof out.text, HINT_KEYS[i]);
        return 1;
    }
    return 0;
}

int dlg_color_class::down(int x, int y) {
    m_model.up();
    for (auto& b : m_buttons) {
        if (!b || !b->press(x, y)) continue;
        const app_rect r = b->get_rect();
        invalidate(&r);
        return 1;
    }
    if (!m_model.down(x, y)) return 0;
    fill_boxes();
    invalidate(nullptr);
    return 1;
}

int dlg_color_class::move(int x, int y) {
    if (m_model.drag_mode() != 0) {
        if (!m_model.move(x, y)) return 0;
        fill_boxes();
        invalidate(nullptr);
        return 1;
    }
    int changed = 0;
    for (auto& b : m_buttons) {
        if (!b || !b->hover(x, y, app_common_button_move::hover_blocked())) continue;
        const app_rect r = b->get_rect();
        invalidate(&r);
        changed = 1;
    }
    return changed;
}

int dlg_color_class::up(int x, int y) {
    (void)x, (void)y;
    m_model.up();
    for (int i = 0; i < 2; ++i) {
        app_common_button_move* b = m_buttons[i].get();
        if (!b || b->state() != 4) continue;
        // The press counts wherever the pointer is let go.
        b->set_state(0);
        b->set_frame(0);
        const app_rect r = b->get_rect();
        invalidate(&r);
        if (i == 0 && m_boxes_ready) {
            store_record();
            command(1);
        } else {
            command(2);
        }
        return 1;
    }
    return 0;
}

int dlg_color_class::timer() {
    int changed = 0;
    for (auto& b : m_buttons) {
        if (!b || !b->step()) continue;
        changed = 1;
        const app_rect r = b->get_rect();
        invalidate(&r);
    }
    return changed;
}

void dlg_color_class::paint(raster::packed_dib* buffer, const app_rect& update) {
    const app_rect t = m_model.table_rect(), bar = m_model.bar_rect();
    if (const raster::packed_dib* table = m_model.table_view())
        raster::dib_paste(buffer, table, t.left, t.top);
    if (const raster::packed_dib* shades = m_model.bar_view())
        raster::dib_paste(buffer, shades, bar.left, bar.top);
    const raster::RECT preview{DLG_COLOR_PREVIEW.left, DLG_COLOR_PREVIEW.top, DLG_COLOR_PREVIEW.right,
                               DLG_COLOR_PREVIEW.bottom};
    raster::dib_fill(buffer, m_model.colour(), &preview);
    for (auto& b : m_buttons)
        if (b) b->paint(&update, buffer);
}

int dlg_color_run(std::int32_t record[6], wb::Window* parent) {
    if (!record) return 0;
    dlg_color_class dialog;
    if (!dialog.setup(parent, record)) {
        platform::debug_output("quillbox: the colour dialog's pictures are missing");
        return 0;
    }
    const int result = app_dlg_run(dialog, parent);
    std::memcpy(record, dialog.record(), sizeof(std::int32_t) * 6);
    return result == 1 ? 1 : 0;
}
