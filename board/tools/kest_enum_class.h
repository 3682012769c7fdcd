#pragma once
// The drawing tool interface. A function panel owns at most one tool, makes it through its factory and
// forwards board input to it through the dispatchers below, which all apply the same gate: the tool is
// active, has an owner, start-up has finished and the board is in sub-mode 0 or 1. Timer ticks,
// notifications and the overlay paint come from the panel directly, without the gate.

#include <array>
#include <cstdint>
#include <memory>

#include "board/tools/tool_cursors.h"
#include "platform/whiteboard/wb_platform.h"
#include "raster/dib/packed_dib.h"
#include "wbkit/panels/app_win.h"

namespace board {

class kest_fun_class;

using tool_window = platform::wb::Window;

enum contact_source : int { CONTACT_TOUCH = 0, CONTACT_PEN = 1 };
enum contact_type : int { CONTACT_DOWN = 1, CONTACT_MOVE = 2, CONTACT_UP = 3, CONTACT_LOST = 4 };

enum tool_cursor : int {
    CURSOR_NONE = -1,
    CURSOR_NORMAL = 0,
    CURSOR_TRANS = 1,
    CURSOR_ZOOMIN = 2,
    CURSOR_ZOOMOUT = 3,
    CURSOR_PEN = 4,
    CURSOR_RUB = 5,
    CURSOR_EMPTY = 6
};
// Entries 1 to 3 serve the view operations.
const std::array<tool_cursor_entry, TOOL_CURSOR_COUNT>& tool_cursor_table();

class kest_enum_class {
public:
    kest_enum_class() = default;
    // Deactivates; the tool index becomes -1 and the owner null.
    virtual ~kest_enum_class();
    kest_enum_class(const kest_enum_class&) = delete;
    kest_enum_class& operator=(const kest_enum_class&) = delete;

    // The software cursor's row of the cursor table; -1 keeps the system cursor.
    virtual int cursor_index() { return CURSOR_NONE; }
    virtual int is_ready() { return 1; }
    // Builds what the tool needs; 0 refuses the tool.
    virtual int activate() { return 1; }
    virtual int hint_at(int x, int y, app_hint& out) {
        (void)x, (void)y, (void)out;
        return 0;
    }
    virtual int on_contact(tool_window* w, int source, int contact, int type, int x, int y) {
        (void)w, (void)source, (void)contact, (void)type, (void)x, (void)y;
        return 0;
    }
    virtual int on_button_down(tool_window* w, int x, int y, int flags) {
        (void)w, (void)x, (void)y, (void)flags;
        return 0;
    }
    virtual int on_move(tool_window* w, int x, int y, int flags) {
        (void)w, (void)x, (void)y, (void)flags;
        return 0;
    }
    virtual int on_button_up(tool_window* w, int x, int y, int flags) {
        (void)w, (void)x, (void)y, (void)flags;
        return 0;
    }
    virtual int on_double_click(tool_window* w, int x, int y, int flags) {
        (void)w, (void)x, (void)y, (void)flags;
        return 0;
    }
    virtual int on_key_down(tool_window* w, std::uint32_t key) {
        (void)w, (void)key;
        return 0;
    }
    virtual int on_key_up(tool_window* w, std::uint32_t key) {
        (void)w, (void)key;
        return 0;
    }
    virtual int on_timer(tool_window* w, std::uint32_t id) {
        (void)w, (void)id;
        return 0;
    }
    virtual int on_notify(tool_window* w, std::uint32_t keys, std::int32_t value) {
        (void)w, (void)keys, (void)value;
        return 0;
    }
    virtual void paint_overlay(raster::packed_dib* buffer, const raster::RECT& clip) {
        (void)buffer, (void)clip;
    }
    // After the panels were painted onto the window; no tool draws there.
    virtual void paint_window(raster::packed_dib* buffer, raster::packed_dib* window,
                              const raster::RECT& clip) {
        (void)buffer, (void)window, (void)clip;
    }

    // Shows panels a drag hid, drops the software cursor (the system cursor shows), clears active and
    // both panel flags.
    void deactivate();
    // Loads the cursor of cursor_index() as the board cursor; nothing for -1.
    void apply_cursor();
    // Width factor 0..1, colour and opacity 0..1 from the owner panel for this tool's row; 0.0, 0 and
    // 1.0 without owner (and, for width and opacity, while inactive). Pen -1 is the tool's own colour,
    // 0 and 1 the coloured pens.
    float pen_width() const;
    raster::COLORREF pen_color(int pen) const;
    float pen_opacity() const;
    // Posts NOTIFY_DROP_TOOL when the owner's button row exists.
    void request_drop();

    int dispatch_hint_at(int x, int y, app_hint& out);
    int dispatch_contact(tool_window* w, int source, int contact, int type, int x, int y);
    int dispatch_button_down(tool_window* w, int x, int y);
    int dispatch_move(tool_window* w, int x, int y);
    int dispatch_button_up(tool_window* w, int x, int y);
    int dispatch_double_click(tool_window* w, int x, int y);
    int dispatch_key_down(tool_window* w, std::uint32_t key);
    int dispatch_key_up(tool_window* w, std::uint32_t key);

    bool active = false;
    kest_fun_class* owner = nullptr;
    int tool_index = -1;
    bool hide_panels_while_drawing = false;  // no tool sets it
    bool panels_hidden = false;

protected:
    bool gate_open() const;
};

// Which class the panel's factory makes for a row.
enum class tool_class : std::int8_t { None, PenTouch, PenColoured, Rub, ShapePen, Spotlight, Curtain, Draw };

// The factory table: panel 1 (full) has rows 0 to 9, panel 0 (simple) rows 0 to 3; an index at or beyond
// the panel's tool count, or above 9, makes nothing. Rows 0 to 2 are the coloured-pen tool while the
// coloured-pen device is read.
tool_class tool_class_for(int panel_index, int tool_index, int tool_count, bool pen_reader_running);

// Makes one tool class with the row's parameter (brush kind, shape); installed by the code that builds
// each tool, so that the factory does not depend on every tool.
using tool_maker = std::unique_ptr<kest_enum_class> (*)(int parameter);
void set_tool_maker(tool_class kind, tool_maker maker);
std::unique_ptr<kest_enum_class> make_tool(tool_class kind, int parameter);

}  // namespace board
