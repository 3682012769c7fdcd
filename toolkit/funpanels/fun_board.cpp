/*
 * Connects the shell's board interface to one kest_board. Building the object fills process-wide
 * hooks for panels, tools and panel widgets; after that its overrides forward input, timers,
 * notifications and painting. Those calls wait until the shell's panels are shared: before that,
 * input returns 0 and painting leaves the buffer untouched.
 */
#include "board/board_services.h"
#include "board/curtain/kest_fun_spot1.h"
#include "board/desk/kest_copyscreen.h"
#include "board/tools/kest_fun_draw.h"
#include "board/tools/pen_tool_classes.h"
#include "toolkit/colorpick/dlg_color.h"
#include "toolkit/funpanels/kest_fun_panels.h"
#include "wbkit/base/app_state.h"

namespace {

// The page keys and the mode switch over the desktop: the capture of the shell.
void capture_to_page(std::uint32_t virtual_key) {
    // With no capture object the key is dropped silently.
    if (board::kest_copyscreen* capture = app_glb().capture)
        capture->capture_to_page(board::capture_background::Replace, virtual_key);
}

// The colour slots and the palette edit their records in the colour dialog over the main window.
bool edit_colour(app_color_record& record) {
    // Only a result of 1 counts as an edit; any other value reports false.
    return dlg_color_run(record.words, app_cfg().window) == 1;
}

class fun_board final : public app_board {
public:
    fun_board() {
        // m_board is already constructed when this body runs, so its constructor cannot rely on
        // these registrations; they are in place before set_active.
        board::set_panel_maker(&kest_make_fun_class);
        board::install_pen_tools();
        board::register_shape_tools();
        board::install_presentation_tools();
        panel_widget_services& services = panel_widgets();
        // Only empty slots are filled, so a handler installed earlier stays in force, and building
        // a second board replaces none of them.
        if (!services.capture_to_page) services.capture_to_page = &capture_to_page;
        if (!services.toggle_keyboard) services.toggle_keyboard = &app_toggle_osk;
        if (!services.edit_colour) services.edit_colour = &edit_colour;
        m_board.set_active(true);
    }

    int down(int x, int y) override { return shared() ? m_board.down(window(), x, y) : 0; }
    int move(int x, int y) override { return shared() ? m_board.move(window(), x, y) : 0; }
    int up(int x, int y) override { return shared() ? m_board.up(window(), x, y) : 0; }
    int dblclk(int x, int y) override { return shared() ? m_board.dblclk(window(), x, y) : 0; }
    int contact(int slot, int x, int y, int kind, int source) override {
        return shared() ? m_board.contact(window(), slot, x, y, kind, source) : 0;
    }
    int key(std::uint32_t key, bool down) override {
        if (!shared()) return 0;
        return down ? m_board.key_down(window(), key) : m_board.key_up(window(), key);
    }
    int timer(std::uint32_t id) override { return shared() ? m_board.timer(window(), id) : 0; }
    // The cast wraps a negative key, so -1 arrives as 0xFFFFFFFF, while value keeps its sign.
    int notify(std::int32_t key, std::int32_t value) override {
        return shared() ? m_board.notify(window(), static_cast<std::uint32_t>(key), value) : 0;
    }
    // Not gated by shared(), so a switch reaches the board even before the panels exist.
    void switch_panel(int index) override { m_board.switch_panel(index); }
    int hint(int x, int y, app_hint& out) override { return shared() ? m_board.hint(x, y, out) : 0; }
    bool has_panel() const override { return m_board.panel() != nullptr; }
    void paint_overlay(raster::packed_dib* buffer, const app_rect& update) override {
        if (!shared()) return;
        m_board.paint_overlay(raster::RECT{update.left, update.top, update.right, update.bottom}, buffer);
    }
    void paint_window(raster::packed_dib* buffer, const app_rect& update) override {
        if (!shared()) return;
        // One buffer fills both buffer arguments, so they alias.
        m_board.paint_window(buffer, buffer,
                             raster::RECT{update.left, update.top, update.right, update.bottom});
    }

private:
    // Read afresh on each call instead of cached; shared() does not check it for null.
    static board::tool_window* window() { return app_cfg().window; }
    // The shell shares its objects with the board's panels once it has made them all.
    static bool shared() { return board::board_app().panels != nullptr; }

    board::kest_board m_board;
};

}  // namespace

std::unique_ptr<app_board> kest_make_board() {
    return std::make_unique<fun_board>();
}
