#pragma once
// The application objects the board's panels and tools share. The shell fills them in at start-up
// (and clears them at exit); tests fill them with fakes.

#include "raster/dib/packed_dib.h"

class app_win_manager;

namespace board {

class app_notify;
class cursor_host;
class kest_cursor;
class kest_desktop;
class kest_file;

// What the panels and tools ask of the shell beyond the shared objects.
class board_shell {
public:
    virtual ~board_shell() = default;
    // The coloured-pen device is being read: pens 0 to 2 are then the coloured-pen tool.
    virtual bool pen_reader_running() const { return false; }
    // COLOR_SAME: one colour set for every pen, and swatches on the pen buttons.
    virtual bool color_same() const { return true; }
    virtual raster::COLORREF pen_color() const { return 0; }
    // The colour dialog on the current pen colour set; true (and the set stored) on OK.
    virtual bool pick_pen_colours() { return false; }
    // The board's sub-mode (0 normal, 1 while the curtain or the spotlight owns the board); on a change
    // the shell clears its press flags, repaints everything and posts NOTIFY_BOARD_MODE.
    virtual void set_board_sub_mode(int mode) { (void)mode; }
};

struct board_services {
    kest_file* document = nullptr;
    kest_desktop* desktop = nullptr;
    kest_cursor* cursor = nullptr;
    cursor_host* cursors = nullptr;  // what the cursors and tools invalidate through
    app_win_manager* panels = nullptr;
    app_notify* notify = nullptr;
    board_shell* shell = nullptr;
    // The last tool of the simple (0) and the full (1) panel; -1 none.
    int remembered_tool[2] = {0, 0};
};

board_services& board_app();

}  // namespace board
