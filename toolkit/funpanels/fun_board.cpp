#include "board/board_services.h"
#include "board/curtain/kest_fun_spot1.h"
#include "board/desk/kest_copyscreen.h"
#include "board/notify.h"
#include "board/tools/kest_fun_draw.h"
#include "board/tools/pen_tool_classes.h"
#include "toolkit/base/app_state.h"
#include "toolkit/funpanels/kest_fun_panels.h"

namespace {

// The board's queue is the shell's.
class shell_queue final : public board::app_notify {
public:
    void post(std::uint32_t key, std::int32_t value) override {
        app_notify_post(static_cast<std::int32_t>(key), value);
    }
    bool ready() const override { return app_glb().ready; }
};

class shell_answers final : public board::board_shell {
public:
    bool color_same() const override { return app_cfg().color_same == 1; }
    raster::COLORREF pen_color() const override { return app_pen_color(); }
    bool pick_pen_colours() override {
        auto edit = panel_widgets().edit_colour;
        if (!edit) return false;
        app_color_record record;
        app_get_pen_set(record.words);
        if (!edit(record)) return false;
        app_set_pen_set(app_pen_set_index(), record.words);
        return true;
    }
};

// The page keys and the mode switch over the desktop: the capture of the shell.
void capture_to_page(std::uint32_t virtual_key) {
    if (board::kest_copyscreen* capture = app_glb().capture)
        capture->capture_to_page(board::capture_background::Replace, virtual_key);
}

shell_queue g_queue;
shell_answers g_answers;

class fun_board final : public app_board {
public:
    fun_board() {
        board::set_panel_maker(&kest_make_fun_class);
        board::install_pen_tools();
        board::register_shape_tools();
        board::install_presentation_tools();
        panel_widget_services& services = panel_widgets();
        if (!services.capture_to_page) services.capture_to_page = &capture_to_page;
        if (!services.toggle_keyboard) services.toggle_keyboard = &app_toggle_osk;
        m_board.set_active(true);
    }
    // The shell has dropped the panel and destroyed the panels by now.
    ~fun_board() override { board::board_app() = board::board_services{}; }

    int down(int x, int y) override { return sync() ? m_board.down(window(), x, y) : 0; }
    int move(int x, int y) override { return sync() ? m_board.move(window(), x, y) : 0; }
    int up(int x, int y) override { return sync() ? m_board.up(window(), x, y) : 0; }
    int dblclk(int x, int y) override { return sync() ? m_board.dblclk(window(), x, y) : 0; }
    int contact(int slot, int x, int y, int kind, int source) override {
        return sync() ? m_board.contact(window(), slot, x, y, kind, source) : 0;
    }
    int key(std::uint32_t key, bool down) override {
        if (!sync()) return 0;
        return down ? m_board.key_down(window(), key) : m_board.key_up(window(), key);
    }
    int timer(std::uint32_t id) override { return sync() ? m_board.timer(window(), id) : 0; }
    int notify(std::int32_t key, std::int32_t value) override {
        return sync() ? m_board.notify(window(), static_cast<std::uint32_t>(key), value) : 0;
    }
    void switch_panel(int index) override {
        sync();
        m_board.switch_panel(index);
    }
    bool has_panel() const override { return m_board.panel() != nullptr; }
    void paint_overlay(raster::packed_dib* buffer, const app_rect& update) override {
        if (!sync()) return;
        m_board.paint_overlay(raster::RECT{update.left, update.top, update.right, update.bottom}, buffer);
    }
    void paint_window(raster::packed_dib* buffer, const app_rect& update) override {
        if (!sync()) return;
        m_board.paint_window(buffer, buffer,
                             raster::RECT{update.left, update.top, update.right, update.bottom});
    }

private:
    static board::tool_window* window() { return app_cfg().window; }
    // The shell makes its objects around the board, so they are looked up as they come.
    static bool sync() {
        board::board_services& app = board::board_app();
        const app_globals& g = app_glb();
        app.document = g.document;
        app.desktop = g.back_buffer;
        app.panels = g.panels;
        app.notify = &g_queue;
        app.shell = &g_answers;
        return g.panels != nullptr;
    }

    board::kest_board m_board;
};

}  // namespace

std::unique_ptr<app_board> kest_make_board() {
    return std::make_unique<fun_board>();
}
