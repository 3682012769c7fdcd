#pragma once
// The whiteboard's entry, start-up, main window and message routing: it reads the configuration,
// creates the application objects in a fixed order, opens one full-screen window that is the whole
// drawing surface, routes its messages to the panels and the board, runs the notification queue
// after each of them, and on exit destroys everything in reverse order and writes the user settings.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/whiteboard/wb_platform.h"
#include "toolkit/shell/app_services.h"

constexpr const char* APP_WINDOW_CLASS = "ZRKEST_QUILLBOXMAIN";
constexpr std::uint32_t WMU_RUN_NOTIFY = 1125;
constexpr std::uint32_t WMU_RESIZE = 1126;
constexpr std::uint32_t WM_BOARD_SETMODE = 1127;
constexpr std::uint32_t WM_HPR_PEN_DATA = 1140;

constexpr std::uint32_t TIMER_FRAME = 1;      // 30 ms
constexpr std::uint32_t TIMER_SLIDE = 2;      // 50 ms
constexpr std::uint32_t TIMER_SLIDESHOW = 3;  // 200 ms
constexpr std::uint32_t TIMER_PEN_POLL = 10;  // 3000 ms, one shot

constexpr int APP_NOTIFY_CAPACITY = 40;

struct app_notify_queue {
    std::int16_t count = 0;
    std::int32_t keys[APP_NOTIFY_CAPACITY] = {};
    std::int32_t values[APP_NOTIFY_CAPACITY] = {};
};

// Makes the board at start-up (null: the empty board).
using app_board_maker = std::unique_ptr<app_board> (*)();
void app_set_board_maker(app_board_maker maker);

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

int app_notify_run();
void app_set_board(std::unique_ptr<app_board> board);

// A contact of the touch or coloured-pen input, for the board only while no modal dialog is open, the
// objects are made and the board sub-mode is 0. 1 when the board took it.
int app_board_contact(int source, int x, int y, int slot, int kind);
// WM_BOARD_SETMODE: 0 the screen capture as background, non-zero a white one; then shows the board.
void app_set_white_mode(int mode);
// With PPT_HIDE: a slide show shown in front minimises the board.
void app_watch_slideshow();
