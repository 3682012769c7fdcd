#pragma once
// The whiteboard's entry, start-up, main window and message routing: it reads the configuration,
// creates the application objects in a fixed order, opens one full-screen window that is the whole
// drawing surface, routes its messages to the panels and the board, runs the notification queue
// after each of them, and on exit destroys everything in reverse order and writes the user settings.

#include <cstdint>
#include <memory>
#include <string>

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

constexpr const char* APP_WINDOW_CLASS = "ZRKEST_QUILLBOXMAIN";
constexpr std::uint32_t WMU_RUN_NOTIFY = 1125;
constexpr std::uint32_t WMU_RESIZE = 1126;
constexpr std::uint32_t WM_BOARD_SETMODE = 1127;
constexpr std::uint32_t WM_HPR_PEN_DATA = 1140;

constexpr std::uint32_t TIMER_FRAME = 1;      // 30 ms
constexpr std::uint32_t TIMER_SLIDE = 2;      // 50 ms
constexpr std::uint32_t TIMER_SLIDESHOW = 3;  // 200 ms
constexpr std::uint32_t TIMER_PEN_POLL = 10;  // 3000 ms, one shot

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

constexpr int APP_NOTIFY_CAPACITY = 40;

struct app_notify_queue {
    std::int16_t count = 0;
    std::int32_t keys[APP_NOTIFY_CAPACITY] = {};
    std::int32_t values[APP_NOTIFY_CAPACITY] = {};
};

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
// Makes the board at start-up (null: the empty board).
using app_board_maker = std::unique_ptr<app_board> (*)();
void app_set_board_maker(app_board_maker maker);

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
app_notify_queue& app_queue_state();

// ---- start-up and life cycle (on the given system)

// The whole run of the program: 0 on a normal end, 1 when the start fails.
int app_main(platform::wb::System& system, const std::string& command_line);
// The same in two halves around the message loop, for tests: 1 when the window runs.
int app_start(platform::wb::System& system, const std::string& command_line);
void app_finish();

// 0: the start ends (after "-lan" or "-close"); 1: it goes on.
int app_parse_command_line(const std::string& text);
int app_load_config();
int app_create_objects();
void app_destroy_objects();
void app_exit_cleanup();
int app_create_main_window();

void app_read_settings();
void app_write_settings();
int app_pen_set_index();
void app_get_pen_set(std::int32_t values[6]);
void app_set_pen_set(int index, const std::int32_t values[6]);
app_colorref app_pen_color();

void app_notify_post(std::int32_t key, std::int32_t value);
int app_notify_run();
void app_set_board_sub_mode(int mode);
void app_text(char* buffer, std::size_t size, const char* section, const char* key);
void app_show_system_cursor();
void app_set_board(std::unique_ptr<app_board> board);

// 1 when the document has pages and (x, y) lies on the current page through the view and, with
// `not_on_panel`, not on a visible panel.
int app_point_on_page(int x, int y, int not_on_panel);
int app_mini_bar_shown();
// How the program's mini bar comes back into sight when a second start asks while it shows.
void app_set_mini_bar_show(void (*show)());
// A contact of the touch or coloured-pen input, for the board only while no modal dialog is open, the
// objects are made and the board sub-mode is 0. 1 when the board took it.
int app_board_contact(int source, int x, int y, int slot, int kind);
// Invalidates without erasing; a zoomed view grows the rectangle by the zoom factor on every side.
void app_invalidate_view_rect(const app_rect* rect);
// White board on: the desktop, captured with the board hidden, becomes the page background; off: a
// white background. Flips the white-board flag and repaints.
void app_toggle_white();
// WM_BOARD_SETMODE: 0 the screen capture as background, non-zero a white one; then shows the board.
void app_set_white_mode(int mode);
void app_toggle_page_list();
// "Wtemp\YYYYMMDD-hhmmss.jpg" or "Wsave\..." of the local time, as a path.
int app_autosave_name(char* buffer, std::size_t size, int temporary);
// When the document has changes, saves it under a temporary autosave name; 1 on success.
int app_save_temporary();
// The colour dialog's background and mask, loaded on first use and kept until exit.
raster::packed_dib* app_color_dialog_back();
app_mask* app_color_dialog_mask();
// A drawn or system dialog starts: board input stops, the system cursor shows, the window repaints.
// They nest; the last one to end lets input through again and runs a close asked for meanwhile.
void app_enter_modal();
void app_leave_modal();
// The on-screen keyboard: the first of the usual keyboard programs that is installed; 0 when none.
int app_osk_path(char* buffer, std::size_t size);
// 1 when an on-screen keyboard's window is open; closes it.
int app_osk_window_open();
void app_close_osk();
// Closes the on-screen keyboard when its window is open, else starts it.
void app_toggle_osk();
// With PPT_HIDE: a slide show shown in front minimises the board.
void app_watch_slideshow();

// The window procedure, for tests that drive the window.
std::intptr_t app_main_wndproc(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam);
void app_on_paint(const app_rect& update);
// The back buffer the window shows (null before the window exists).
raster::packed_dib* app_back_buffer();
