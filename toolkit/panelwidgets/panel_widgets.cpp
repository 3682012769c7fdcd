/*
 * Turns presses on small panel controls into settings, notifications, document calls and window
 * actions, and draws the controls into a DIB. A widget starts with attach(), which sets the ready
 * flag only after its loading succeeded; until then input and paint return at once. Input methods
 * return 1 when they took the event and 0 to pass it on. Shared state sits in app_set(),
 * app_cfg(), app_ui() and app_glb(), and optional actions go through the table from
 * panel_widgets(). The colour and size widgets write to the settings when destroyed, so their
 * lifetime matters.
 */
#include "toolkit/panelwidgets/panel_widgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "board/document/kest_file.h"
#include "board/frame/kest_board.h"
#include "wbkit/base/app_fonts.h"
#include "wbkit/base/app_state.h"
#include "wbkit/base/app_system.h"
#include "wbkit/base/app_text.h"

namespace wb = platform::wb;

namespace {

constexpr raster::COLORREF GRAY_BRUSH = 0x808080;
constexpr raster::COLORREF SELECTION_BRUSH = 0x0C62D2;
// Both window buttons use this pause, not only the minimize one; the pressed frame stays visible
// for that long.
constexpr std::uint32_t SC_MINIMIZE_WAIT_MS = 100;

app_rect moved(app_rect r, app_point by) {
    r.left += by.x, r.right += by.x, r.top += by.y, r.bottom += by.y;
    return r;
}

void set_hint(panel_hint& out, const app_rect& r, const char* text, int style) {
    const app_point anchor = app_hint_anchor(r);
    out.hint.x = anchor.x;
    out.hint.y = anchor.y;
    app_copy_bounded(out.hint.text, sizeof out.hint.text, text);
    out.style = style;
}

// The pattern takes the button's index, so "hwnd_but%d" with 1 gives "hwnd_but1". A disabled
// button (state 2) gets style 1. The constant result lets a hint() return this call directly.
int indexed_hint(panel_hint& out, const app_common_button& b, const char* pattern, int i) {
    char key[64];
    std::snprintf(key, sizeof key, pattern, i);
    set_hint(out, b.get_rect(), key, b.state() == 2 ? 1 : 0);
    return 1;
}

bool bar_shown() {
    return app_ui().ready && app_ui().mini_bar_shown;
}

void post_color() {
    app_notify_post(NOTIFY_COLOR, 0);
}

// The slot number as the settings keep it: 0 with a shared colour or a number outside 0 to 1, so a
// 1 is stored only when two slots exist.
int selection_for(int slot) {
    return app_cfg().color_same == 1 || slot < 0 || slot > 1 ? 0 : slot;
}

}  // namespace

// One table for the whole program, created on the first call with null entries. The reference is
// writable: whoever provides an action assigns its entry here.
panel_widget_services& panel_widgets() {
    static panel_widget_services services;
    return services;
}

void kest_common_widget::invalidate_owner() const {
    if (m_owner) m_owner->invalidate();
}

void kest_common_widget::invalidate_window(panel_window* w, const app_rect* rect) {
    if (!w) return;
    if (!rect) {
        w->invalidate(nullptr);
        return;
    }
    const wb::Rect r{rect->left, rect->top, rect->right, rect->bottom};
    w->invalidate(&r);
}

// Rects are half-open, so ones that only touch do not meet: a right edge of 40 against a clip
// starting at 40 gives false. A null clip stands for no limit.
bool panel_rects_meet(const app_rect& a, const app_rect* clip) {
    if (a.empty()) return false;
    if (!clip) return true;
    return a.left < clip->right && clip->left < a.right && a.top < clip->bottom && clip->top < a.bottom;
}

void panel_fill_rect(raster::packed_dib* dib, const app_rect& r, raster::COLORREF colour,
                     const app_rect* clip) {
    app_rect c = r;
    if (clip) {
        c.left = std::max(c.left, clip->left), c.top = std::max(c.top, clip->top);
        c.right = std::min(c.right, clip->right), c.bottom = std::min(c.bottom, clip->bottom);
    }
    if (c.empty()) return;
    const raster::RECT rr{c.left, c.top, c.right, c.bottom};
    raster::dib_fill(dib, colour, &rr);
}

// The four strips lie inside the rect. Right and bottom are exclusive, so a slot from 16 to 40 has
// its last column at 39, not 40.
void panel_frame_rect(raster::packed_dib* dib, const app_rect& r, raster::COLORREF colour) {
    if (r.empty()) return;
    const raster::RECT edges[4] = {{r.left, r.top, r.right, r.top + 1},
                                   {r.left, r.bottom - 1, r.right, r.bottom},
                                   {r.left, r.top, r.left + 1, r.bottom},
                                   {r.right - 1, r.top, r.right, r.bottom}};
    for (const raster::RECT& e : edges) raster::dib_fill(dib, colour, &e);
}

void panel_button_enable(app_common_button& b, bool enabled) {
    if (enabled) {
        b.set_state(0);
        b.set_frame(0);
    } else {
        b.set_state(2);
        // A strip of three frames gives 2, one of two gives 1, and the outer max keeps an empty
        // strip at 0 instead of -1.
        b.set_frame(std::max(0, std::min(2, b.frame_count() - 1)));
    }
}

// ---- colour slots and palette

kest_common_clr::~kest_common_clr() {
    // Without the ready check a widget that was never attached would overwrite the stored colours
    // with its own unset records. Pens need no saving here, as store_pen() writes them on change.
    if (!m_ready || !m_owner) return;
    for (int i = 0; i < 16; ++i) app_set().recent[i] = m_palette[i];
}

// The layout is chosen once: a later change of color_same counts only for a widget attached after
// it. Positions are kept relative to the owner's frame.
int kest_common_clr::attach(app_win_body* owner) {
    m_owner = owner;
    app_settings& s = app_set();
    const bool same = app_cfg().color_same == 1;
    m_slots = same ? 1 : 2;
    m_cell_w = m_cell_h = 14;
    if (same) {
        m_slot_w = m_slot_h = 31;
        m_slot_pos[0] = m_slot_pos[1] = {22, 494};
        // Rows of 3, 3, 5 and 5 cells, the lower two running under the slot. The cell at x 22
        // comes last in its row, so cell 10 sits left of cell 6.
        static const int xs[16] = {58, 76, 94, 58, 76, 94, 40, 58, 76, 94, 22, 40, 58, 76, 94, 22};
        static const int ys[16] = {494, 494, 494, 511, 511, 511, 528, 528,
                                   528, 528, 528, 545, 545, 545, 545, 545};
        for (int i = 0; i < 16; ++i) m_cell_pos[i] = {xs[i], ys[i]};
    } else {
        m_slot_w = m_slot_h = 24;
        m_slot_pos[0] = {16, 494};
        m_slot_pos[1] = {16, 538};
        // An 18-pixel step leaves 4 pixels between the 14-pixel cells. Cell 10 is column 2, row 2,
        // so it lies at 48 + 36 = 84 and 494 + 36 = 530.
        for (int i = 0; i < 16; ++i) m_cell_pos[i] = {48 + 18 * (i % 4), 494 + 18 * (i / 4)};
    }
    for (int i = 0; i < 2; ++i) m_pens[i] = s.pen_sets[same ? 0 : i];
    // The stored number may come from the two-slot layout: with one slot a 1 is clamped to 0, and
    // the next line writes that back.
    m_current = std::clamp(s.color_set, 0, m_slots - 1);
    s.color_set = selection_for(m_current);
    for (int i = 0; i < 16; ++i) m_palette[i] = s.recent[i];
    m_ready = true;
    return 1;
}

// The owner's offset is added on each call instead of being stored with the position.
app_rect kest_common_clr::slot_rect(int i) const {
    const app_point p = m_slot_pos[i & 1];
    return moved({p.x, p.y, p.x + m_slot_w, p.y + m_slot_h}, app_owner_offset(m_owner));
}

app_rect kest_common_clr::cell_rect(int i) const {
    const app_point p = m_cell_pos[i & 15];
    return moved({p.x, p.y, p.x + m_cell_w, p.y + m_cell_h}, app_owner_offset(m_owner));
}

int kest_common_clr::cell_at(int x, int y) const {
    for (int i = 0; i < 16; ++i)
        if (app_point_in_rect(cell_rect(i), x, y)) return i;
    return -1;
}

int kest_common_clr::slot_at(int x, int y) const {
    for (int i = 0; i < m_slots; ++i)
        if (app_point_in_rect(slot_rect(i), x, y)) return i;
    return -1;
}

void kest_common_clr::select_slot(int i) {
    m_current = i;
    app_set().color_set = selection_for(i);
}

// The settings are written before the notification is posted, so that a listener reads the new
// colour.
void kest_common_clr::store_pen(int slot) {
    app_set_pen_set(slot, m_pens[slot].words);
    post_color();
}

// The dialog works on a copy, so cancelling leaves the pen as it was and posts nothing. Both
// callers ignore the result and repaint anyway.
bool kest_common_clr::edit_slot() {
    auto edit = panel_widgets().edit_colour;
    app_color_record copy = m_pens[m_current];
    if (!edit || !edit(copy)) return false;
    m_pens[m_current] = copy;
    store_pen(m_current);
    return true;
}

int kest_common_clr::hint(int x, int y, panel_hint& out) const {
    if (!m_ready) return 0;
    const int slot = slot_at(x, y);
    if (slot < 0) return 0;
    char format[APP_XML_VALUE_CHARS];
    app_text(format, sizeof format, "hotspot", "fun_clr");
    const raster::COLORREF c = m_pens[slot].colour();
    char text[512];
    app_format_bounded(text, sizeof text, format, raster::red_of(c), raster::green_of(c), raster::blue_of(c));
    set_hint(out, slot_rect(slot), text, HINT_STYLE_TEXT);
    return 1;
}

int kest_common_clr::down(panel_window* w, int x, int y) {
    (void)w;
    if (!m_ready) return 0;
    // A press beside every cell and slot is left to the widgets after this one.
    const int cell = cell_at(x, y);
    if (cell >= 0) {
        m_pens[m_current] = m_palette[cell];
        store_pen(m_current);
        invalidate_owner();
        return 1;
    }
    const int slot = slot_at(x, y);
    if (slot < 0) return 0;
    // A press on the other slot only selects it. With one slot that slot is always the current
    // one, so its first press opens the dialog.
    if (slot == m_current)
        edit_slot();
    else
        select_slot(slot);
    invalidate_owner();
    return 1;
}

// On a cell the palette entry is edited, not the pen, and it reaches the settings only when the
// widget is destroyed. The event counts as taken even when the dialog is cancelled.
int kest_common_clr::dblclk(panel_window* w, int x, int y) {
    (void)w;
    if (!m_ready) return 0;
    const int cell = cell_at(x, y);
    if (cell >= 0) {
        auto edit = panel_widgets().edit_colour;
        app_color_record copy = m_palette[cell];
        if (edit && edit(copy)) m_palette[cell] = copy;
        invalidate_owner();
        return 1;
    }
    const int slot = slot_at(x, y);
    if (slot < 0) return 0;
    select_slot(slot);
    edit_slot();
    invalidate_owner();
    return 1;
}

void kest_common_clr::paint(raster::packed_dib* target, const app_rect* clip) const {
    if (!m_ready || !target) return;
    // The clip only decides whether anything is drawn; after that slots and cells are drawn whole.
    if (m_owner && !panel_rects_meet(m_owner->rect(), clip)) return;
    for (int i = 0; i < m_slots; ++i) {
        const app_rect r = slot_rect(i);
        const raster::COLORREF c = m_pens[i].colour();
        panel_fill_rect(target, r, c, nullptr);
        panel_frame_rect(target, r, GRAY_BRUSH);
        // The mark is a centred frame of two thirds of the slot: for 24 pixels iw is 16 and the
        // margin (24 - 16) / 2 = 4. Flipping the pen's colour bits turns 0x00FF00 into 0xFF00FF.
        if (m_slots == 2 && i == m_current) {
            const raster::COLORREF inverted = c ^ 0xFFFFFF;
            const int iw = r.width() * 2 / 3, ih = r.height() * 2 / 3;
            const app_rect inner{r.left + (r.width() - iw) / 2, r.top + (r.height() - ih) / 2,
                                 r.left + (r.width() - iw) / 2 + iw, r.top + (r.height() - ih) / 2 + ih};
            panel_frame_rect(target, inner, inverted);
            char number[12];
            std::snprintf(number, sizeof number, "%d", i + 1);
            app_draw_text_centred(r, number, target, app_font_by_role("number"), inverted);
        }
    }
    for (int i = 0; i < 16; ++i) {
        const app_rect r = cell_rect(i);
        panel_fill_rect(target, r, m_palette[i].colour(), nullptr);
        panel_frame_rect(target, r, GRAY_BRUSH);
    }
}

// ---- window buttons

int kest_common_hwnd::attach(app_win_body* owner) {
    m_owner = owner;
    m_buttons[0].set_owner(owner);
    m_buttons[1].set_owner(owner);
    if (!m_buttons[0].load_hbitmap3("Rfun\\hwnd\\min.jpg", 0, 62, 39) ||
        !m_buttons[1].load_hbitmap3("Rfun\\hwnd\\close.jpg", 0, 93, 39))
        return 0;
    m_ready = true;
    return 1;
}

int kest_common_hwnd::hint(int x, int y, panel_hint& out) const {
    if (!m_ready) return 0;
    for (int i = 0; i < 2; ++i)
        if (app_point_in_rect(m_buttons[i].get_rect(), x, y))
            return indexed_hint(out, m_buttons[i], "hwnd_but%d", i);
    return 0;
}

// Does everything on the press, without waiting for a release, and blocks for the pause before it
// acts. Both buttons are at rest again when it returns.
int kest_common_hwnd::down(panel_window* w, int x, int y) {
    if (!m_ready) return 0;
    int hit = -1;
    for (int i = 0; i < 2 && hit < 0; ++i)
        if (m_buttons[i].state() == 0 && m_buttons[i].hit(x, y)) hit = i;
    if (hit < 0) return 0;
    // On the mini bar the close button leaves the click to the bar, which goes back to the board first.
    if (hit == 1 && bar_shown()) return 0;
    app_common_button& b = m_buttons[hit];
    b.set_state(1);
    b.set_frame(1);
    const app_rect r = b.get_rect();
    // The pressed frame has to be painted before the pause; without update_now() the buttons could
    // be back at frame 0 before the window paints.
    invalidate_window(w, &r);
    if (w) w->update_now();
    if (wb::System* system = app_system()) system->wait_ms(SC_MINIMIZE_WAIT_MS);
    if (hit == 0) {
        invalidate_window(w);
        if (w) w->show(wb::Show::Minimize);
    } else if (w) {
        // Posted, not handled on the spot, because the code below still uses the buttons of this
        // widget.
        w->post(wb::WM_CLOSE, 1, 0);
    }
    for (app_common_button& each : m_buttons) {
        each.set_state(0);
        each.set_frame(0);
    }
    invalidate_window(w, &r);
    return 1;
}

void kest_common_hwnd::paint(raster::packed_dib* target, const app_rect* clip) const {
    if (!m_ready) return;
    for (const app_common_button& b : m_buttons) b.paint(clip, target);
}

// ---- pen-size buttons

kest_common_size0::~kest_common_size0() {
    // Written only after another button was chosen, as the nearest button need not match the
    // stored size. Frame 5 gives 5 / 6 * 100 = 83.33, cut to 83.
    if (m_ready && m_changed) app_set().pen_size = static_cast<std::int32_t>(value() * 100.0f);
}

int kest_common_size0::attach(app_win_body* owner) {
    m_owner = owner;
    static const int xs[3] = {26, 57, 88};
    const app_settings& s = app_set();
    for (int i = 0; i < 3; ++i) {
        m_buttons[i].set_owner(owner);
        // The frames are the size steps, so only a full seven-frame strip will do.
        if (!m_buttons[i].load_hbitmap_strip(FRAMES, "Rfun0\\size\\but.jpg", 0, xs[i], 162) ||
            m_buttons[i].frame_count() != FRAMES)
            return 0;
        m_buttons[i].set_frame(std::clamp(s.size_steps[i], 0, FRAMES - 1));
    }
    m_ready = true;
    // Nearest size wins, and on a tie the earlier button stays. With 41 stored and frames 2, 3 and
    // 5 the sizes are 33.3, 50 and 83.3, so the distances 7.7, 9 and 42.3 choose button 0.
    int best = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(value_of(i) * 100.0f - s.pen_size) < std::fabs(value_of(best) * 100.0f - s.pen_size))
            best = i;
    m_selected = best;
    return 1;
}

// Frames 0 to 6 map to 0.0 to 1.0, so frame 3 gives 0.5; hence the divisor FRAMES - 1.
float kest_common_size0::value_of(int i) const {
    return static_cast<float>(m_buttons[i].frame()) / static_cast<float>(FRAMES - 1);
}

float kest_common_size0::value() const {
    return m_ready ? value_of(m_selected) : 0.0f;
}

int kest_common_size0::down(panel_window* w, int x, int y) {
    (void)w;
    if (!m_ready) return 0;
    for (int i = 0; i < 3; ++i) {
        if (!m_buttons[i].hit(x, y)) continue;
        // The flag is never cleared, so going back to the first choice still writes the size.
        if (i != m_selected) m_changed = true;
        m_selected = i;
        invalidate_owner();
        return 1;
    }
    return 0;
}

void kest_common_size0::paint(raster::packed_dib* target, const app_rect* clip) const {
    if (!m_ready) return;
    for (const app_common_button& b : m_buttons) b.paint(clip, target);
    app_rect r = m_buttons[m_selected].get_rect();
    // The selection frame lies one pixel outside the button, so repainting the button's rect alone
    // would leave it behind; down() invalidates the whole owner.
    r.left -= 1, r.top -= 1, r.right += 1, r.bottom += 1;
    if (panel_rects_meet(r, clip)) panel_frame_rect(target, r, SELECTION_BRUSH);
}

// ---- pen-size slider

kest_common_size1::~kest_common_size1() {
    // A slider that never came up leaves the stored size alone.
    if (m_ready && m_roll) app_set().pen_size = m_roll->position();
}

int kest_common_size1::attach(app_win_body* owner) {
    m_owner = owner;
    m_roll = std::make_unique<app_common_roll>(owner);
    if (!m_roll->load(102, "Rfun1\\size\\roll.jpg", "Rfun1\\size\\rolla.bmp", 26, 268, 268, 1)) {
        // Leaves m_roll null along with the unset ready flag, so hint(), the input methods and the
        // destructor all skip it.
        m_roll.reset();
        return 0;
    }
    // Items 0 to 100 are the stored pen size itself; only value() scales, by dividing by 100.
    m_roll->set_item_count(101);
    m_roll->set_position(app_set().pen_size);
    m_ready = true;
    return 1;
}

float kest_common_size1::value() const {
    return m_ready && m_roll ? static_cast<float>(m_roll->position()) / 100.0f : 0.0f;
}

int kest_common_size1::hint(int x, int y, panel_hint& out) const {
    if (!m_ready || !m_roll) return 0;
    const app_rect track = m_roll->track_rect();
    if (!app_point_in_rect(track, x, y)) return 0;
    char format[APP_XML_VALUE_CHARS];
    app_text(format, sizeof format, "hotspot", "fun_size1");
    char text[512];
    app_format_bounded(text, sizeof text, format, m_roll->position() * 100 / 100);
    set_hint(out, track, text, HINT_STYLE_TEXT);
    return 1;
}

// Repaints the track only when the position differs from the one read before the call. The roll's
// answer passes through unchanged, so a press that moved nothing can still be taken. Callers must
// have checked m_roll.
int kest_common_size1::after(panel_window* w, int old_position, int taken) {
    if (m_roll->position() != old_position) {
        const app_rect r = m_roll->track_rect();
        invalidate_window(w, &r);
        if (!w) invalidate_owner();
    }
    return taken;
}

int kest_common_size1::down(panel_window* w, int x, int y) {
    if (!m_ready || !m_roll) return 0;
    const int before = m_roll->position();
    return after(w, before, m_roll->down(x, y));
}

int kest_common_size1::move(panel_window* w, int x, int y) {
    if (!m_ready || !m_roll) return 0;
    const int before = m_roll->position();
    return after(w, before, m_roll->move(x, y));
}

int kest_common_size1::up(panel_window* w, int x, int y) {
    (void)x, (void)y;
    if (!m_ready || !m_roll) return 0;
    // With no more items than fit on a page there is nothing to slide, so the release is passed
    // on.
    if (m_roll->item_count() <= m_roll->page_size()) return 0;
    const int before = m_roll->position();
    return after(w, before, m_roll->up());
}

void kest_common_size1::paint(raster::packed_dib* target, const app_rect* clip) const {
    if (m_ready && m_roll) m_roll->paint(clip, target);
}

// ---- mode, page and keyboard buttons

int kest_common_sys::attach(app_win_body* owner, bool full_panel) {
    m_owner = owner;
    for (app_common_button& b : m_buttons) b.set_owner(owner);
    if (!m_buttons[0].load_sys()) return 0;
    m_buttons[0].set_position(73, 332);
    // Without the full panel buttons 1 to 3 stay unloaded, which is why hint() asks loaded().
    if (full_panel) {
        if (!m_buttons[1].load_hbitmap3("Rfun\\sys\\up.jpg", 0, 27, 293) ||
            !m_buttons[2].load_hbitmap3("Rfun\\sys\\down.jpg", 0, 73, 293) ||
            !m_buttons[3].load_hbitmap3("Rfun\\sys\\key.jpg", 0, 27, 332))
            return 0;
    }
    // Must come before refresh(), which does nothing on a widget that is not ready.
    m_ready = true;
    refresh();
    return 1;
}

// Takes the mode from the UI state and not from the last press: 0 with the mini bar up, otherwise
// 1. A strip with a single frame stays at frame 0.
void kest_common_sys::refresh() {
    if (!m_ready) return;
    const int mode = bar_shown() ? 0 : 1;
    m_buttons[0].set_state(mode);
    m_buttons[0].set_frame(std::min(mode, std::max(0, m_buttons[0].frame_count() - 1)));
    for (int i = 1; i < 4; ++i) {
        m_buttons[i].set_state(0);
        m_buttons[i].set_frame(0);
    }
}

// On the white board only the mode button answers, with style 1, since down() takes no press
// there.
int kest_common_sys::hint(int x, int y, panel_hint& out) const {
    if (!m_ready) return 0;
    const bool white = app_set().white_board != 0;
    if (app_point_in_rect(m_buttons[0].get_rect(), x, y)) {
        set_hint(out, m_buttons[0].get_rect(), m_buttons[0].state() == 1 ? "sys_win" : "sys_app",
                 white ? 1 : 0);
        return 1;
    }
    if (white) return 0;
    static const char* const keys[4] = {nullptr, "sys_pageup", "sys_pagedown", "sys_key"};
    for (int i = 1; i < 4; ++i) {
        if (!m_buttons[i].loaded() || !app_point_in_rect(m_buttons[i].get_rect(), x, y)) continue;
        set_hint(out, m_buttons[i].get_rect(), keys[i], 0);
        return 1;
    }
    return 0;
}

void kest_common_sys::repaint_now(panel_window* w, int i) {
    const app_rect r = m_buttons[i].get_rect();
    invalidate_window(w, &r);
    if (w) w->update_now();
}

int kest_common_sys::down(panel_window* w, int x, int y) {
    if (!m_ready || app_set().white_board != 0) return 0;
    const panel_widget_services& services = panel_widgets();
    if (m_buttons[0].hit(x, y)) {
        app_common_button& b = m_buttons[0];
        // Shows the new mode at once; refresh() then goes back to the UI state, because the switch
        // itself happens further down.
        b.set_state(b.state() == 0 ? 1 : 0);
        b.set_frame(std::min(b.state(), std::max(0, b.frame_count() - 1)));
        repaint_now(w, 0);
        refresh();
        if (services.hide_hint) services.hide_hint();
        if (app_win_manager* panels = app_glb().panels)
            if (app_win_node* node = panels->find(board::FUN_FRAME_ID)) {
                app_win_body* frame = node->panel->frame();
                frame->move_to(frame->x(), frame->y(), nullptr);
            }
        invalidate_window(w);
        if (w) w->update_now();
        // The UI state decides the direction, not the button. The bar is closed first so that the
        // capture does not start with it still up; 0 means no key.
        if (app_mini_bar_shown()) {
            if (services.close_mini_bar) services.close_mini_bar();
            if (services.capture_to_page) services.capture_to_page(0);
        } else if (services.open_mini_bar) {
            services.open_mini_bar();
        }
        return 1;
    }
    for (int i = 1; i < 3; ++i) {
        if (!m_buttons[i].hit(x, y)) continue;
        repaint_now(w, i);
        refresh();
        const std::uint32_t key = i == 1 ? VK_PRIOR : VK_NEXT;
        // Over the mini bar the program below is in sight already: the key alone turns its page; a
        // capture then would hold the bar and wipe the ink at every page.
        if (app_mini_bar_shown()) {
            if (services.send_key) services.send_key(key);
        } else if (services.capture_to_page) {
            services.capture_to_page(key);
        }
        return 1;
    }
    if (m_buttons[3].hit(x, y)) {
        repaint_now(w, 3);
        refresh();
        if (services.toggle_keyboard) services.toggle_keyboard();
        return 1;
    }
    return 0;
}

// On the full panel all four stay undrawn on the white board, where the view buttons of
// kest_common_canvas occupy the same places. Elsewhere the mode button is drawn with frame 2, or
// the last there is, without changing its state.
void kest_common_sys::paint(raster::packed_dib* target, const app_rect* clip, bool on_full_panel) const {
    if (!m_ready) return;
    const bool white = app_set().white_board != 0;
    if (on_full_panel) {
        if (!white) m_buttons[0].paint(clip, target);
    } else if (white) {
        m_buttons[0].paint_frame(clip, target, std::min(2, std::max(0, m_buttons[0].frame_count() - 1)));
    } else {
        m_buttons[0].paint(clip, target);
    }
    if (!white)
        for (int i = 1; i < 4; ++i) m_buttons[i].paint(clip, target);
}

// ---- undo and redo

int kest_common_undo::attach(app_win_body* owner) {
    m_owner = owner;
    m_buttons[0].set_owner(owner);
    m_buttons[1].set_owner(owner);
    if (!m_buttons[0].load_hbitmap3("Rfun\\undo\\undo.jpg", 0, 27, 371) ||
        !m_buttons[1].load_hbitmap3("Rfun\\undo\\redo.jpg", 0, 73, 371))
        return 0;
    m_ready = true;
    update_states();
    return 1;
}

// Also ends a pressed state, since panel_button_enable() sets either 0 or 2. Without a document
// both are disabled.
void kest_common_undo::update_states() {
    if (!m_ready) return;
    board::kest_file* doc = app_glb().document;
    panel_button_enable(m_buttons[0], doc && doc->can_undo());
    panel_button_enable(m_buttons[1], doc && doc->can_redo());
}

int kest_common_undo::hint(int x, int y, panel_hint& out) const {
    if (!m_ready) return 0;
    for (int i = 0; i < 2; ++i)
        if (app_point_in_rect(m_buttons[i].get_rect(), x, y))
            return indexed_hint(out, m_buttons[i], "undo_but%d", i);
    return 0;
}

// Only marks the button; state 1 is what up() looks for. A disabled or already pressed button is
// skipped and the press passed on.
int kest_common_undo::down(panel_window* w, int x, int y) {
    if (!m_ready) return 0;
    for (app_common_button& b : m_buttons) {
        if (b.state() != 0 || !b.hit(x, y)) continue;
        b.set_state(1);
        b.set_frame(std::min(1, b.frame_count() - 1));
        const app_rect r = b.get_rect();
        invalidate_window(w, &r);
        return 1;
    }
    return 0;
}

// Acts wherever the pointer is released: state 1 alone picks the action. update_states() has to
// follow the call, because undo() and redo() change what is possible; without a document it still
// clears the pressed state.
int kest_common_undo::up(panel_window* w, int x, int y) {
    (void)x, (void)y;
    if (!m_ready) return 0;
    for (int i = 0; i < 2; ++i) {
        if (m_buttons[i].state() != 1) continue;
        invalidate_owner();
        if (board::kest_file* doc = app_glb().document) {
            if (i == 0)
                doc->undo();
            else
                doc->redo();
        }
        invalidate_window(w);
        update_states();
        return 1;
    }
    return 0;
}

// The key is tested as a bit, so NOTIFY_UNDO may arrive together with others.
int kest_common_undo::notify(panel_window* w, std::uint32_t key) {
    (void)w;
    if (!m_ready || !(key & NOTIFY_UNDO)) return 0;
    update_states();
    invalidate_owner();
    return 1;
}

void kest_common_undo::paint(raster::packed_dib* target, const app_rect* clip) const {
    if (!m_ready) return;
    for (const app_common_button& b : m_buttons) b.paint(clip, target);
}
