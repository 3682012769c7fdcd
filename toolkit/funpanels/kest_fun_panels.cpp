/*
 * Runs the board's function panels: static tables describe the tool buttons, and panel objects
 * pass input, hints and painting to widgets and to a set of plain buttons. The simple and full
 * panels answer input only after build_widgets has succeeded, since their hooks test m_built
 * first. A press is offered to the widgets in turn and then to press_buttons, which arms a button
 * or flips a radio; the release carries out what was armed. Routing also depends on the shared
 * board_sub_mode, where 0 is ordinary use and 2 a running view operation. Changing panels is
 * posted as a notification, and kest_make_fun_class makes the panel for an index.
 */
#include "toolkit/funpanels/kest_fun_panels.h"

#include <algorithm>

#include "board/board_services.h"
#include "board/curtain/kest_fun_mask.h"
#include "board/curtain/kest_fun_spot1.h"
#include "board/document/kest_file.h"
#include "board/tools/pen_tool_classes.h"
#include "toolkit/dialogs/app_save_flow.h"
#include "toolkit/shell/app_variant.h"
#include "wbkit/base/app_state.h"
#include "wbkit/panels/kest_winbody.h"

namespace wb = platform::wb;

namespace {

// The bounded copies keep the key and the picture path inside the row's fixed arrays, and members
// not set here keep their initial values.
board::kest_tool_row row(const char* key, int parameter, const char* picture, int x, int y, int looks,
                         int swatch) {
    board::kest_tool_row r{};
    app_copy_bounded(r.hint_key, sizeof r.hint_key, key);
    r.parameter = parameter;
    app_copy_bounded(r.picture, sizeof r.picture, picture);
    r.x = x;
    r.y = y;
    r.frames_per_look = 6;
    r.looks = looks;
    r.swatch = swatch;
    return r;
}

// A row's position is its tool number, so the order must agree with pen_color (0 to 2 have a
// colour) and pen_opacity (0 and 1 are half opaque), and the length with kest_fun0::tool_count.
// The buttons stand in two columns at x 28 and 72, in rows 40 apart.
board::kest_tool_row g_simple_rows[4] = {
    row("FUN0_BUT0", 2, "Rfun0\\but0.jpg", 28, 72, 1, 1),
    row("FUN0_BUT1", 5, "Rfun0\\but1.jpg", 72, 72, 1, 1),
    row("FUN0_BUT2", 1, "Rfun0\\but2.jpg", 28, 112, 1, 1),
    row("FUN0_BUT3", 3, "Rfun0\\but3.jpg", 72, 112, 2, 0),
};

// The length must match kest_fun1::tool_count. The columns are those of the simple table, but the
// rows are 35 apart from 72 to 177, and the last is at 213.
board::kest_tool_row g_full_rows[10] = {
    row("FUN1_BUT0", 2, "Rfun1\\but0.jpg", 28, 72, 1, 0),
    row("FUN1_BUT1", 5, "Rfun1\\but1.jpg", 72, 72, 1, 0),
    row("FUN1_BUT2", 1, "Rfun1\\but2.jpg", 28, 107, 1, 0),
    row("FUN1_BUT3", 3, "Rfun1\\but3.jpg", 72, 107, 2, 0),
    row("FUN1_BUT4", 1, "Rfun1\\but4.jpg", 28, 142, 1, 0),
    row("FUN1_BUT5", 0, "Rfun1\\but5.jpg", 72, 142, 1, 0),
    row("FUN1_BUT6", 0, "Rfun1\\but6.jpg", 28, 177, 1, 0),
    row("FUN1_BUT7", 0, "Rfun1\\but7.jpg", 72, 177, 1, 0),
    row("FUN1_BUT8", 1, "Rfun1\\but8.jpg", 28, 213, 1, 0),
    row("FUN1_BUT9", 2, "Rfun1\\but9.jpg", 72, 213, 1, 0),
};

// kest_fun_single::create_tool makes the spotlight for row 0 and the curtain for row 1, so
// reordering the rows would put a tool behind the other one's picture.
board::kest_tool_row g_single_rows[2] = {
    row("FUN_BUT0", 0, "Rfun\\but0.jpg", 72, 142, 1, 0),
    row("FUN_BUT1", 0, "Rfun\\but1.jpg", 28, 177, 1, 0),
};

// An empty rectangle asks for no repaint. It must not turn into a null pointer, which stands for
// the whole window in invalidate_all.
void invalidate_rect(board::tool_window* w, const app_rect& r) {
    if (!w || r.empty()) return;
    const wb::Rect rr{r.left, r.top, r.right, r.bottom};
    w->invalidate(&rr);
}

void invalidate_all(board::tool_window* w) {
    if (w) w->invalidate(nullptr);
}

bool sub_mode(int mode) {
    return app_ui().board_sub_mode == mode;
}

// The text set here is a language key, not a ready text, and out.style stays as the caller left
// it.
void button_hint(app_hint& out, const app_common_button& b, const char* key) {
    const app_point anchor = app_hint_anchor(b.get_rect());
    out.x = anchor.x;
    out.y = anchor.y;
    app_copy_bounded(out.text, sizeof out.text, key);
}

void press(board::tool_window* w, app_common_button_simple& b) {
    b.set_state(1);
    // The pressed look is frame 1, or frame 0 when the picture has no second frame: a count of 3
    // gives 1, while counts of 1 and 0 both give 0.
    b.set_frame(std::min(1, std::max(0, b.frame_count() - 1)));
    invalidate_rect(w, b.get_rect());
}

// True only for a button that press() armed (state 1), so a release with no press before it does
// nothing. The pointer position is not asked for: an armed button acts wherever the release
// happens.
bool release(board::tool_window* w, app_common_button_simple& b) {
    if (b.state() != 1) return false;
    b.set_state(0);
    b.set_frame(0);
    invalidate_rect(w, b.get_rect());
    return true;
}

// A widget's style travels with its text: ready texts (10) are not language keys, and disabled buttons
// give dimmed hints.
int widget_hint(int taken, const panel_hint& h, app_hint& out) {
    // A widget that does not answer leaves out untouched, so hint_hook can offer the same object
    // to the next widget.
    if (!taken) return 0;
    // The whole hint is copied first because the copy brings its own style, which the next line
    // then replaces.
    out = h.hint;
    out.style = h.style;
    return taken;
}

}  // namespace

// ---- shared

raster::COLORREF kest_fun_common::pen_color(int tool, int pen) {
    // Gives 0 before the widgets are built and, on the simple panel, for tools outside 0 to 2,
    // such as the eraser at 3. The full panel accepts any tool number here.
    if (!m_built || (!m_full && (tool < 0 || tool > 2))) return 0;
    if (pen < 0) return app_pen_color();
    // Pens 0 and 1 have their own colour sets unless COLOR_SAME is 1; other pens fall back to set
    // 0. With color_same 0, pen 1 reads set 1 and pen 2 reads set 0.
    const int set = app_cfg().color_same == 1 || pen > 1 ? 0 : pen;
    return app_set().pen_sets[set].colour();
}

float kest_fun_common::pen_opacity(int tool) {
    return tool == 0 || tool == 1 ? 0.5f : 1.0f;
}

int kest_fun_common::button_look(int tool) {
    // Look 0 is the answer when there is no page yet, no such row, or a row without a button.
    const board::kest_tool_row* r = page() ? page()->row(tool) : nullptr;
    return r && r->button ? r->button->variant : 0;
}

std::unique_ptr<board::kest_enum_class> kest_fun_common::create_tool(int tool) {
    // tool_count() is virtual, so the same check allows 0 to 3 on the simple panel and 0 to 9 on
    // the full one.
    if (tool < 0 || tool >= tool_count()) return nullptr;
    return standard_tool(tool);
}

// Loads the three buttons that both panels have, stopping with 0 at the first picture that fails;
// build_widgets then leaves m_built false. The owner is set before any picture is loaded. The
// import and layer buttons belong to the full panel, which loads them itself.
int kest_fun_common::load_buttons(app_win_body* frame, const char* folder, int radio_y, int clear_x,
                                  int clear_y, const char* switch_picture) {
    char name[64];
    for (app_common_button* b :
         {static_cast<app_common_button*>(&m_white), static_cast<app_common_button*>(&m_clear),
          static_cast<app_common_button*>(&m_switch)})
        b->set_owner(frame);
    std::snprintf(name, sizeof name, "%s\\bwhite.jpg", folder);
    if (!m_white.load(name, 0, radio_y)) return 0;
    // The radio starts from the stored setting, so a panel made during a switch shows the current
    // background mode.
    if (app_set().white_board != 0)
        m_white.set_on();
    else
        m_white.set_off();
    std::snprintf(name, sizeof name, "%s\\bclear.jpg", folder);
    if (!m_clear.load_hbitmap3(name, 0, clear_x, clear_y)) return 0;
    std::snprintf(name, sizeof name, "%s\\%s", folder, switch_picture);
    // The switch button has the same place on both panels, so a second click on one spot leads
    // back to the first panel.
    return m_switch.load_hbitmap3(name, 0, 14, 33);
}

// Returns 1 for the first button that takes the point. The radios act at once, while the simple
// buttons are only armed here and act in release_buttons.
int kest_fun_common::press_buttons(board::tool_window* w, int x, int y) {
    if (m_white.hit(x, y)) {
        app_toggle_white();
        // The look is read back from the setting after the toggle instead of being flipped, so the
        // radio cannot drift away from the real mode.
        if (app_set().white_board != 0)
            m_white.set_on();
        else
            m_white.set_off();
        invalidate_all(w);
        return 1;
    }
    for (app_common_button_simple* b : {&m_import, &m_clear, &m_switch}) {
        // The import button is not loaded on the simple panel, and a button in state 2 takes no
        // press.
        if (!b->loaded() || b->state() == 2 || !b->hit(x, y)) continue;
        press(w, *b);
        return 1;
    }
    if (m_full && m_layer.hit(x, y)) {
        app_toggle_page_list();
        if (app_set().page_list_shown != 0)
            m_layer.set_on();
        else
            m_layer.set_off();
        invalidate_all(w);
        return 1;
    }
    return 0;
}

// Each button is checked in turn, and the result is 1 if at least one was armed. switch_to is the
// index of the panel that the switch button leads to.
int kest_fun_common::release_buttons(board::tool_window* w, int switch_to) {
    int taken = 0;
    if (m_import.loaded() && release(w, m_import)) {
        // The button shows released before the add-picture dialog opens over the board.
        app_import_background(app_cfg().window);
        taken = 1;
    }
    if (release(w, m_clear)) {
        if (board::kest_file* doc = app_glb().document; doc && doc->pages() && doc->pages()->count() > 0) {
            // The undo step has to be recorded before the ink goes, or undo would have nothing to
            // bring back. Without a document or pages the release still counts as taken.
            doc->record_undo();
            doc->pages()->clear_page_ink();
        }
        taken = 1;
    }
    if (release(w, m_switch)) {
        // Posted rather than done here, because this panel's own code is still running and touches
        // its members after this line.
        app_notify_post(NOTIFY_SWITCH_PANEL, switch_to);
        taken = 1;
    }
    if (taken) invalidate_all(w);
    return taken;
}

// The radio hints depend on the current state, with the key ending in 1 while the radio is on. The
// switch button's hint names the panel it leads to, not the one shown.
int kest_fun_common::hint_buttons(int x, int y, app_hint& out) {
    if (app_point_in_rect(m_white.get_rect(), x, y)) {
        button_hint(out, m_white, m_white.state() == 1 ? "fun_white1" : "fun_white0");
        return 1;
    }
    if (m_import.loaded() && app_point_in_rect(m_import.get_rect(), x, y)) {
        button_hint(out, m_import, "fun_import");
        return 1;
    }
    if (app_point_in_rect(m_clear.get_rect(), x, y)) {
        button_hint(out, m_clear, "fun_clear");
        return 1;
    }
    if (app_point_in_rect(m_switch.get_rect(), x, y)) {
        button_hint(out, m_switch, m_full ? "fun_simple" : "fun_expert");
        return 1;
    }
    if (m_full && app_point_in_rect(m_layer.get_rect(), x, y)) {
        button_hint(out, m_layer, m_layer.state() == 1 ? "fun_layer1" : "fun_layer0");
        return 1;
    }
    return 0;
}

void kest_fun_common::paint_buttons(raster::packed_dib* buffer, const app_rect& update) {
    // The simple panel leaves the import and layer buttons unloaded, so the test for loaded() lets
    // both panels share this list.
    for (const app_common_button* b :
         {static_cast<const app_common_button*>(&m_white), static_cast<const app_common_button*>(&m_import),
          static_cast<const app_common_button*>(&m_clear), static_cast<const app_common_button*>(&m_layer),
          static_cast<const app_common_button*>(&m_switch)})
        if (b->loaded()) b->paint(&update, buffer);
}

// ---- the simple panel

board::kest_tool_row* kest_fun0::tool_table() {
    return g_simple_rows;
}

float kest_fun0::pen_width(int tool) {
    (void)tool;
    // The width comes from the size widget and is the same for all tools; 0.5 stands in until the
    // widgets are built.
    return m_built && m_size ? m_size->value() : 0.5f;
}

int kest_fun0::build_widgets(int remembered_tool, app_win_body* frame) {
    (void)remembered_tool;
    // Cleared first and set again only at the end, so a build that fails halfway leaves a panel
    // whose hooks and painting do nothing.
    m_built = false;
    m_size.reset();
    m_hwnd.reset();
    m_hwnd = std::make_unique<kest_common_hwnd>();
    m_size = std::make_unique<kest_common_size0>();
    if (!m_hwnd->attach(frame) || !m_size->attach(frame)) return 0;
    if (!load_buttons(frame, "Rfun0", 200, 27, 200, "bexpert.jpg")) return 0;
    m_built = true;
    return 1;
}

int kest_fun0::hint_hook(int x, int y, app_hint& out) {
    if (!m_built) return 0;
    panel_hint h;
    // h is passed to widget_hint by reference and read in its body, after the widget's hint call
    // has filled it.
    if (widget_hint(m_hwnd->hint(x, y, h), h, out)) return 1;
    return hint_buttons(x, y, out);
}

int kest_fun0::down_hook(board::tool_window* w, int x, int y) {
    if (!m_built || !sub_mode(0)) return 0;
    if (m_hwnd->down(w, x, y) || m_size->down(w, x, y)) return 1;
    return press_buttons(w, x, y);
}

int kest_fun0::up_hook(board::tool_window* w, int x, int y) {
    (void)x, (void)y;
    if (!m_built || !sub_mode(0)) return 0;
    // Index 1 is the full panel in kest_make_fun_class.
    return release_buttons(w, 1);
}

void kest_fun0::paint_hook(raster::packed_dib* buffer, const app_rect& update) {
    if (!m_built) return;
    m_hwnd->paint(buffer, &update);
    m_size->paint(buffer, &update);
    paint_buttons(buffer, update);
}

// ---- the full panel

board::kest_tool_row* kest_fun1::tool_table() {
    return g_full_rows;
}

float kest_fun1::pen_width(int tool) {
    (void)tool;
    return m_built && m_size ? m_size->value() : 0.5f;
}

void kest_fun1::destroy_widgets() {
    // From here on the hooks return early and no longer reach the widget pointers, which are null
    // after the resets.
    m_built = false;
    m_canvas.reset();
    m_hwnd.reset();
    m_sys.reset();
    m_size.reset();
    m_clr.reset();
    m_undo.reset();
}

int kest_fun1::build_widgets(int remembered_tool, app_win_body* frame) {
    (void)remembered_tool;
    destroy_widgets();
    // press_buttons, hint_buttons and pen_color branch on this flag to include the layer radio and
    // to accept tools beyond the three pens.
    m_full = true;
    m_hwnd = std::make_unique<kest_common_hwnd>();
    m_canvas = std::make_unique<kest_common_canvas>();
    m_sys = std::make_unique<kest_common_sys>();
    m_size = std::make_unique<kest_common_size1>();
    m_clr = std::make_unique<kest_common_clr>();
    m_undo = std::make_unique<kest_common_undo>();
    if (!m_hwnd->attach(frame) || !m_canvas->build(frame) || !m_sys->attach(frame, true) ||
        !m_size->attach(frame) || !m_clr->attach(frame) || !m_undo->attach(frame))
        return 0;
    if (!load_buttons(frame, "Rfun1", 416, 27, 416, "bsimple.jpg")) return 0;
    m_import.set_owner(frame);
    m_layer.set_owner(frame);
    if (!m_import.load_hbitmap3("Rfun1\\bimport.jpg", 0, 27, 451) ||
        !m_layer.load("Rfun1\\blayer.jpg", 0, 451))
        return 0;
    if (app_set().page_list_shown != 0)
        m_layer.set_on();
    else
        m_layer.set_off();
    m_built = true;
    return 1;
}

int kest_fun1::board_down(board::tool_window* w, int x, int y, int flags) {
    (void)flags;
    // Board input reaches the view widget only while a view operation runs; otherwise 0 leaves the
    // input to the caller.
    if (!m_built || !sub_mode(2)) return 0;
    return m_canvas->board_down(w, x, y);
}

int kest_fun1::board_move(board::tool_window* w, int x, int y, int flags) {
    (void)flags;
    if (!m_built || !sub_mode(2) || app_set().white_board == 0 || !m_canvas->op()) return 0;
    return m_canvas->board_move(w, x, y);
}

int kest_fun1::board_up(board::tool_window* w, int x, int y, int flags) {
    (void)flags;
    if (!m_built || !sub_mode(2) || app_set().white_board == 0) return 0;
    return m_canvas->board_up(w, x, y);
}

int kest_fun1::notify(board::tool_window* w, std::uint32_t key, std::int32_t value) {
    if (!m_built) return 0;
    int changed = m_canvas->notify(w, key, value);
    // Combined with a bitwise or, so the undo widget hears the notification even when the view
    // widget has already reported a change.
    changed |= m_undo->notify(w, key);
    return changed;
}

void kest_fun1::paint_window(raster::packed_dib* buffer, raster::packed_dib* window,
                             const raster::RECT& rect) {
    (void)buffer;
    // The overlay goes into the window's picture, not the buffer, and is left out while the white
    // board is off.
    if (!m_built || app_set().white_board == 0) return;
    const app_rect clip{rect.left, rect.top, rect.right, rect.bottom};
    m_canvas->paint_overlay(window, &clip);
}

int kest_fun1::hint_hook(int x, int y, app_hint& out) {
    if (!m_built) return 0;
    panel_hint h;
    if (widget_hint(m_hwnd->hint(x, y, h), h, out) || widget_hint(m_canvas->hint(x, y, h), h, out) ||
        widget_hint(m_sys->hint(x, y, h), h, out) || widget_hint(m_size->hint(x, y, h), h, out) ||
        widget_hint(m_clr->hint(x, y, h), h, out) || widget_hint(m_undo->hint(x, y, h), h, out))
        return 1;
    return hint_buttons(x, y, out);
}

int kest_fun1::down_hook(board::tool_window* w, int x, int y) {
    if (!m_built) return 0;
    // While a view operation runs only the view buttons answer on the panel.
    if (sub_mode(2)) return m_canvas->click(w, x, y);
    if (!sub_mode(0)) return 0;
    // The first widget that takes the press ends the chain, so the order decides which one wins,
    // and the plain buttons come last.
    if (m_hwnd->down(w, x, y) || m_canvas->click(w, x, y) || m_sys->down(w, x, y) || m_size->down(w, x, y) ||
        m_clr->down(w, x, y) || m_undo->down(w, x, y))
        return 1;
    return press_buttons(w, x, y);
}

int kest_fun1::move_hook(board::tool_window* w, int x, int y) {
    if (!m_built || !sub_mode(0)) return 0;
    // The size slider is the one widget here that follows pointer movement.
    return m_size->move(w, x, y);
}

int kest_fun1::up_hook(board::tool_window* w, int x, int y) {
    if (!m_built) return 0;
    if (sub_mode(2)) return m_canvas->release(w);
    if (!sub_mode(0)) return 0;
    // Unlike the press, the release goes to all of these without short-circuiting, so an armed
    // button or a dragged slider is let go even if another widget has also answered.
    int taken = m_canvas->release(w);
    taken |= m_size->up(w, x, y);
    taken |= m_undo->up(w, x, y);
    taken |= release_buttons(w, 0);
    return taken;
}

int kest_fun1::dblclk_hook(board::tool_window* w, int x, int y) {
    if (!m_built || !sub_mode(0)) return 0;
    return m_clr->dblclk(w, x, y);
}

void kest_fun1::paint_hook(raster::packed_dib* buffer, const app_rect& update) {
    if (!m_built) return;
    m_hwnd->paint(buffer, &update);
    m_canvas->paint(buffer, &update);
    m_sys->paint(buffer, &update, true);
    m_size->paint(buffer, &update);
    m_clr->paint(buffer, &update);
    m_undo->paint(buffer, &update);
    paint_buttons(buffer, update);
}

// ---- the older program's panel

board::kest_tool_row* kest_fun_single::tool_table() {
    return g_single_rows;
}

std::unique_ptr<board::kest_enum_class> kest_fun_single::create_tool(int tool) {
    if (tool == 0) return std::make_unique<board::kest_fun_spot1>(true);
    if (tool == 1) return std::make_unique<board::kest_fun_mask>();
    return nullptr;
}

std::unique_ptr<board::kest_fun_class> kest_make_fun_class(int index) {
    // A variant with the single panel has nothing at index 1, so there is no second panel to
    // switch to.
    if (app_var().single_tool_panel) return index == 0 ? std::make_unique<kest_fun_single>() : nullptr;
    if (index == 0) return std::make_unique<kest_fun0>();
    if (index == 1) return std::make_unique<kest_fun1>();
    return nullptr;
}
