#pragma once
// The two function panels of the board: the simple one (three pens and the eraser, the size buttons)
// and the full one (ten tools, the view, system, size, colour and undo widgets). Each has its static
// tool table and makes its tools through the board's factory table; "expert" and "simple" switch
// between them. Also the board the shell drives, with the panels installed.

#include <memory>

#include "board/frame/kest_board.h"
#include "board/frame/kest_fun_class.h"
#include "toolkit/panelwidgets/kest_common_canvas.h"
#include "toolkit/panelwidgets/panel_widgets.h"
#include "toolkit/shell/app_services.h"

// What both panels share: colour and opacity answers, the factory, and the plain buttons.
class kest_fun_common : public board::kest_fun_class {
public:
    using board::kest_fun_class::kest_fun_class;
    raster::COLORREF pen_color(int tool, int pen) override;
    float pen_opacity(int tool) override;
    int button_look(int tool) override;
    int refresh_widgets(board::tool_window* w) override {
        (void)w;
        return m_built ? 1 : 0;
    }
    std::unique_ptr<board::kest_enum_class> create_tool(int tool) override;
    bool widgets_built() const { return m_built; }
    const app_common_button& switch_button() const { return m_switch; }

protected:
    // Presses and releases of the white-board radio and the clear and switch buttons.
    int press_buttons(board::tool_window* w, int x, int y);
    int release_buttons(board::tool_window* w, int switch_to);
    int hint_buttons(int x, int y, app_hint& out);
    void paint_buttons(raster::packed_dib* buffer, const app_rect& update);
    int load_buttons(app_win_body* frame, const char* folder, int radio_y, int clear_x, int clear_y,
                     const char* switch_picture);

    bool m_built = false;
    app_common_button_radio m_white;
    app_common_button_simple m_clear;
    app_common_button_simple m_switch;  // expert on the simple panel, simple on the full one
    app_common_button_simple m_import;  // the full panel's
    app_common_button_radio m_layer;    // the full panel's
    bool m_full = false;
};

class kest_fun0 : public kest_fun_common {
public:
    kest_fun0() : kest_fun_common(0) {}
    float pen_width(int tool) override;
    int tool_count() override { return 4; }
    board::kest_tool_row* tool_table() override;
    int build_widgets(int remembered_tool, app_win_body* frame) override;
    int hint_hook(int x, int y, app_hint& out) override;
    int down_hook(board::tool_window* w, int x, int y) override;
    int up_hook(board::tool_window* w, int x, int y) override;
    void paint_hook(raster::packed_dib* buffer, const app_rect& update) override;

    kest_common_size0* sizes() { return m_size.get(); }
    const kest_common_hwnd* window_buttons() const { return m_hwnd.get(); }

private:
    std::unique_ptr<kest_common_hwnd> m_hwnd;
    std::unique_ptr<kest_common_size0> m_size;
};

class kest_fun1 : public kest_fun_common {
public:
    kest_fun1() : kest_fun_common(1) {}
    float pen_width(int tool) override;
    int tool_count() override { return 10; }
    board::kest_tool_row* tool_table() override;
    int build_widgets(int remembered_tool, app_win_body* frame) override;
    int board_down(board::tool_window* w, int x, int y, int flags) override;
    int board_move(board::tool_window* w, int x, int y, int flags) override;
    int board_up(board::tool_window* w, int x, int y, int flags) override;
    int notify(board::tool_window* w, std::uint32_t key, std::int32_t value) override;
    void paint_window(raster::packed_dib* buffer, raster::packed_dib* window,
                      const raster::RECT& rect) override;
    int hint_hook(int x, int y, app_hint& out) override;
    int down_hook(board::tool_window* w, int x, int y) override;
    int move_hook(board::tool_window* w, int x, int y) override;
    int up_hook(board::tool_window* w, int x, int y) override;
    int dblclk_hook(board::tool_window* w, int x, int y) override;
    void paint_hook(raster::packed_dib* buffer, const app_rect& update) override;

    kest_common_canvas* view_buttons() { return m_canvas.get(); }
    const kest_common_hwnd* window_buttons() const { return m_hwnd.get(); }
    kest_common_sys* system_buttons() { return m_sys.get(); }
    kest_common_clr* colours() { return m_clr.get(); }
    kest_common_size1* slider() { return m_size.get(); }
    kest_common_undo* undo_buttons() { return m_undo.get(); }

private:
    void destroy_widgets();
    // Destroyed in this order: the view buttons end their operation first.
    std::unique_ptr<kest_common_canvas> m_canvas;
    std::unique_ptr<kest_common_hwnd> m_hwnd;
    std::unique_ptr<kest_common_sys> m_sys;
    std::unique_ptr<kest_common_size1> m_size;
    std::unique_ptr<kest_common_clr> m_clr;
    std::unique_ptr<kest_common_undo> m_undo;
};

// The older program's one panel: two tool buttons, the spotlight (with its radius strip) and the screen
// curtain, and nothing else.
class kest_fun_single : public board::kest_fun_class {
public:
    kest_fun_single() : board::kest_fun_class(board::SINGLE_PANEL_INDEX) {}
    int tool_count() override { return 2; }
    board::kest_tool_row* tool_table() override;
    std::unique_ptr<board::kest_enum_class> create_tool(int tool) override;
};

// The panel of an index for the board (0 simple, 1 full; anything else null). With the variant's single
// panel, index 0 is that panel and 1 none.
std::unique_ptr<board::kest_fun_class> kest_make_fun_class(int index);

// The board as the shell sees it: the function panels behind the board's routing, with the board's
// shared objects taken from the shell.
std::unique_ptr<app_board> kest_make_board();
