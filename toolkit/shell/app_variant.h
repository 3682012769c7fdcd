#pragma once
// What sets the older whiteboard program apart from quillbox, as one object the shell consults: both
// programs are built from the same sources, and each sets its variant before the shell starts.

#include <string>

struct app_variant {
    const char* window_class = "ZRKEST_QUILLBOXMAIN";  // single-instance name as well
    const char* title_key = "appname";                 // "app" key of the window title
    // Takes the place of the shell's command line; 0 ends the start. Null: the shell's own.
    int (*parse_command_line)(const std::string& text) = nullptr;
    int frame_timer_ms = 30;         // timer 1
    bool config_values = true;       // WHITE, PPT_HIDE and COLOR_SAME of the configuration file
    bool registry_settings = true;   // user settings read from and written to the registry
    bool empty_temp_folder = true;   // the temporary work folder is emptied at start
    bool document_writer = true;     // documents and pictures can be saved
    bool answered_requests = false;  // a second start waits until its close or mode request has run
    int undo_total_limit = 0;        // the undo store's budget; 0: the document's own
    int undo_capacity = 0;
    // One function panel with the spotlight and the screen curtain, on the frame skin without a number.
    bool single_tool_panel = false;
    // The page list's nine buttons with "clear" and its older load, save and new; it shows from the
    // start, as no panel has a button for it.
    bool older_page_list = false;
    int capture_wait_ms = 0;          // the board hidden before a screen capture; 0: the capture's own
    int start_white = -1;             // the board's start mode; -1: WHITE of the configuration
    bool touch_and_pen_input = true;  // touch screens, the coloured pens and device notifications

    // Dialogs, capture and hints of the older program.
    bool text_message_dialog = false;  // the message dialog shows the caller's text, picture buttons
    bool open_dialog_only = false;     // no save or add-picture dialog; documents open as well
    bool capture_minimises = false;    // minimised rather than hidden for a capture, back maximised
    bool mini_bar_hints = true;        // the hint bubble asks the mini bar first
};

// The variant in force (quillbox's unless set).
const app_variant& app_var();
void app_set_variant(const app_variant& variant);
