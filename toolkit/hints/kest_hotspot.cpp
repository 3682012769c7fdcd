/*
 * Turns pointer moves into one prepared hint bitmap and decides when it may be drawn. on_move
 * picks the first provider that answers, update asks that provider again for the full hint, and
 * set_hint builds the bitmap and restarts the delay. Later on_timer marks the bubble as shown and
 * invalidates its rectangle, and paint copies it for the painter whose source and item match. init
 * has to run first: until m_ready is set, moves, timer ticks and paints return at once.
 */
#include "toolkit/hints/kest_hotspot.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "toolkit/dialogs/app_dlg.h"
#include "toolkit/shell/app_services.h"
#include "toolkit/shell/app_variant.h"
#include "wbkit/base/app_fonts.h"
#include "wbkit/base/app_state.h"
#include "wbkit/base/app_system.h"
#include "wbkit/base/app_text.h"

namespace wb = platform::wb;

namespace {

platform::TickMs now() {
    wb::System* system = app_system();
    return system ? system->tick_count() : 0;
}

int no_hint(int, int, int, app_hint*) {
    return 0;
}

// Over the mini bar the pointer is in the bar's coordinates: only the bar's row answers.
int panels_hint(int x, int y, int, app_hint* out) {
    app_win_manager* panels = app_glb().panels;
    if (!panels || app_glb().ui_mode != 0) return 0;
    // Callers pass no output when they only want to know whether something is there; hint() takes
    // a reference, so a throwaway object stands in.
    app_hint scratch;
    return panels->hint(x, y, out ? *out : scratch);
}

int board_hint(int x, int y, int, app_hint* out) {
    app_globals& g = app_glb();
    if (!g.board || !g.board->has_panel() || !g.ready || g.ui_mode != 0 || g.board_sub_mode < 0 ||
        g.board_sub_mode > 2)
        return 0;
    app_hint scratch;
    return g.board->hint(x, y, out ? *out : scratch);
}

int dialog_hint(int x, int y, int source, app_hint* out) {
    app_hint scratch;
    return app_dialogs().hint_at(source, x, y, out ? *out : scratch);
}

bool equal_nocase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // Equal only if both strings ended together: "abc" against "abcd" compares the end mark with
    // 'd' and gives false.
    return *a == *b;
}

void fill(raster::packed_dib* dib, int l, int t, int r, int b, app_colorref c) {
    const raster::RECT rr{l, t, r, b};
    raster::dib_fill(dib, c, &rr);
}

}  // namespace

// Starts with destroy(), so a second call drops the current bubble and puts the standard table
// back over rows changed by set_provider.
void kest_hotspot::init() {
    destroy();
    m_providers[0] = no_hint;  // the mini bar
    m_providers[1] = panels_hint;
    m_providers[2] = board_hint;
    m_providers[3] = dialog_hint;
    m_ready = true;
}

void kest_hotspot::destroy() {
    clear_bubble();
    m_ready = false;
    m_current = -1;
    m_change_time = now();
}

void kest_hotspot::set_provider(int row, kest_hint_provider provider) {
    if (row >= 0 && row < PROVIDERS) m_providers[row] = provider ? provider : no_hint;
}

// Leaves m_current and m_ready to the callers and invalidates nothing. update and hide therefore
// invalidate first, while source, window and size still describe the old bubble.
void kest_hotspot::clear_bubble() {
    raster::dib_free(m_bubble);
    m_bubble = nullptr;
    m_text[0] = '\0';
    m_style = 0;
    m_window = nullptr;
    m_source = m_item = 0;
    m_shown = false;
    m_x = m_y = m_width = m_height = 0;
}

app_rect kest_hotspot::rect() const {
    if (!m_ready) return {};
    return app_rect{m_x, m_y, m_x + m_width, m_y + m_height};
}

void kest_hotspot::invalidate(const app_rect& r) const {
    if (r.empty()) return;
    if (m_source != 0) {
        // The dialog is looked up by id each time, so one that is no longer found is skipped; no
        // pointer to it is kept.
        if (app_dlg_class* d = app_dialogs().find(m_source)) d->invalidate(&r);
        return;
    }
    if (m_window) {
        const wb::Rect wr{r.left, r.top, r.right, r.bottom};
        m_window->invalidate(&wr);
    }
}

app_size kest_hotspot::client_size() const {
    if (m_source != 0) {
        if (app_dlg_class* d = app_dialogs().find(m_source)) return {d->width(), d->height()};
        return {};
    }
    if (!m_window) return app_screen_size();
    const wb::Rect c = m_window->client_rect();
    return {c.right - c.left, c.bottom - c.top};
}

// While a button or panel capture blocks hints, this returns before update, so an existing bubble
// stays as it is. Rows 0 to 2 serve source 0, row 3 serves dialogs. The null output asks only
// whether a row answers, so providers must accept it.
int kest_hotspot::on_move(int source, wb::Window* window, int x, int y) {
    if (!m_ready) return 0;
    const app_ui_state& ui = app_ui();
    const bool mini_bar = app_var().mini_bar_hints;
    if ((ui.button_down || ui.panel_capture) && !(mini_bar && ui.ready && ui.mini_bar_shown)) return 0;
    int row = -1;
    // A program without the mini bar has the other three rows only.
    for (int r = mini_bar ? 0 : 1; r < PROVIDERS; ++r) {
        const bool dialog_row = r == 3;
        if (dialog_row != (source != 0)) continue;
        if (m_providers[r] && m_providers[r](x, y, source, nullptr)) {
            row = r;
            break;
        }
    }
    return row < 0 ? update(-1, window, 0, 0, 0) : update(row, window, source, x, y);
}

int kest_hotspot::update(int row, wb::Window* window, int source, int x, int y) {
    if (!m_ready || (row < 0 && m_current < 0)) return 0;
    // Saved now because set_hint overwrites position and size, and the former area is needed after
    // it.
    const app_rect old = rect();
    m_current = row;
    if (row < 0) {
        invalidate(old);
        clear_bubble();
        return 1;
    }
    app_hint hint;
    hint.style = 0;
    if (!m_providers[row] || !m_providers[row](x, y, source, &hint)) return 0;
    char text[KEST_HINT_CHARS];
    // Styles below 10 carry a key to look up, the others carry the words themselves. set_hint
    // keeps the last digit: 11 is literal text in style 1.
    if (hint.style < 10)
        app_text(text, sizeof text, "hotspot", hint.text);
    else
        app_copy_bounded(text, sizeof text, hint.text);
    const int item = row == 1 ? hint.frame_id : 0;
    if (!set_hint(text, window, source, item, hint.x, hint.y, hint.style)) return 0;
    invalidate(old);
    return 1;
}

int kest_hotspot::set_hint(const char* text, wb::Window* window, int source, int item, int x, int y,
                           int style) {
    if (!text) return 0;
    style %= 10;
    // Position is not compared. While text, style, item and source stay the same, the bubble keeps
    // its place and its delay runs on; otherwise each small move would restart the wait.
    if (item == m_item && style == m_style && equal_nocase(text, m_text) && source == m_source) return 0;
    raster::dib_free(m_bubble);
    m_bubble = nullptr;
    app_copy_bounded(m_text, sizeof m_text, text);
    m_style = style;
    m_window = window;
    m_source = source;
    m_item = item;
    m_change_time = now();
    m_shown = false;
    m_width = m_height = 0;
    m_x = x;
    m_y = y;
    // An empty text still counts as a new hint, but without a bitmap on_timer never shows it.
    if (!m_text[0]) return 1;
    const app_font* font = app_font_at(1);  // 14 pixels, weight 400
    // The margins hold the bevel and the text's offset: a text of 60 by 14 gives a box of 70 by
    // 22.
    const int w = app_text_width(m_text, font) + 10, h = app_text_height(m_text, font) + 8;
    raster::packed_dib* b = raster::dib_create(w, h, true, KEST_HINT_BACK);
    if (!b) return 1;
    // Frame, then the bevel of two-pixel pens centred on the edges: light along the top and left (its
    // outer half falls outside), dark over the last two columns and rows.
    fill(b, 0, 0, w, 1, 0x000000);
    fill(b, 0, h - 1, w, h, 0x000000);
    fill(b, 0, 0, 1, h, 0x000000);
    fill(b, w - 1, 0, w, h, 0x000000);
    fill(b, 0, 0, w, 1, 0xFFFFFF);
    fill(b, 0, 0, 1, h, 0xFFFFFF);
    // Drawn after the light lines, so the top right and bottom left corners end dark.
    fill(b, w - 2, 0, w, h, 0x000000);
    fill(b, 0, h - 2, w, h, 0x000000);
    if (wb::System* system = app_system()) {
        const wb::MutableRows rows{w, h, raster::dib_stride(b), raster::dib_bits(b)};
        const wb::FontSpec f = font ? *font : wb::FontSpec{};
        system->fonts().draw_text(rows, wb::Rect{5, 4, w, h}, m_text, f, 0xC0C0C0, wb::TextAlign::Left);
        system->fonts().draw_text(rows, wb::Rect{4, 3, w, h}, m_text, f, m_style ? 0x808080 : 0x404040,
                                  wb::TextAlign::Left);
    }
    m_bubble = b;
    m_width = w;
    m_height = h;
    // The provider's x is the bubble's centre; the bubble stays inside the client area.
    const app_size client = client_size();
    m_x = x - w / 2;
    if (m_x + w > client.width) m_x = client.width - w;
    if (m_x < 0) m_x = 0;
    if (m_y + h > client.height) m_y = client.height - h;
    if (m_y < 0) m_y = 0;
    return 1;
}

int kest_hotspot::on_timer() {
    // Acts once per hint: m_shown blocks later ticks until set_hint clears it.
    if (!m_ready || !m_bubble || m_shown || (m_source == 0 && !m_window)) return 0;
    // Unsigned ticks: the delay also holds across the wrap of the counter.
    if (platform::ticks_between(m_change_time, now()) < KEST_HINT_DELAY_MS) return 0;
    m_shown = true;
    invalidate(rect());
    return 1;
}

int kest_hotspot::hide() {
    if (!m_ready || m_current < 0) return 0;
    invalidate(rect());
    clear_bubble();
    m_current = -1;
    return 1;
}

void kest_hotspot::paint(raster::packed_dib* target, int source, int item, const app_rect* clip) const {
    if (!m_ready || !target || !m_bubble || !m_shown || app_set().hints == 0) return;
    if (source != m_source || item != m_item) return;
    const app_rect r = rect();
    // A clip that merely touches an edge does not count as meeting the bubble.
    if (clip && (std::max(r.left, clip->left) >= std::min(r.right, clip->right) ||
                 std::max(r.top, clip->top) >= std::min(r.bottom, clip->bottom)))
        return;
    raster::dib_paste(target, m_bubble, m_x, m_y);
}

kest_hotspot& app_hotspot() {
    static kest_hotspot hotspot;
    return hotspot;
}
