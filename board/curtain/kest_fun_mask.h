#pragma once
// The screen curtain: a black rectangle over the board. Its four edge handles uncover the screen from
// that side, a drag inside moves it (also partly off the screen), and any of its four close buttons
// ends the tool. While it runs the board belongs to it (sub-mode 1) and the panels are hidden.

#include <array>
#include <memory>

#include "board/curtain/presentation_tool.h"
#include "wbkit/widgets/app_widgets.h"

namespace board {

class kest_fun_mask : public presentation_tool {
public:
    enum handle : int { TOP = 0, BOTTOM = 1, LEFT = 2, RIGHT = 3 };

    int activate() override;
    int hint_at(int x, int y, app_hint& out) override;
    int on_button_down(tool_window* w, int x, int y, int flags) override;
    int on_move(tool_window* w, int x, int y, int flags) override;
    int on_button_up(tool_window* w, int x, int y, int flags) override;
    void paint_overlay(raster::packed_dib* buffer, const raster::RECT& clip) override;

    const app_rect& curtain() const { return m_curtain; }
    void set_curtain(const app_rect& r);
    const app_common_button_radio& edge(int i) const { return *m_handles[static_cast<std::size_t>(i)]; }
    const app_common_button_simple& close_button(int i) const {
        return *m_close[static_cast<std::size_t>(i)];
    }
    int drag_mode() const { return m_drag; }

private:
    void layout();
    void all_normal();

    int m_drag = 0;  // 0 none, 1 edge handle, 2 move
    int m_handle = -1;
    int m_start_x = 0, m_start_y = 0;
    app_rect m_start_curtain;
    int m_offset_x = 0, m_offset_y = 0;
    app_rect m_curtain;
    std::array<std::unique_ptr<app_common_button_radio>, 4> m_handles;
    std::array<std::unique_ptr<app_common_button_simple>, 4> m_close;
};

std::unique_ptr<kest_enum_class> make_curtain_tool(int parameter);

}  // namespace board
