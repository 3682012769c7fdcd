#pragma once
// What the shell offers the dialogs, panels, hints and cursor: its globals, texts, notification queue,
// invalidation and modal state and the few board actions they start. It includes none of them, so they
// can be built on it while the shell, which makes them, includes them.

#include <cstddef>
#include <cstdint>

#include "platform/whiteboard/wb_platform.h"
#include "raster/dib/packed_dib.h"
#include "wbkit/base/app_config.h"
#include "wbkit/base/app_fonts.h"
#include "wbkit/base/app_geometry.h"
#include "wbkit/base/app_xml.h"
#include "wbkit/panels/app_win.h"

namespace board {
class kest_copyscreen;
class kest_desktop;
class kest_file;
}  // namespace board

// Notification keys: single bits.
constexpr std::int32_t NOTIFY_WINDOW = 0x1;
constexpr std::int32_t NOTIFY_BOARD_MODE = 0x2;
constexpr std::int32_t NOTIFY_COLOR = 0x10;
constexpr std::int32_t NOTIFY_SELECTION = 0x40;
constexpr std::int32_t NOTIFY_DOCUMENT = 0x100;
constexpr std::int32_t NOTIFY_BUTTONS = 0x200;
constexpr std::int32_t NOTIFY_PAGE = 0x400;
constexpr std::int32_t NOTIFY_VIEW = 0x1000;
constexpr std::int32_t NOTIFY_UNDO = 0x2000;
constexpr std::int32_t NOTIFY_SWITCH_PANEL = 0x10000;
constexpr std::int32_t NOTIFY_DROP_TOOL = 0x20000;
constexpr std::int32_t NOTIFY_RECREATE_TOOL = 0x40000;
constexpr std::int32_t NOTIFY_BACKGROUND = 0x100000;

// A colour record: picked flag, table x, table y, shade position, base colour, colour.
struct app_color_record {
    std::int32_t words[6] = {};
    app_colorref colour() const { return static_cast<app_colorref>(words[5]); }
};

struct app_settings {
    std::int32_t first_run = 1;
    std::int32_t hints = 1;
    std::int32_t pen_tool_active = 0;
    std::int32_t white_board = 1;
    std::int32_t page_list_shown = 0;
    app_color_record pen_sets[2];
    std::int32_t color_set = 0;
    float shape_factor = 1.0f;
    std::int32_t pen_size = 50;
    std::int32_t size_steps[3] = {2, 3, 5};
    app_color_record recent[16];
};

struct app_config {
    app_xmlobj* texts = nullptr;  // the language file; null when it failed to load
    char work_folder[APP_PATH_CHARS] = {};
    char save_folder[APP_PATH_CHARS] = {};
    char background_folder[APP_PATH_CHARS] = {};
    char title[128] = {};
    int ppt_hide = 1;
    int color_same = 1;
    int white = 1;             // the WHITE setting (1 when absent)
    int start_full_panel = 0;  // WHITE = 2
    bool app_active = true;
    bool window_active = true;
    bool cursor_shown = true;
    platform::wb::Window* window = nullptr;
};

// What the board and its function panels are to the shell. Until they exist the board is an empty
// white page; a later board replaces this through app_set_board.
class app_board {
public:
    virtual ~app_board() = default;
    virtual int down(int, int) { return 0; }
    virtual int move(int, int) { return 0; }
    virtual int up(int, int) { return 0; }
    virtual int dblclk(int, int) { return 0; }
    // A touch (source 0) or coloured-pen (source 1) contact: slot 0..3, kind 1 down, 2 move, 3 up, 4 evicted.
    virtual int contact(int slot, int x, int y, int kind, int source) {
        (void)slot, (void)x, (void)y, (void)kind, (void)source;
        return 0;
    }
    virtual int key(std::uint32_t, bool) { return 0; }
    virtual int timer(std::uint32_t) { return 0; }
    virtual int notify(std::int32_t, std::int32_t) { return 0; }
    virtual void switch_panel(int) {}
    // The hint of the function panel or its tool under the point (the hint bubble asks).
    virtual int hint(int x, int y, app_hint& out) {
        (void)x, (void)y, (void)out;
        return 0;
    }
    virtual bool has_panel() const { return false; }
    // What the function panel and its tool draw over the page in the back buffer.
    virtual void paint_overlay(raster::packed_dib* buffer, const app_rect& update) {
        (void)buffer;
        (void)update;
    }
    // What the function panel draws over the page after the back buffer is composed, under the panels.
    virtual void paint_window(raster::packed_dib* buffer, const app_rect& update) {
        (void)buffer;
        (void)update;
    }
};

struct app_globals {
    bool ready = false;
    int ui_mode = 0;  // 0 board, 1 mini bar
    int board_sub_mode = 0;
    bool full_repaint = false;
    bool first_paint = false;
    board::kest_copyscreen* capture = nullptr;
    board::kest_desktop* back_buffer = nullptr;
    board::kest_file* document = nullptr;
    app_board* board = nullptr;
    app_win_manager* panels = nullptr;
};

app_config& app_cfg();
app_globals& app_glb();
app_settings& app_set();

// ---- texts, notifications, painting and modal state

void app_text(char* buffer, std::size_t size, const char* section, const char* key);
void app_notify_post(std::int32_t key, std::int32_t value);
// Invalidates without erasing; a zoomed view grows the rectangle by the zoom factor on every side.
void app_invalidate_view_rect(const app_rect* rect);
// The window procedure: the mini bar and the view buttons hand it mouse messages, tests drive the window.
std::intptr_t app_main_wndproc(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam);
void app_on_paint(const app_rect& update);
// The back buffer the window shows (null before the window exists).
raster::packed_dib* app_back_buffer();
// A drawn or system dialog starts: board input stops, the system cursor shows, the window repaints.
// They nest; the last one to end lets input through again and runs a close asked for meanwhile.
void app_enter_modal();
void app_leave_modal();

// ---- board, document and on-screen keyboard actions

void app_set_board_sub_mode(int mode);
void app_show_system_cursor();
// 1 when the document has pages and (x, y) lies on the current page through the view and, with
// `not_on_panel`, not on a visible panel.
int app_point_on_page(int x, int y, int not_on_panel);
int app_mini_bar_shown();
// How the program's mini bar comes back into sight when a second start asks while it shows.
void app_set_mini_bar_show(void (*show)());
// White board on: the desktop, captured with the board hidden, becomes the page background; off: a
// white background. Flips the white-board flag and repaints.
void app_toggle_white();
void app_toggle_page_list();
void app_set_pen_set(int index, const std::int32_t values[6]);
app_colorref app_pen_color();
// "Wtemp\YYYYMMDD-hhmmss.jpg" or "Wsave\..." of the local time, as a path.
int app_autosave_name(char* buffer, std::size_t size, int temporary);
// When the document has changes, saves it under a temporary autosave name; 1 on success.
int app_save_temporary();
// The colour dialog's background and mask, loaded on first use and kept until exit.
raster::packed_dib* app_color_dialog_back();
app_mask* app_color_dialog_mask();
// The on-screen keyboard: the first of the usual keyboard programs that is installed; 0 when none.
int app_osk_path(char* buffer, std::size_t size);
// 1 when an on-screen keyboard's window is open; closes it.
int app_osk_window_open();
void app_close_osk();
// Closes the on-screen keyboard when its window is open, else starts it.
void app_toggle_osk();
