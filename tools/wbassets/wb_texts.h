#pragma once
// The whiteboard's language texts: every (section, key) the programs look up, with its English text.
// The asset generator writes "c_main.xml" from this table and the tests check the code's keys
// against it, so a key is added here once.

#include <cstddef>

namespace wbassets {

struct TextEntry {
    const char* section;
    const char* key;
    const char* english;
};

inline constexpr TextEntry TEXTS[] = {
    {"app", "appname", "Quill Box"},
    {"app", "appname1", "Inkmere"},
    {"app", "font", "Liberation Sans,DejaVu Sans,Arial"},

    {"dlg", "color", "Pen colour"},
    {"dlg", "msg", "Message"},
    {"dlg", "open", "Open picture"},
    {"dlg", "save", "Save picture"},
    {"dlg", "add", "Choose a background picture"},

    {"msg", "del", "Delete the current page?"},
    {"msg", "save", "The board has changed.<br>Save it before going on?"},
    {"msg", "exit", "Close the whiteboard?"},
    {"msg", "add_exit_but0", "Close"},
    {"msg", "add_exit_but1", "Cancel"},
    {"msg", "no_keyboard", "No on-screen keyboard program is installed."},

    {"hotspot", "dlg_msg_yes", "Yes"},
    {"hotspot", "dlg_msg_no", "No"},
    {"hotspot", "dlg_color_yes", "OK"},
    {"hotspot", "dlg_color_no", "Cancel"},
    {"hotspot", "win_button_hide", "Hide panel"},
    {"hotspot", "win_button_show", "Show panel"},
    {"hotspot", "FUN0_BUT0", "Pen"},
    {"hotspot", "FUN0_BUT1", "Highlighter"},
    {"hotspot", "FUN0_BUT2", "Brush"},
    {"hotspot", "FUN0_BUT3", "Eraser"},
    {"hotspot", "FUN1_BUT0", "Pen"},
    {"hotspot", "FUN1_BUT1", "Highlighter"},
    {"hotspot", "FUN1_BUT2", "Brush"},
    {"hotspot", "FUN1_BUT3", "Eraser"},
    {"hotspot", "FUN1_BUT4", "Shape pen"},
    {"hotspot", "FUN1_BUT5", "Spotlight"},
    {"hotspot", "FUN1_BUT6", "Screen curtain"},
    {"hotspot", "FUN1_BUT7", "Line"},
    {"hotspot", "FUN1_BUT8", "Rectangle"},
    {"hotspot", "FUN1_BUT9", "Ellipse"},
    {"hotspot", "FUN_BUT0", "Spotlight"},
    {"hotspot", "FUN_BUT1", "Screen curtain"},
    {"hotspot", "fun_white0", "Draw on the desktop"},
    {"hotspot", "fun_white1", "Draw on a white board"},
    {"hotspot", "fun_import", "Import a background picture"},
    {"hotspot", "fun_clear", "Clear the page"},
    {"hotspot", "fun_expert", "More tools"},
    {"hotspot", "fun_simple", "Fewer tools"},
    {"hotspot", "fun_layer0", "Show the page list"},
    {"hotspot", "fun_layer1", "Hide the page list"},
    {"hotspot", "fun_clr", "Colour %d,%d,%d"},
    {"hotspot", "fun_size1", "Pen size %d%%"},
    {"hotspot", "hwnd_but0", "Minimise"},
    {"hotspot", "hwnd_but1", "Close"},
    {"hotspot", "sys_app", "Back to the board"},
    {"hotspot", "sys_win", "Work on the desktop"},
    {"hotspot", "sys_pageup", "Previous slide"},
    {"hotspot", "sys_pagedown", "Next slide"},
    {"hotspot", "sys_key", "On-screen keyboard"},
    {"hotspot", "undo_but0", "Undo"},
    {"hotspot", "undo_but1", "Redo"},
    {"hotspot", "canvas_but0", "Move the page"},
    {"hotspot", "canvas_but1", "Zoom in"},
    {"hotspot", "canvas_but2", "Zoom out"},
    {"hotspot", "canvas_but3", "Actual size"},
    {"hotspot", "layer_but0", "Add a page"},
    {"hotspot", "layer_but1", "Delete the page"},
    {"hotspot", "layer_but2", "Copy the page"},
    {"hotspot", "layer_but3", "Next page"},
    {"hotspot", "layer_but4", "Previous page"},
    {"hotspot", "layer_but5", "Open"},
    {"hotspot", "layer_but6", "Save"},
    {"hotspot", "layer_but7", "New board"},
    {"hotspot", "layer_hide", "The page on the board"},
    {"hotspot", "layer_show", "Not on the board"},
    {"hotspot", "mask_move", "Drag to uncover"},
    {"hotspot", "mask_close", "Close the curtain"},
    {"hotspot", "spot_but0", "Actual size"},
    {"hotspot", "spot_but1", "Magnify"},
    {"hotspot", "spot_but2", "Reduce"},
    {"hotspot", "spot_but3", "Close the spotlight"},

    {"file", "zoomin", "Zoom %d%%"},
    {"file", "zoomout", "Zoom 1/%d"},
};

inline constexpr std::size_t TEXT_COUNT = sizeof(TEXTS) / sizeof(TEXTS[0]);

// The older program's tree: its page list numbers its nine buttons add, delete, clear, clone, up, down,
// open, save, new. Each entry replaces the text of its key, or joins the end of its section.
inline constexpr TextEntry OLDER_TEXTS[] = {
    {"hotspot", "layer_but2", "Clear the page"}, {"hotspot", "layer_but3", "Copy the page"},
    {"hotspot", "layer_but4", "Next page"},      {"hotspot", "layer_but5", "Previous page"},
    {"hotspot", "layer_but6", "Open"},           {"hotspot", "layer_but7", "Save"},
    {"hotspot", "layer_but8", "New board"},
};

// Languages shipped, each as LAN/<code>/c_main.xml.
inline constexpr const char* LANGUAGES[] = {"enu"};

// The install tree's folders below the root (the resource letters' folders and the work folders).
inline constexpr const char* FOLDERS[] = {"BIN",  "FILE", "GLIB",      "MEDIA",     "RES",
                                          "TEMP", "WORK", "WORK/temp", "WORK/save", "WORK/background"};

// "zr_conf.ini" as shipped.
inline constexpr const char* CONF_INI =
    "[CONFIG]\r\n"
    "INI=QuillBox\r\n"
    "WHITE=1\r\n"
    "PPT_HIDE=1\r\n"
    "COLOR_SAME=1\r\n";

}  // namespace wbassets
