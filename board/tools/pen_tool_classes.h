#pragma once
// The pen tools and the eraser as tools of the function panels: each forwards the panel's board input
// to its core (pen_tools.h) with the board's shared objects as the host.

#include <functional>
#include <memory>

#include "board/tools/kest_enum_class.h"
#include "board/tools/pen_tools.h"

namespace board {

// What the touch and coloured-pen input tells the pen tools; the shell fills it in when it starts that
// input. Without it, four contacts, no primary contact and two pens.
struct pen_input_info {
    int touch_contacts = PEN_MAX_CONTACTS;
    int primary_contact = -1;
    bool touch_registered = false;
    int pen_contacts = 2;
    std::function<void(bool)> set_pen_tool_active;
    std::function<void(int x, int y)> move_cursor;
    // The eraser outline's region in page pixels; unset: the eraser's reading of the outline.
    std::function<raster::rgn_region*(vq_rdata& outline, int brush_size, float opacity)> outline_region;
};
pen_input_info& pen_input();

// The board seen from one tool: document, view, panels and the tool's own pen settings.
class board_pen_host : public pen_tool_host {
public:
    explicit board_pen_host(kest_enum_class& tool) : m_tool(tool) {}
    void set_window(tool_window* window) { m_window = window; }

    bool started() const override;
    kest_file* document() const override;
    bool on_page(int x, int y) const override;
    bool on_panel(int x, int y) const override;
    float pen_width() const override { return m_tool.pen_width(); }
    raster::COLORREF pen_color(int pen) const override { return m_tool.pen_color(pen); }
    float pen_opacity() const override { return m_tool.pen_opacity(); }
    void invalidate_client(const raster::RECT* rect) override;
    int touch_contacts() const override { return pen_input().touch_contacts; }
    int primary_contact() const override { return pen_input().primary_contact; }
    bool touch_registered() const override { return pen_input().touch_registered; }
    int pen_contacts() const override { return pen_input().pen_contacts; }
    void set_pen_tool_active(bool active) override;
    void move_cursor(int x, int y) override;
    int rub_mode() const override;
    raster::rgn_region* outline_region(vq_rdata& outline, int brush_size, float opacity) override;

private:
    kest_enum_class& m_tool;
    tool_window* m_window = nullptr;
};

class kest_fun_pentouch : public kest_enum_class {
public:
    explicit kest_fun_pentouch(int brush_kind) : m_host(*this), m_core(m_host, brush_kind) {}
    int cursor_index() override { return m_core.cursor_index(); }
    int is_ready() override { return m_core.ready() ? 1 : 0; }
    int activate() override;
    int on_contact(tool_window* w, int source, int contact, int type, int x, int y) override;
    int on_button_down(tool_window* w, int x, int y, int flags) override;
    int on_move(tool_window* w, int x, int y, int flags) override;
    int on_button_up(tool_window* w, int x, int y, int flags) override;
    int on_double_click(tool_window* w, int x, int y, int flags) override;
    int on_notify(tool_window* w, std::uint32_t keys, std::int32_t value) override;
    pentouch_core& core() { return m_core; }

private:
    board_pen_host m_host;
    pentouch_core m_core;
};

class kest_fun_pentrel : public kest_enum_class {
public:
    explicit kest_fun_pentrel(int brush_kind) : m_host(*this), m_core(m_host, brush_kind) {}
    int cursor_index() override { return m_core.cursor_index(); }
    int is_ready() override { return m_core.ready() ? 1 : 0; }
    int activate() override;
    int on_contact(tool_window* w, int source, int contact, int type, int x, int y) override;
    int on_notify(tool_window* w, std::uint32_t keys, std::int32_t value) override;
    pentrel_core& core() { return m_core; }

private:
    board_pen_host m_host;
    pentrel_core m_core;
};

class kest_fun_rub : public kest_enum_class {
public:
    explicit kest_fun_rub(int brush_kind) : m_host(*this), m_core(m_host, brush_kind) {}
    int cursor_index() override { return m_core.cursor_index(); }
    int is_ready() override { return m_core.ready() ? 1 : 0; }
    int activate() override;
    int on_button_down(tool_window* w, int x, int y, int flags) override;
    int on_move(tool_window* w, int x, int y, int flags) override;
    int on_button_up(tool_window* w, int x, int y, int flags) override;
    int on_double_click(tool_window* w, int x, int y, int flags) override;
    int on_notify(tool_window* w, std::uint32_t keys, std::int32_t value) override;
    // The outline of an area erase while it is drawn.
    void paint_overlay(raster::packed_dib* buffer, const raster::RECT& clip) override;
    rub_core& core() { return m_core; }

private:
    board_pen_host m_host;
    rub_core m_core;
};

// Installs the three tools in the panels' factory table.
void install_pen_tools();

}  // namespace board
