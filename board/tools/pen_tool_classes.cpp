#include "board/tools/pen_tool_classes.h"

#include "board/board_services.h"
#include "board/document/kest_file.h"
#include "board/frame/kest_fun_class.h"
#include "board/recognise/vq_recognise.h"
#include "board/tools/shape_regions.h"
#include "board/view/kest_file_canvas.h"
#include "raster/region/region.h"
#include "wbkit/base/app_state.h"
#include "wbkit/panels/app_win.h"

namespace board {

pen_input_info& pen_input() {
    static pen_input_info info;
    return info;
}

// ---- Host -------------------------------------------------------------------------------------

bool board_pen_host::started() const {
    return app_ui().ready;
}

kest_file* board_pen_host::document() const {
    return board_app().document;
}

bool board_pen_host::on_page(int x, int y) const {
    kest_file* doc = board_app().document;
    const auto* view = doc ? dynamic_cast<const kest_file_canvas*>(doc->view()) : nullptr;
    return view && view->hit_page(x, y);
}

bool board_pen_host::on_panel(int x, int y) const {
    const app_win_manager* panels = board_app().panels;
    return panels && panels->hit_panel(x, y);
}

void board_pen_host::invalidate_client(const raster::RECT* rect) {
    if (!m_window) return;
    if (!rect) {
        m_window->invalidate(nullptr);
        return;
    }
    if (rect->right <= rect->left || rect->bottom <= rect->top) return;
    const kest_file* doc = document();
    const raster::RECT g = view_repaint_rect(doc ? doc->view() : nullptr, *rect);
    const platform::wb::Rect r{g.left, g.top, g.right, g.bottom};
    m_window->invalidate(&r);
}

void board_pen_host::set_pen_tool_active(bool active) {
    if (pen_input().set_pen_tool_active) pen_input().set_pen_tool_active(active);
}

void board_pen_host::move_cursor(int x, int y) {
    if (pen_input().move_cursor) pen_input().move_cursor(x, y);
}

int board_pen_host::rub_mode() const {
    return m_tool.owner ? m_tool.owner->button_look(m_tool.tool_index) : 0;
}

// The eraser's reading of an outline: a usable rectangle, else an ellipse, else the polygon of the
// segmented outline; built on the back buffer and moved onto the page.
raster::rgn_region* board_pen_host::outline_region(vq_rdata& outline, int brush_size, float opacity) {
    if (pen_input().outline_region) return pen_input().outline_region(outline, brush_size, opacity);
    kest_file* doc = board_app().document;
    const auto* view = doc ? dynamic_cast<const kest_file_canvas*>(doc->view()) : nullptr;
    if (!view) return nullptr;
    const vq_shape shape = vq_recognise_eraser(outline);
    raster::rgn_region* region = nullptr;
    switch (shape.kind) {
        case vq_kind::Rectangle:
            if (shape.rect.usable) {
                vq_rrect rect;
                static_cast<vq_rect&>(rect) = shape.rect;
                region = rect.to_region();
            }
            break;
        case vq_kind::Ellipse: {
            vq_rellipse ellipse;
            static_cast<vq_ellipse&>(ellipse) = shape.ellipse;
            region = ellipse.to_region();
            break;
        }
        case vq_kind::Line:
        case vq_kind::Polyline: {
            vq_rline line;
            static_cast<vq_line&>(line) = shape.line;
            region = line.to_region();
            break;
        }
        default:
            break;
    }
    return region ? region_to_page(*view, region) : nullptr;
}

// ---- Tools ------------------------------------------------------------------------------------

int kest_fun_pentouch::activate() {
    return m_core.activate();
}

int kest_fun_pentouch::on_contact(tool_window* w, int source, int contact, int type, int x, int y) {
    m_host.set_window(w);
    return m_core.on_contact(source, contact, type, x, y);
}

int kest_fun_pentouch::on_button_down(tool_window* w, int x, int y, int) {
    m_host.set_window(w);
    return m_core.on_button_down(x, y);
}

int kest_fun_pentouch::on_move(tool_window* w, int x, int y, int) {
    m_host.set_window(w);
    return m_core.on_move(x, y);
}

int kest_fun_pentouch::on_button_up(tool_window* w, int x, int y, int) {
    m_host.set_window(w);
    return m_core.on_button_up(x, y);
}

int kest_fun_pentouch::on_double_click(tool_window* w, int x, int y, int) {
    m_host.set_window(w);
    return m_core.on_double_click(x, y);
}

int kest_fun_pentouch::on_notify(tool_window* w, std::uint32_t keys, std::int32_t) {
    m_host.set_window(w);
    return m_core.on_notify(keys);
}

int kest_fun_pentrel::activate() {
    return m_core.activate();
}

int kest_fun_pentrel::on_contact(tool_window* w, int source, int contact, int type, int x, int y) {
    m_host.set_window(w);
    return m_core.on_contact(source, contact, type, x, y);
}

int kest_fun_pentrel::on_notify(tool_window* w, std::uint32_t keys, std::int32_t) {
    m_host.set_window(w);
    return m_core.on_notify(keys);
}

int kest_fun_rub::activate() {
    return m_core.activate();
}

int kest_fun_rub::on_button_down(tool_window* w, int x, int y, int) {
    m_host.set_window(w);
    return m_core.on_button_down(x, y);
}

int kest_fun_rub::on_move(tool_window* w, int x, int y, int) {
    m_host.set_window(w);
    return m_core.on_move(x, y);
}

int kest_fun_rub::on_button_up(tool_window* w, int x, int y, int) {
    m_host.set_window(w);
    return m_core.on_button_up(x, y);
}

int kest_fun_rub::on_double_click(tool_window* w, int x, int y, int) {
    m_host.set_window(w);
    return m_core.on_double_click(x, y);
}

void kest_fun_rub::paint_overlay(raster::packed_dib* buffer, const raster::RECT&) {
    if (const vq_rdata* outline = m_core.overlay_outline()) outline->draw_overlay(buffer);
}

int kest_fun_rub::on_notify(tool_window* w, std::uint32_t keys, std::int32_t) {
    m_host.set_window(w);
    return m_core.on_notify(keys);
}

void install_pen_tools() {
    set_tool_maker(tool_class::PenTouch, [](int kind) -> std::unique_ptr<kest_enum_class> {
        return std::make_unique<kest_fun_pentouch>(kind);
    });
    set_tool_maker(tool_class::PenColoured, [](int kind) -> std::unique_ptr<kest_enum_class> {
        return std::make_unique<kest_fun_pentrel>(kind);
    });
    set_tool_maker(tool_class::Rub, [](int kind) -> std::unique_ptr<kest_enum_class> {
        return std::make_unique<kest_fun_rub>(kind);
    });
}

}  // namespace board
