/*
 * Passes window input, frame ticks, paint requests and notifications to one function panel and
 * then to that panel's current tool. The panel is borrowed: the function-panel frame owns it, so
 * set_panel clears the pointer before the frame's content changes. Input, ticks and paints must
 * pass input_panel; a nonzero answer from the panel then keeps an event from the tool, except for
 * moves, ticks and paints. A switch runs from run_entry through switch_panel to set_panel, which
 * first saves the outgoing tool in the shared remembered_tool slots, where the next panel's attach
 * finds its starting tool.
 */
#include "board/frame/kest_board.h"

#include "board/board_services.h"
#include "board/desk/kest_cursor.h"
#include "board/desk/kest_desktop.h"
#include "board/document/kest_file.h"
#include "board/notify.h"
#include "wbkit/base/app_state.h"

namespace board {

namespace {

panel_maker& the_panel_maker() {
    static panel_maker maker = nullptr;
    return maker;
}

app_win* fun_frame_panel() {
    app_win_manager* panels = board_app().panels;
    app_win_node* node = panels ? panels->find(FUN_FRAME_ID) : nullptr;
    return node ? node->panel.get() : nullptr;
}

bool sub_mode_in(int low, int high) {
    const int mode = app_ui().board_sub_mode;
    return mode >= low && mode <= high;
}

// Narrower than input_panel: in sub-mode 2 the panel still gets its tick but the tool does not.
bool tool_live(const kest_enum_class* tool) {
    return tool && tool->active && app_ui().ready && sub_mode_in(0, 1);
}

}  // namespace

void set_panel_maker(panel_maker maker) {
    the_panel_maker() = maker;
}

kest_board::~kest_board() {
    m_panel = nullptr;
}

// The two slots are treated differently. Panel 0 with tool 2 stores 2 in both; with tool 5 it
// stores 5 in slot 0 and leaves slot 1 alone. Panel 1 with tool 5 stores 5 in slot 1 and -1 in
// slot 0, so panel 0 then starts without a tool.
void kest_board::remember_outgoing() {
    if (!m_panel || !m_panel->ready()) return;
    int* remembered = board_app().remembered_tool;
    const int t = m_panel->current_tool_index();
    // The unsigned cast turns -1 (no tool) into a huge number, so one comparison accepts 0 to 3
    // and rejects it.
    const bool shared = static_cast<unsigned>(t) <= 3u;
    if (m_panel_index == 0) {
        remembered[0] = t;
        if (shared) remembered[1] = t;
    } else if (m_panel_index == 1) {
        remembered[1] = t;
        remembered[0] = shared ? t : -1;
    }
}

void kest_board::set_panel(std::unique_ptr<kest_fun_class> panel) {
    app_win* frame_panel = fun_frame_panel();
    // Must come before the pointer is cleared and before the attach, since the incoming panel
    // reads the slots written here.
    remember_outgoing();
    m_panel = nullptr;
    m_panel_index = -1;
    if (panel && frame_panel) {
        kest_fun_class* raw = panel.get();
        const int index = raw->panel_index();
        if (app_win_class::attach_to(frame_panel, std::move(panel))) {
            m_panel = raw;
            m_panel_index = index;
            app_win_body* frame = frame_panel->frame();
            if (frame && frame->state != APP_WIN_NONE) {
                if (index == 0)
                    frame->replace_skin("Rwin\\fun\\back0.jpg", "Rwin\\fun\\mask0.bmp",
                                        "Rwin\\fun\\zone0.bmp");
                else if (index == 1)
                    frame->replace_skin("Rwin\\fun\\back1.jpg", "Rwin\\fun\\mask1.bmp",
                                        "Rwin\\fun\\zone1.bmp");
                else
                    frame->replace_skin("Rwin\\fun\\back.jpg", "Rwin\\fun\\mask.bmp", "Rwin\\fun\\zone.bmp");
            }
            return;
        }
    }
    // Reached for a null panel, a missing frame or a refused attach; the system cursor comes back
    // because no tool is left to set its own.
    if (frame_panel) frame_panel->set_content(nullptr);
    if (cursor_host* host = board_app().cursors) host->show_system_cursor(true);
}

// The index is saved first because closing resets it to -1. With panel 1 open, 1 just closes it, 0
// closes it and makes panel 0, and 2 leaves the frame empty, as does a maker that returns null.
// The second set_panel finds no outgoing panel, so the remembered tools stay as the first call
// wrote them.
void kest_board::switch_panel(int index) {
    const int before = m_panel_index;
    set_panel(nullptr);
    if (index == before) return;
    if ((index == 0 || index == 1) && the_panel_maker()) {
        std::unique_ptr<kest_fun_class> panel = the_panel_maker()(index);
        if (panel) set_panel(std::move(panel));
    }
}

kest_fun_class* kest_board::input_panel() const {
    if (!m_active || !m_panel || !app_ui().ready || !sub_mode_in(0, 2) || !m_panel->ready()) return nullptr;
    return m_panel;
}

int kest_board::contact(tool_window* w, int slot, int x, int y, int kind, int source) {
    kest_fun_class* p = input_panel();
    if (!p) return 0;
    if (p->contact(w, slot, x, y, kind, source)) return 1;
    kest_enum_class* tool = p->current_tool();
    // The tool takes the same values in another order: source, slot, kind, then the point.
    return tool ? tool->dispatch_contact(w, source, slot, kind, x, y) : 0;
}

int kest_board::down(tool_window* w, int x, int y) {
    kest_fun_class* p = input_panel();
    if (!p) return 0;
    if (p->board_down(w, x, y, 0)) return 1;
    // Fetched after the panel's call, so a tool change made in there is seen here.
    kest_enum_class* tool = p->current_tool();
    return tool ? tool->dispatch_button_down(w, x, y) : 0;
}

int kest_board::move(tool_window* w, int x, int y) {
    kest_fun_class* p = input_panel();
    if (!p) return 0;
    // The tool gets the move even when the panel reacted to it, and either answer counts as a
    // change.
    const int by_panel = p->board_move(w, x, y, 0);
    kest_enum_class* tool = p->current_tool();
    const int by_tool = tool ? tool->dispatch_move(w, x, y) : 0;
    return by_panel || by_tool ? 1 : 0;
}

int kest_board::up(tool_window* w, int x, int y) {
    kest_fun_class* p = input_panel();
    if (!p) return 0;
    if (p->board_up(w, x, y, 0)) return 1;
    kest_enum_class* tool = p->current_tool();
    return tool ? tool->dispatch_button_up(w, x, y) : 0;
}

int kest_board::dblclk(tool_window* w, int x, int y) {
    kest_fun_class* p = input_panel();
    if (!p) return 0;
    if (p->board_dblclk(w, x, y, 0)) return 1;
    kest_enum_class* tool = p->current_tool();
    return tool ? tool->dispatch_double_click(w, x, y) : 0;
}

int kest_board::hint(int x, int y, app_hint& out) {
    kest_fun_class* p = input_panel();
    if (!p) return 0;
    if (p->board_hint(x, y, out)) return 1;
    kest_enum_class* tool = p->current_tool();
    return tool ? tool->dispatch_hint_at(x, y, out) : 0;
}

int kest_board::key_down(tool_window* w, std::uint32_t key) {
    kest_fun_class* p = input_panel();
    if (!p) return 0;
    if (p->key_down(w, key)) return 1;
    kest_enum_class* tool = p->current_tool();
    return tool ? tool->dispatch_key_down(w, key) : 0;
}

int kest_board::key_up(tool_window* w, std::uint32_t key) {
    kest_fun_class* p = input_panel();
    if (!p) return 0;
    if (p->key_up(w, key)) return 1;
    kest_enum_class* tool = p->current_tool();
    return tool ? tool->dispatch_key_up(w, key) : 0;
}

int kest_board::timer(tool_window* w, std::uint32_t id) {
    kest_fun_class* p = input_panel();
    if (!p || id != APP_TIMER_FRAME) return 0;
    int changed = p->board_timer(w, id);
    kest_enum_class* tool = p->current_tool();
    if (tool_live(tool) && tool->on_timer(w, id)) changed = 1;
    return changed ? 1 : 0;
}

void kest_board::paint_overlay(const raster::RECT& client_rect, raster::packed_dib* buffer) {
    kest_fun_class* p = input_panel();
    board_services& app = board_app();
    if (!p || !buffer || !app.document || !app.document->pages() || app.document->pages()->count() <= 0)
        return;
    const raster::RECT whole{0, 0, raster::dib_width(buffer), raster::dib_height(buffer)};
    // A copy, because the conversion changes it in place. Clipping {-10, 5, 300, 200} to a 200 by
    // 100 buffer gives {0, 5, 200, 100}; an area wholly outside ends up empty and is skipped.
    raster::RECT r = client_rect;
    app.document->client_rect_to_buffer(r);
    if (r.left < whole.left) r.left = whole.left;
    if (r.top < whole.top) r.top = whole.top;
    if (r.right > whole.right) r.right = whole.right;
    if (r.bottom > whole.bottom) r.bottom = whole.bottom;
    if (r.right <= r.left || r.bottom <= r.top) return;
    p->paint_overlay(buffer, r);
    kest_enum_class* tool = p->current_tool();
    if (tool && tool->active) tool->paint_overlay(buffer, r);
}

void kest_board::paint_window(raster::packed_dib* buffer, raster::packed_dib* window,
                              const raster::RECT& rect) {
    kest_fun_class* p = input_panel();
    if (!p) return;
    p->paint_window(buffer, window, rect);
    if (kest_enum_class* tool = p->current_tool()) tool->paint_window(buffer, window, rect);
}

// Bypasses input_panel, so notifications reach the panel even while the board is inactive;
// run_notify checks readiness itself.
int kest_board::notify(tool_window* w, std::uint32_t key, std::int32_t value) {
    return m_panel ? m_panel->run_notify(w, key, value) : 0;
}

int kest_board::run_entry(tool_window* w, std::uint32_t key, std::int32_t value) {
    int changed = 0;
    // Without an open panel the switch key does nothing, so this path cannot open the first one.
    // Negative values become -1, which closes the panel.
    if (m_panel && (key & NOTIFY_SWITCH_PANEL)) {
        switch_panel(value < 0 ? -1 : value);
        if (w) w->invalidate(nullptr);
        changed = 1;
    }
    if (notify(w, key, value)) changed = 1;
    return changed;
}

}  // namespace board
