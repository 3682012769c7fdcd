#pragma once
// The shape tools: kest_fun_draw draws a line, rectangle or ellipse with a rubber band while the button
// is held and paints it with the brush on release; kest_fun_vq, the shape pen, paints a freehand stroke
// live and on release replaces it by what the recogniser makes of it, as one undo step.

#include <array>
#include <memory>

#include "board/brush/pen_engine.h"
#include "board/recognise/vq_data.h"
#include "board/tools/kest_enum_class.h"
#include "board/tools/stroke_plot.h"

namespace board {

class kest_file;

enum class draw_shape : int { Line = 0, Rectangle = 1, Ellipse = 2 };

// The brush of the line, rectangle and ellipse tools: brush kind 1.
class kest_fun_draw_common {
public:
    explicit kest_fun_draw_common(kest_enum_class& owner);
    int build();
    brush_context& context() { return m_pens.context(); }
    const raster::packed_dib* paper() const { return m_paper.texture(); }
    int size() const { return draw_common_size(m_owner); }

private:
    kest_enum_class& m_owner;
    kest_enum_pendata m_pens;
    kest_enum_penpaper m_paper;
};

class kest_fun_draw : public kest_enum_class {
public:
    explicit kest_fun_draw(int shape) : m_shape(shape) {}
    int cursor_index() override { return CURSOR_NORMAL; }
    int activate() override;
    int on_button_down(tool_window* w, int x, int y, int flags) override;
    int on_move(tool_window* w, int x, int y, int flags) override;
    int on_button_up(tool_window* w, int x, int y, int flags) override;
    void paint_overlay(raster::packed_dib* buffer, const raster::RECT& clip) override;

    // The shape's points in client pixels (line 2, rectangle 5, ellipse: centre); their count.
    int points(std::array<raster::dib_point, 5>& out) const;
    // The points' box grown by 1 on the left and top and 2 on the right and bottom.
    raster::RECT band_rect() const;
    bool down() const { return m_down; }

private:
    void invalidate_band(tool_window* w) const;

    bool m_ready = false;
    int m_shape = 0;
    std::unique_ptr<kest_fun_draw_common> m_brush;
    bool m_down = false;
    int m_start_x = -1, m_start_y = -1, m_current_x = -1, m_current_y = -1;
};

class kest_fun_vq : public kest_enum_class {
public:
    static constexpr int POINT_SPACING_PX = 5;
    explicit kest_fun_vq(int brush_kind) : m_brush_kind(brush_kind) {}
    int cursor_index() override { return CURSOR_PEN; }
    int activate() override;
    int on_button_down(tool_window* w, int x, int y, int flags) override;
    int on_move(tool_window* w, int x, int y, int flags) override;
    int on_button_up(tool_window* w, int x, int y, int flags) override;
    int on_double_click(tool_window* w, int x, int y, int flags) override;
    int on_notify(tool_window* w, std::uint32_t keys, std::int32_t value) override;

    const vq_data* stroke() const { return m_stroke.get(); }
    bool down() const { return m_down; }

private:
    void build_brush();
    stroke_paint paint();
    void recognise_and_draw();

    bool m_ready = false;
    int m_brush_kind = 0;
    std::unique_ptr<kest_enum_pendata> m_pens;
    std::unique_ptr<kest_enum_penpaper> m_paper;
    std::unique_ptr<vq_data> m_stroke;
    bool m_changed = false;
    bool m_down = false;
};

// Installs the makers of the shape tools into the panels' factory.
void register_shape_tools();

}  // namespace board
