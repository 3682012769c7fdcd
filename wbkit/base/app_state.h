#pragma once
// The application flags the toolkit's widgets and panels consult. The shell owns and sets them.

struct app_ui_state {
    bool ready = false;           // the application objects are made
    int board_sub_mode = 0;       // 0 normal, 1 curtain or spotlight, 2 a view operation
    bool panel_capture = false;   // a panel frame holds the pointer (drag or pressed hide button)
    bool button_down = false;     // the left button is down
    bool mini_bar_shown = false;  // the mini bar exists and is shown
    bool modal = false;           // a drawn or system dialog runs
};

app_ui_state& app_ui();
