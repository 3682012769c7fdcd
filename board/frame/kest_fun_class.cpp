/*
 * Builds a row of tool buttons from a panel's table, animates and paints them, and keeps at most
 * one drawing tool alive for the picked row. On a click the page calls back into the panel:
 * pick_tool makes the tool, after_pick lets the concrete panel react, and refresh_buttons brings
 * the button states in line with the resulting tool index. The page also reads that index to
 * choose the button it frames. Panel events do nothing until attach has succeeded, and
 * notifications can later drop or remake the tool.
 */
#include "board/frame/kest_fun_class.h"

#include <algorithm>
#include <cstring>

#include "board/board_services.h"
#include "board/desk/kest_cursor.h"
#include "board/notify.h"
#include "wbkit/base/app_state.h"

namespace board {

namespace {

void show_system_cursor() {
    if (cursor_host* host = board_app().cursors) host->show_system_cursor(true);
}

void invalidate(tool_window* w, const app_rect& r) {
    if (!w || r.empty()) return;
    const platform::wb::Rect rect{r.left, r.top, r.right, r.bottom};
    w->invalidate(&rect);
}

void invalidate_all(tool_window* w) {
    if (w) w->invalidate(nullptr);
}

// Slots are read for panels 0 and 1; other panels get -1, which pick_tool turns into no tool.
int remembered_tool_of_panel(int panel) {
    return panel == 0 || panel == 1 ? board_app().remembered_tool[panel] : -1;
}

bool rects_meet(const app_rect& a, const app_rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

// ---- multi-look buttons

int button_frames_per_look(const g_common_button_enum& b) {
    const int looks = std::max(1, b.variant_count);
    return b.frame_count() / looks;
}

namespace {

int clamp_frame(const g_common_button_enum& b, int frame) {
    return std::clamp(frame, 0, std::max(0, b.frame_count() - 1));
}

int look_base(const g_common_button_enum& b) {
    return b.variant * button_frames_per_look(b);
}

}  // namespace

// Also ends a selection or hover, so a caller that wants the button selected must call
// button_select afterwards, as dblclk does. A look out of range falls back to 0. The variant is
// stored first because look_base reads it.
void button_set_look(g_common_button_enum& b, int look) {
    if (look < 0 || look >= std::max(1, b.variant_count)) look = 0;
    b.variant = look;
    b.set_state(BUTTON_IDLE);
    b.set_frame(clamp_frame(b, look_base(b)));
}

void button_set_offset(g_common_button_enum& b, int offset) {
    b.set_frame(clamp_frame(b, std::max(0, offset + look_base(b))));
}

int button_select(g_common_button_enum& b, bool only_if_not_selected) {
    if (only_if_not_selected && b.state() == BUTTON_SELECTED) return 0;
    b.set_state(BUTTON_SELECTED);
    // With 6 frames per look, look 1 gives 6 + 6 - 2 = 10; a single-frame strip gives -1 and shows
    // frame 0.
    const int frame = look_base(b) + button_frames_per_look(b) - 2;
    b.set_frame(frame > 0 ? clamp_frame(b, frame) : 0);
    return 1;
}

// Starts a transition that button_animate finishes tick by tick. Selected and disabled buttons
// match neither branch, and a fading one has to reach idle before it can light again.
int button_hover(g_common_button_enum& b, int x, int y) {
    if (!b.loaded()) return 0;
    const app_ui_state& ui = app_ui();
    // A held button or a panel capture freezes hovering, unless the mini bar is shown and the
    // state is ready.
    if ((!ui.mini_bar_shown || !ui.ready) && (ui.button_down || ui.panel_capture)) return 0;
    const bool on = b.hit(x, y) != 0;
    if (b.state() == BUTTON_IDLE && on) {
        b.set_state(BUTTON_LIGHTING);
        button_set_offset(b, 1);
        return 1;
    }
    if ((b.state() == BUTTON_LIGHTING || b.state() == BUTTON_LIT) && !on) {
        b.set_state(BUTTON_FADING);
        return 1;
    }
    return 0;
}

// With 6 frames per look, last is 3: hovering set offset 1, two ticks go to 2 and 3, and the
// button is lit; fading goes 2, 1, 0 to idle. With 3 or fewer frames last is at most 0, so the
// first tick lights the button at offset 0.
int button_animate(g_common_button_enum& b) {
    const int last = button_frames_per_look(b) - 3;
    int offset = b.frame() - look_base(b);
    if (b.state() == BUTTON_LIGHTING) {
        ++offset;
        if (offset >= last) {
            b.set_state(BUTTON_LIT);
            offset = std::max(0, last);
        }
    } else if (b.state() == BUTTON_FADING) {
        --offset;
        if (offset <= 0) {
            b.set_state(BUTTON_IDLE);
            offset = 0;
        }
    } else {
        return 0;
    }
    button_set_offset(b, offset);
    return 1;
}

app_rect button_swatch_rect(const g_common_button_enum& b) {
    const app_rect button = b.get_rect();
    const app_rect s = g_common_button_enum::SWATCH_RECT;
    return {button.left + s.left, button.top + s.top, button.left + s.right, button.top + s.bottom};
}

void button_paint(const g_common_button_enum& b, raster::COLORREF colour, const app_rect& update,
                  raster::packed_dib* target) {
    if (!b.loaded() || !rects_meet(b.get_rect(), update)) return;
    b.paint(&update, target);
    if (!b.swatch) return;
    const app_rect s = button_swatch_rect(b);
    // One pixel larger on each side, so filling the inside afterwards leaves a black border.
    const raster::RECT frame{s.left - 1, s.top - 1, s.right + 1, s.bottom + 1};
    const raster::RECT inside{s.left, s.top, s.right, s.bottom};
    raster::dib_fill(target, 0x000000, &frame);
    raster::dib_fill(target, colour, &inside);
}

// ---- tool page

kest_fun_page::kest_fun_page(kest_fun_class& owner, kest_tool_row* rows, int count)
    : m_owner(owner), m_count(rows ? std::max(0, count) : 0), m_rows(rows) {}

kest_fun_page::~kest_fun_page() {
    destroy();
}

// Can be called again: rows that already have a button are kept. The table outlives the page, so
// r.button is a borrowed pointer to an object that m_buttons owns.
void kest_fun_page::build(app_win_body* frame) {
    board_shell* shell = board_app().shell;
    const bool colour_same = !shell || shell->color_same();
    for (int i = 0; i < m_count; ++i) {
        kest_tool_row& r = m_rows[i];
        if (r.button) continue;
        auto button = std::make_unique<g_common_button_enum>(frame);
        button->variant_count = std::max(1, r.looks);
        const int frames = button->variant_count * r.frames_per_look;
        const int loaded = r.mask[0]
                               ? button->load_masked(frames, r.loader_option, r.picture, r.mask, r.x, r.y)
                               : button->load_hbitmap_strip(frames, r.picture, r.loader_option, r.x, r.y);
        // The row stays without a button, and tool_unusable then refuses it.
        if (!loaded) continue;
        button->swatch = colour_same && r.swatch;
        button_set_look(*button, r.remembered_look);
        r.button = button.get();
        m_buttons.push_back(std::move(button));
    }
    m_built = true;
}

// Looks are saved and row pointers cleared before the buttons die, so the table keeps no dangling
// pointers and the next build can restore the look.
void kest_fun_page::destroy() {
    for (int i = 0; i < m_count; ++i) {
        kest_tool_row& r = m_rows[i];
        if (r.button && r.button->variant_count > 1) r.remembered_look = r.button->variant;
        r.button = nullptr;
    }
    m_buttons.clear();
    m_built = false;
}

int kest_fun_page::refresh(tool_window* w) {
    int changed = 0;
    const int current = m_owner.current_tool_index();
    for (int i = 0; i < m_count; ++i) {
        g_common_button_enum* b = m_rows[i].button;
        if (!b) continue;
        bool changed_here = false;
        if (i == current) {
            changed_here = button_select(*b, true) != 0;
        } else if (b->state() != BUTTON_IDLE) {
            button_set_look(*b, b->variant);
            changed_here = true;
        }
        if (changed_here) {
            changed = 1;
            invalidate(w, b->get_rect());
        }
    }
    return changed;
}

// Narrower than the panel's is_active, which accepts 0 to 2: in sub-modes 1 and 2 the page ignores
// the pointer while the panel's hooks are still asked.
bool kest_fun_page::interactive() const {
    return app_ui().ready && app_ui().board_sub_mode == 0;
}

int kest_fun_page::hint(int x, int y, app_hint& out) {
    if (!interactive()) return 0;
    for (int i = 0; i < m_count; ++i) {
        const g_common_button_enum* b = m_rows[i].button;
        if (!b) continue;
        const app_rect r = b->get_rect();
        if (!app_point_in_rect(r, x, y)) continue;
        std::snprintf(out.text, sizeof out.text, "%s", m_rows[i].hint_key);
        out.x = (r.left + r.right) / 2;
        out.y = r.bottom + 2;
        return 1;
    }
    return 0;
}

int kest_fun_page::down(tool_window* w, int x, int y) {
    if (!interactive()) return 0;
    for (int i = 0; i < m_count; ++i) {
        g_common_button_enum* b = m_rows[i].button;
        if (!b || !b->loaded() || !b->hit(x, y)) continue;
        // A selected or disabled button does not take the press; the 0 passes it on to the panel's
        // down_hook.
        if (b->state() < BUTTON_IDLE || b->state() > BUTTON_FADING) return 0;
        button_select(*b, false);
        invalidate(w, b->get_rect());
        // This may leave no tool, for an action row or a failed activation; refresh_buttons then
        // sets the button selected above back to idle, so it has to follow the pick.
        m_owner.pick_tool(i);
        m_owner.after_pick(w, i);
        m_owner.refresh_buttons(w);
        invalidate_all(w);
        return 1;
    }
    return 0;
}

int kest_fun_page::hover(tool_window* w, int x, int y) {
    int changed = 0;
    if (!interactive()) return 0;
    for (int i = 0; i < m_count; ++i) {
        g_common_button_enum* b = m_rows[i].button;
        if (b && button_hover(*b, x, y)) {
            changed = 1;
            invalidate(w, b->get_rect());
        }
    }
    return changed;
}

int kest_fun_page::dblclk(tool_window* w, int x, int y) {
    if (!interactive()) return 0;
    board_services& app = board_app();
    for (int i = 0; i < m_count; ++i) {
        g_common_button_enum* b = m_rows[i].button;
        if (!b || !app_point_in_rect(b->get_rect(), x, y)) continue;
        if (b->swatch && app.shell && app.shell->pick_pen_colours()) {
            if (app.notify) app.notify->post(NOTIFY_COLOR, 0);
            invalidate_all(w);
        }
        // Steps to the next look and wraps, so look 2 of 3 goes to 0. button_set_look leaves the
        // button idle, hence the select after it.
        if (b->variant_count > 1) {
            button_set_look(*b, (b->variant + 1) % b->variant_count);
            button_select(*b, false);
            invalidate(w, b->get_rect());
        }
        return 1;
    }
    return 0;
}

// Not tied to interactive(), so a fade begun earlier still runs out after the sub-mode changes.
int kest_fun_page::animate(tool_window* w) {
    int changed = 0;
    for (int i = 0; i < m_count; ++i) {
        g_common_button_enum* b = m_rows[i].button;
        if (b && button_animate(*b)) {
            changed = 1;
            invalidate(w, b->get_rect());
        }
    }
    return changed;
}

void kest_fun_page::paint(raster::packed_dib* buffer, const app_rect& update) {
    board_shell* shell = board_app().shell;
    const raster::COLORREF colour = shell ? shell->pen_color() : 0;
    const int current = m_owner.current_tool_index();
    for (int i = 0; i < m_count; ++i) {
        const g_common_button_enum* b = m_rows[i].button;
        if (!b) continue;
        button_paint(*b, colour, update, buffer);
        if (i != current || !rects_meet(b->get_rect(), update)) continue;
        const app_rect r = b->get_rect();
        // Four one-pixel strips, one pixel inside the button's edge; for a button from 0 to 40 the
        // top one covers y = 1.
        const raster::RECT edges[4] = {{r.left + 1, r.top + 1, r.right - 1, r.top + 2},
                                       {r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1},
                                       {r.left + 1, r.top + 1, r.left + 2, r.bottom - 1},
                                       {r.right - 2, r.top + 1, r.right - 1, r.bottom - 1}};
        for (const raster::RECT& e : edges) raster::dib_fill(buffer, TOOL_FRAME_COLOUR, &e);
    }
}

// ---- panel

kest_fun_class::~kest_fun_class() {
    destroy_tool();
    m_page.reset();
    show_system_cursor();
}

int kest_fun_class::is_active() {
    const app_ui_state& ui = app_ui();
    return ui.ready && ui.board_sub_mode >= 0 && ui.board_sub_mode <= 2 ? 1 : 0;
}

int kest_fun_class::attach(app_win* panel, app_win_body* frame) {
    (void)panel;
    show_system_cursor();
    destroy_tool();
    // The old page has to go before the new build, as its destroy clears the button pointers in
    // the table rows.
    m_page.reset();
    m_ready = false;
    m_page = std::make_unique<kest_fun_page>(*this, tool_table(), tool_count());
    m_page->build(frame);
    // Set before the tool is picked, since pick_tool and refresh_buttons return at once while it
    // is false.
    m_ready = true;
    m_page->refresh(nullptr);
    refresh_widgets(nullptr);
    if (!build_widgets(remembered_tool_of_panel(m_panel_index), frame)) {
        destroy_tool();
        m_ready = false;
        return 0;
    }
    pick_tool(remembered_tool_of_panel(m_panel_index));
    refresh_buttons(nullptr);
    return 1;
}

int kest_fun_class::hint(int x, int y, app_hint& out, app_win* panel) {
    (void)panel;
    if (!m_ready) return 0;
    if (m_page && m_page->hint(x, y, out)) return 1;
    return hint_hook(x, y, out);
}

int kest_fun_class::down(platform::wb::Window* w, int x, int y, app_win* panel) {
    (void)panel;
    if (!m_ready) return 0;
    if (m_page && m_page->down(w, x, y)) return 1;
    return down_hook(w, x, y);
}

int kest_fun_class::move(platform::wb::Window* w, int x, int y, app_win* panel) {
    (void)panel;
    if (!m_ready) return 0;
    // Both run whatever the first answers, so the hook sees moves over the page's buttons too.
    const int hovered = m_page ? m_page->hover(w, x, y) : 0;
    const int hooked = move_hook(w, x, y);
    return hovered || hooked ? 1 : 0;
}

int kest_fun_class::up(platform::wb::Window* w, int x, int y, app_win* panel) {
    (void)panel;
    return m_ready ? up_hook(w, x, y) : 0;
}

int kest_fun_class::dblclk(platform::wb::Window* w, int x, int y, app_win* panel) {
    (void)panel;
    if (!m_ready) return 0;
    if (m_page && m_page->dblclk(w, x, y)) return 1;
    return dblclk_hook(w, x, y);
}

int kest_fun_class::timer(platform::wb::Window* w, std::uint32_t id, app_win* panel) {
    (void)panel;
    if (!m_ready) return 0;
    const int animated = m_page ? m_page->animate(w) : 0;
    const int hooked = timer_hook(w, id);
    return animated || hooked ? 1 : 0;
}

void kest_fun_class::paint(raster::packed_dib* buffer, const app_rect& update, raster::packed_dib* window,
                           app_win* panel) {
    (void)window, (void)panel;
    if (!m_ready) return;
    if (m_page) m_page->paint(buffer, update);
    paint_hook(buffer, update);
}

// Resets the index even when no tool exists, but gives the cursor back only if one did.
void kest_fun_class::destroy_tool() {
    if (m_tool) {
        m_tool.reset();
        show_system_cursor();
    }
    m_tool_index = -1;
}

int kest_fun_class::tool_unusable(int index) {
    const kest_tool_row* r = m_page ? m_page->row(index) : nullptr;
    return !r || !r->button || r->button->state() == BUTTON_DISABLED ? 1 : 0;
}

void kest_fun_class::pick_tool(int index) {
    if (!m_ready) return;
    // Kept because destroy_tool resets it; picking tool 3 while 3 is current therefore ends with
    // none.
    const int previous = m_tool_index;
    destroy_tool();
    if (index == previous || tool_unusable(index)) return;
    // An action row makes no tool; its work is left to after_pick.
    if (is_action(index)) return;
    std::unique_ptr<kest_enum_class> tool = create_tool(index);
    if (!tool) return;
    tool->owner = this;
    tool->tool_index = index;
    tool->deactivate();
    if (!tool->activate()) {
        tool->owner = nullptr;
        tool.reset();
        show_system_cursor();
        return;
    }
    tool->apply_cursor();
    tool->active = true;
    m_tool = std::move(tool);
    // Read back from the tool rather than from index, so a value changed during activation counts.
    m_tool_index = m_tool->tool_index;
    if (m_tool_index < 0) show_system_cursor();
}

int kest_fun_class::drop_tool() {
    const bool had = m_tool != nullptr;
    destroy_tool();
    return had ? 1 : 0;
}

int kest_fun_class::refresh_buttons(tool_window* w) {
    if (!m_ready) return 0;
    int changed = m_page ? m_page->refresh(w) : 0;
    if (refresh_widgets(w)) changed = 1;
    // Checked after refresh_widgets, which may have disabled the button.
    if (m_tool && tool_unusable(m_tool_index)) {
        drop_tool();
        invalidate_all(w);
        changed = 1;
    }
    return changed;
}

int kest_fun_class::run_notify(tool_window* w, std::uint32_t key, std::int32_t value) {
    if (!m_ready) return 0;
    int changed = 0;
    if (key & NOTIFY_BUTTONS) changed |= refresh_buttons(w);
    if (key & NOTIFY_DROP_TOOL) {
        changed |= drop_tool();
        changed |= refresh_buttons(nullptr);
        invalidate_all(w);
    }
    // The index is -1 after a drop, so a key with both bits set drops the tool and does not remake
    // it.
    if ((key & NOTIFY_RECREATE_TOOL) && m_tool_index != -1) {
        const int index = m_tool_index;
        // Dropping first clears m_tool_index; otherwise pick_tool would see the current tool
        // picked again and leave none.
        drop_tool();
        pick_tool(index);
        after_pick(w, index);
        refresh_buttons(nullptr);
        invalidate_all(w);
        changed = 1;
    }
    if (notify(w, key, value)) changed = 1;
    // Read after notify, which may have changed the tool.
    if (m_tool && m_tool->active && m_tool->on_notify(w, key, value)) changed = 1;
    return changed;
}

std::unique_ptr<kest_enum_class> kest_fun_class::standard_tool(int index) {
    board_shell* shell = board_app().shell;
    const tool_class kind =
        tool_class_for(m_panel_index, index, tool_count(), shell && shell->pen_reader_running());
    const kest_tool_row* r = m_page ? m_page->row(index) : nullptr;
    // Before attach there is no page, so the row comes straight from the table; without a row the
    // parameter is 0.
    if (!r && index >= 0 && index < tool_count() && tool_table()) r = &tool_table()[index];
    return make_tool(kind, r ? r->parameter : 0);
}

}  // namespace board
