#include "toolkit/panelwidgets/kest_common_canvas.h"

#include <algorithm>

#include "board/board_services.h"
#include "board/desk/kest_cursor.h"
#include "board/document/kest_file.h"
#include "board/tools/kest_enum_class.h"
#include "board/view/kest_file_canvas.h"
#include "wbkit/base/app_fonts.h"
#include "wbkit/base/app_state.h"

namespace wb = platform::wb;

namespace {

constexpr raster::COLORREF ZOOM_LABEL_COLOUR = 0x0C62D2;
constexpr int BOLD_24_FONT = 3;  // the fourth of the shell's role fonts

board::kest_file* document() {
    return app_glb().document;
}

bool document_has_page() {
    board::kest_file* doc = document();
    return doc && doc->pages() && doc->pages()->count() > 0;
}

// Where a view operation may act: start-up done and the point on the page, not on a panel.
bool on_page(int x, int y) {
    return app_ui().ready && document_has_page() && app_point_on_page(x, y, 1);
}

void invalidate(panel_window* w) {
    if (w) w->invalidate(nullptr);
}

void clear_cursors() {
    board::board_services& app = board::board_app();
    if (!app.cursor) return;
    if (app.cursors) app.cursor->hide_all(*app.cursors, true);
    app.cursor->tool().clear();
    app.cursor->set_kind(board::cursor_kind::None);
}

}  // namespace

board::kest_file_canvas* panel_view() {
    board::kest_file* doc = document();
    return doc ? dynamic_cast<board::kest_file_canvas*>(doc->view()) : nullptr;
}

// ---- operations

kest_common_canvas_cursor_op::~kest_common_canvas_cursor_op() {
    clear_cursors();
}

int kest_common_canvas_cursor_op::attach(kest_common_canvas* widget) {
    m_widget = widget;
    board::board_services& app = board::board_app();
    if (app.cursor) {
        if (app.cursors) app.cursor->hide_all(*app.cursors, true);
        const board::tool_cursor_entry& e = board::tool_cursor_table()[static_cast<std::size_t>(m_cursor)];
        app.cursor->tool().load(e.name, e.kind, e.hot_x, e.hot_y);
        app.cursor->set_kind(board::cursor_kind::Tool);
    }
    return 1;
}

kest_common_canvas_translate::kest_common_canvas_translate()
    : kest_common_canvas_cursor_op(board::CURSOR_TRANS) {}

int kest_common_canvas_translate::down(panel_window* w, int x, int y) {
    (void)w;
    board::kest_file_canvas* view = panel_view();
    if (!view || !on_page(x, y)) return 0;
    m_grabbing = true;
    m_press_x = m_last_x = x;
    m_press_y = m_last_y = y;
    m_pan_x = view->pan_x();
    m_pan_y = view->pan_y();
    m_page_x = document()->client_to_page_x(x, y);
    m_page_y = document()->client_to_page_y(x, y);
    return 1;
}

int kest_common_canvas_translate::move(panel_window* w, int x, int y) {
    board::kest_file_canvas* view = panel_view();
    if (!m_grabbing || !view || (x == m_last_x && y == m_last_y)) return 0;
    m_last_x = x;
    m_last_y = y;
    int dx = x - m_press_x, dy = y - m_press_y;
    const int moved = view->pan_by(m_pan_x, m_pan_y, dx, dy);
    // The pointer stays on the grabbed spot of the page, also along an axis the view refused.
    const int cx = document()->page_to_client_x(m_page_x, m_page_y);
    const int cy = document()->page_to_client_y(m_page_x, m_page_y);
    if (cx != x || cy != y) {
        if (auto warp = panel_widgets().warp_pointer) warp(cx, cy);
        m_last_x = cx;
        m_last_y = cy;
    }
    if (moved) invalidate(w);
    return 1;
}

int kest_common_canvas_translate::up(panel_window* w, int x, int y) {
    (void)w, (void)x, (void)y;
    const bool was = m_grabbing;
    m_grabbing = false;
    m_press_x = m_press_y = m_last_x = m_last_y = 0;
    m_pan_x = m_pan_y = m_page_x = m_page_y = 0;
    return was ? 1 : 0;
}

kest_common_canvas_zoom::kest_common_canvas_zoom(bool in)
    : kest_common_canvas_cursor_op(in ? board::CURSOR_ZOOMIN : board::CURSOR_ZOOMOUT), m_in(in) {}

int kest_common_canvas_zoom::down(panel_window* w, int x, int y) {
    board::kest_file_canvas* view = panel_view();
    if (!view || !on_page(x, y)) return 0;
    m_pressed = true;
    m_press_x = x;
    m_press_y = y;
    view->zoom_at(x, y, m_in ? board::zoom_direction::In : board::zoom_direction::Out);
    invalidate(w);
    return 1;
}

int kest_common_canvas_zoom::up(panel_window* w, int x, int y) {
    (void)w, (void)x, (void)y;
    const bool was = m_pressed;
    m_pressed = false;
    return was ? 1 : 0;
}

void kest_common_canvas_zoom::paint(raster::packed_dib* target, const app_rect* clip) {
    (void)clip;
    board::kest_file* doc = document();
    if (!doc || !target) return;
    char label[board::kest_file::ZOOM_LABEL_BYTES];
    doc->zoom_label(label, sizeof label);
    if (!label[0]) return;
    const app_rect client{0, 0, raster::dib_width(target), raster::dib_height(target)};
    app_draw_text_centred(client, label, target, app_font_at(BOLD_24_FONT), ZOOM_LABEL_COLOUR);
}

// ---- the widget

kest_common_canvas::~kest_common_canvas() {
    // An operation that outlives its panel would leave the board in sub-mode 2, with every tool dead.
    if (m_op) select_op(OP_NONE, nullptr);
}

bool kest_common_canvas::acting() const {
    return m_ready && m_owner && app_set().white_board != 0;
}

int kest_common_canvas::build(app_win_body* owner) {
    m_owner = owner;
    static const char* const names[4] = {"Rfun\\canvas\\trans.jpg", "Rfun\\canvas\\zoomin.jpg",
                                         "Rfun\\canvas\\zoomout.jpg", "Rfun\\canvas\\reset.jpg"};
    static const app_point places[4] = {{73, 332}, {27, 293}, {73, 293}, {27, 332}};
    for (int i = 0; i < 4; ++i) {
        m_buttons[i].set_owner(owner);
        if (!m_buttons[i].load_hbitmap3(names[i], 0, places[i].x, places[i].y)) return 0;
    }
    m_ready = true;
    m_op_index = OP_NONE;
    m_op.reset();
    button_states();
    return 1;
}

int kest_common_canvas::button_states() {
    if (!m_ready) return 0;
    const int before = m_buttons[OP_PAN].state();
    for (app_common_button_simple& b : m_buttons) {
        b.set_state(0);
        b.set_frame(0);
    }
    const board::kest_file_canvas* view = panel_view();
    if (!view || view->zoom() <= 1) panel_button_enable(m_buttons[OP_PAN], false);
    if (m_op_index >= 0 && m_op_index <= 2) {
        app_common_button& b = m_buttons[m_op_index];
        b.set_state(1);
        b.set_frame(std::min(1, std::max(0, b.frame_count() - 1)));
    }
    return m_buttons[OP_PAN].state() != before ? 1 : 0;
}

int kest_common_canvas::select_op(int index, panel_window* w) {
    // Ending needs no white board: an operation left running would keep every tool dead.
    if (index >= 0 && !acting()) return 0;
    if (!m_ready || index == m_op_index) return 0;
    m_op.reset();
    m_op_index = OP_NONE;
    if (index < 0) {
        app_set_board_sub_mode(0);
        if (board::kest_cursor* cursor = board::board_app().cursor)
            cursor->set_kind(board::cursor_kind::Board);
    } else {
        app_set_board_sub_mode(2);
        if (index == OP_PAN)
            m_op = std::make_unique<kest_common_canvas_translate>();
        else if (index == OP_ZOOM_IN)
            m_op = std::make_unique<kest_common_canvas_zoomin>();
        else
            m_op = std::make_unique<kest_common_canvas_zoomout>();
        m_op_index = index;
        m_op->attach(this);
    }
    button_states();
    invalidate(w);
    return 1;
}

bool kest_common_canvas::on_button(int x, int y) const {
    for (const app_common_button_simple& b : m_buttons)
        if (b.hit(x, y)) return true;
    return false;
}

int kest_common_canvas::click(panel_window* w, int x, int y) {
    if (!acting()) return 0;
    if (m_buttons[BUTTON_RESET].hit(x, y)) {
        app_common_button& b = m_buttons[BUTTON_RESET];
        b.set_state(1);
        b.set_frame(std::min(1, std::max(0, b.frame_count() - 1)));
        const app_rect r = b.get_rect();
        invalidate_window(w, &r);
        return 1;
    }
    if (m_buttons[OP_PAN].hit(x, y)) {
        if (m_buttons[OP_PAN].state() == 2 && m_op_index != OP_PAN) return 1;
        select_op(m_op_index == OP_PAN ? OP_NONE : OP_PAN, w);
        return 1;
    }
    for (int i = OP_ZOOM_IN; i <= OP_ZOOM_OUT; ++i) {
        if (!m_buttons[i].hit(x, y)) continue;
        if (m_op_index == i) {
            // Once more, at the middle of the board.
            if (board::kest_file_canvas* view = panel_view()) {
                const wb::Rect c = w ? w->client_rect() : wb::Rect{};
                view->zoom_at((c.left + c.right) / 2, (c.top + c.bottom) / 2,
                              i == OP_ZOOM_IN ? board::zoom_direction::In : board::zoom_direction::Out);
            }
            invalidate(w);
        } else {
            select_op(i, w);
        }
        return 1;
    }
    return 0;
}

int kest_common_canvas::release(panel_window* w) {
    if (!acting() || m_buttons[BUTTON_RESET].state() != 1) return 0;
    if (board::kest_file_canvas* view = panel_view()) view->reset_view();
    m_buttons[BUTTON_RESET].set_state(0);
    m_buttons[BUTTON_RESET].set_frame(0);
    end_op(w);
    button_states();
    invalidate(w);
    return 1;
}

int kest_common_canvas::board_down(panel_window* w, int x, int y) {
    if (!acting()) return 0;
    if (on_page(x, y) || on_button(x, y)) {
        if (m_op) m_op->down(w, x, y);
        return 1;
    }
    if (!m_op) return 1;
    end_op(w);
    // The press that ended the operation is meant for what lies under it: it goes through the normal
    // routing now, before any later input, rather than being posted behind a release already queued.
    if (w) app_main_wndproc(wb::WM_LBUTTONDOWN, 0x0001, wb::make_point_lparam(x, y));
    return 1;
}

int kest_common_canvas::board_move(panel_window* w, int x, int y) {
    if (!acting() || !m_op || app_ui().board_sub_mode != 2) return 0;
    board::board_services& app = board::board_app();
    if (app.cursor && app.cursors) app.cursor->tool().move(*app.cursors, x, y);
    return m_op->move(w, x, y);
}

int kest_common_canvas::board_up(panel_window* w, int x, int y) {
    if (!acting() || !m_op || app_ui().board_sub_mode != 2) return 0;
    return m_op->up(w, x, y);
}

int kest_common_canvas::notify(panel_window* w, std::uint32_t keys, std::int32_t value) {
    if (!m_ready) return 0;
    int changed = 0;
    if (keys & (NOTIFY_DOCUMENT | NOTIFY_WINDOW)) changed |= select_op(OP_NONE, w);
    if (keys & NOTIFY_VIEW) {
        if (button_states()) {
            invalidate(w);
            changed = 1;
        }
    }
    if (m_op) changed |= m_op->notify(w, keys, value);
    return changed;
}

int kest_common_canvas::hint(int x, int y, panel_hint& out) const {
    if (!acting()) return 0;
    for (int i = 0; i < 4; ++i) {
        const app_rect r = m_buttons[i].get_rect();
        if (!app_point_in_rect(r, x, y)) continue;
        char key[32];
        std::snprintf(key, sizeof key, "canvas_but%d", i);
        const app_point anchor = app_hint_anchor(r);
        out.hint.x = anchor.x;
        out.hint.y = anchor.y;
        app_copy_bounded(out.hint.text, sizeof out.hint.text, key);
        out.style = m_buttons[i].state() == 2 ? 1 : 0;
        return 1;
    }
    return 0;
}

void kest_common_canvas::paint(raster::packed_dib* target, const app_rect* clip) const {
    if (!acting()) return;
    for (const app_common_button_simple& b : m_buttons)
        if (b.loaded()) b.paint_frame(clip, target, std::min(b.state(), b.frame_count() - 1));
}

void kest_common_canvas::paint_overlay(raster::packed_dib* target, const app_rect* clip) const {
    if (acting() && m_op) m_op->paint(target, clip);
}
