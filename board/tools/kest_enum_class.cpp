#include "board/tools/kest_enum_class.h"

#include "board/board_services.h"
#include "board/desk/kest_cursor.h"
#include "board/frame/kest_fun_class.h"
#include "board/notify.h"
#include "wbkit/base/app_state.h"

namespace board {

const std::array<tool_cursor_entry, TOOL_CURSOR_COUNT>& tool_cursor_table() {
    return TOOL_CURSORS;
}

kest_enum_class::~kest_enum_class() {
    deactivate();
    tool_index = -1;
    owner = nullptr;
}

void kest_enum_class::deactivate() {
    board_services& app = board_app();
    if (panels_hidden && app.panels) app.panels->set_panels_visible(true);
    if (app.cursor) {
        if (app.cursors) app.cursor->hide_all(*app.cursors, true);
        app.cursor->board().clear();
        app.cursor->set_kind(cursor_kind::None);
    }
    active = false;
    hide_panels_while_drawing = false;
    panels_hidden = false;
}

void kest_enum_class::apply_cursor() {
    const int index = cursor_index();
    if (index < 0 || index >= TOOL_CURSOR_COUNT) return;
    board_services& app = board_app();
    if (!app.cursor) return;
    if (app.cursors) app.cursor->hide_all(*app.cursors, true);
    const tool_cursor_entry& entry = tool_cursor_table()[static_cast<std::size_t>(index)];
    app.cursor->board().load(entry.name, entry.hot_x, entry.hot_y);
    app.cursor->set_kind(cursor_kind::Board);
}

float kest_enum_class::pen_width() const {
    return active && owner ? owner->pen_width(tool_index) : 0.0f;
}

raster::COLORREF kest_enum_class::pen_color(int pen) const {
    return owner ? owner->pen_color(tool_index, pen) : 0;
}

float kest_enum_class::pen_opacity() const {
    return active && owner ? owner->pen_opacity(tool_index) : 1.0f;
}

void kest_enum_class::request_drop() {
    app_notify* notify = board_app().notify;
    if (owner && owner->page() && notify) notify->post(NOTIFY_DROP_TOOL, 0);
}

bool kest_enum_class::gate_open() const {
    const app_ui_state& ui = app_ui();
    return active && owner && ui.ready && (ui.board_sub_mode == 0 || ui.board_sub_mode == 1);
}

int kest_enum_class::dispatch_hint_at(int x, int y, app_hint& out) {
    return gate_open() && hint_at(x, y, out) ? 1 : 0;
}

int kest_enum_class::dispatch_contact(tool_window* w, int source, int contact, int type, int x, int y) {
    return gate_open() && on_contact(w, source, contact, type, x, y) ? 1 : 0;
}

int kest_enum_class::dispatch_button_down(tool_window* w, int x, int y) {
    return gate_open() && on_button_down(w, x, y, 0) ? 1 : 0;
}

int kest_enum_class::dispatch_move(tool_window* w, int x, int y) {
    if (!gate_open()) return 0;
    int changed = 0;
    board_services& app = board_app();
    if (hide_panels_while_drawing && app.panels && app.panels->hide_panels_at(x, y)) {
        panels_hidden = true;
        changed = 1;
    }
    return on_move(w, x, y, 0) || changed ? 1 : 0;
}

int kest_enum_class::dispatch_button_up(tool_window* w, int x, int y) {
    return gate_open() && on_button_up(w, x, y, 0) ? 1 : 0;
}

int kest_enum_class::dispatch_double_click(tool_window* w, int x, int y) {
    return gate_open() && on_double_click(w, x, y, 0) ? 1 : 0;
}

int kest_enum_class::dispatch_key_down(tool_window* w, std::uint32_t key) {
    return gate_open() && on_key_down(w, key) ? 1 : 0;
}

int kest_enum_class::dispatch_key_up(tool_window* w, std::uint32_t key) {
    return gate_open() && on_key_up(w, key) ? 1 : 0;
}

tool_class tool_class_for(int panel_index, int tool_index, int tool_count, bool pen_reader_running) {
    if (tool_index < 0 || tool_index >= tool_count || tool_index > 9) return tool_class::None;
    if (tool_index <= 2) return pen_reader_running ? tool_class::PenColoured : tool_class::PenTouch;
    if (tool_index == 3) return tool_class::Rub;
    if (panel_index != 1) return tool_class::None;
    switch (tool_index) {
        case 4:
            return tool_class::ShapePen;
        case 5:
            return tool_class::Spotlight;
        case 6:
            return tool_class::Curtain;
        default:
            return tool_class::Draw;
    }
}

namespace {

constexpr std::size_t TOOL_CLASS_COUNT = 8;

std::array<tool_maker, TOOL_CLASS_COUNT>& makers() {
    static std::array<tool_maker, TOOL_CLASS_COUNT> table{};
    return table;
}

}  // namespace

void set_tool_maker(tool_class kind, tool_maker maker) {
    const auto i = static_cast<std::size_t>(kind);
    if (i < TOOL_CLASS_COUNT && kind != tool_class::None) makers()[i] = maker;
}

std::unique_ptr<kest_enum_class> make_tool(tool_class kind, int parameter) {
    const auto i = static_cast<std::size_t>(kind);
    if (i >= TOOL_CLASS_COUNT || !makers()[i]) return nullptr;
    return makers()[i](parameter);
}

}  // namespace board
