#pragma once
// The spotlight: the board blacked out except a round window that can be moved, resized and
// magnified, with a small bar of four buttons (magnification 1, magnify, reduce, close). While it runs
// the board belongs to it (sub-mode 1) and the panels are hidden. The older program's spotlight also
// has a scroll strip on its bar that sets the radius.

#include <array>
#include <memory>

#include "board/curtain/presentation_tool.h"
#include "raster/dib/packed_dib.h"
#include "wbkit/widgets/app_widgets.h"

namespace board {

constexpr int SPOT_MIN_RADIUS = 50;
constexpr int SPOT_RIM_WIDTH = 15;
constexpr raster::COLORREF SPOT_RIM_COLOUR = 0xC0C0C0;
constexpr int SPOT_MAX_MAGNIFICATION = 32;

class kest_fun_spot1 : public presentation_tool {
public:
    enum button : int { ONE = 0, MAGNIFY = 1, REDUCE = 2, CLOSE = 3 };
    enum button_state : int { NORMAL = 0, PRESSED = 1, DISABLED = 2 };
    explicit kest_fun_spot1(bool radius_strip = false) : m_with_strip(radius_strip) {}
    ~kest_fun_spot1() override;

    int activate() override;
    int hint_at(int x, int y, app_hint& out) override;
    int on_button_down(tool_window* w, int x, int y, int flags) override;
    int on_move(tool_window* w, int x, int y, int flags) override;
    int on_button_up(tool_window* w, int x, int y, int flags) override;
    void paint_overlay(raster::packed_dib* buffer, const raster::RECT& clip) override;

    int centre_x() const { return m_cx; }
    int centre_y() const { return m_cy; }
    int radius() const { return m_radius; }
    int magnification() const { return m_magnification; }
    int drag_mode() const { return m_drag; }
    const app_common_button& bar() const { return m_bar; }
    const app_common_button_simple& spot_button(int i) const {
        return m_buttons[static_cast<std::size_t>(i)];
    }
    const raster::packed_dib* lens() const { return m_lens; }
    // The radius strip (unloaded without one): max(screen width, height) / 4 steps, one per pixel.
    const app_common_roll& strip() const { return m_strip; }
    int strip_range() const;
    void set_spot(int cx, int cy, int radius, int magnification);

private:
    void clamp();
    void layout();
    void button_states();
    void drop_lens();
    void build_lens(const raster::packed_dib* buffer);
    app_rect drag_square() const;
    int drag_radius() const;
    int place_strip(int bar_x, int bar_y);
    void radius_from_strip();

    int m_drag = 0;  // 0 none, 1 move, 2 resize
    int m_drag_x = 0, m_drag_y = 0;
    int m_grab_x = 0, m_grab_y = 0;
    int m_cx = 0, m_cy = 0;
    int m_magnification = 1;
    int m_radius = SPOT_MIN_RADIUS;
    raster::packed_dib* m_lens = nullptr;
    raster::packed_dib* m_snapshot = nullptr;
    app_common_button m_bar;
    std::array<app_common_button_simple, 4> m_buttons;
    bool m_with_strip = false;
    app_common_roll m_strip;
};

std::unique_ptr<kest_enum_class> make_spotlight_tool(int parameter);
// Puts the curtain and the spotlight into the panels' tool factory.
void install_presentation_tools();

}  // namespace board
