#include "board/tools/kest_fun_draw.h"

#include "board/tools/shape_regions.h"

#include <algorithm>
#include <cstdlib>

#include "board/board_services.h"
#include "board/document/kest_file.h"
#include "board/recognise/vq_recognise.h"
#include "board/view/kest_file_canvas.h"
#include "raster/draw/draw.h"
#include "wbkit/base/app_state.h"
#include "wbkit/panels/app_win.h"

namespace board {

namespace {

constexpr int DRAW_BRUSH_KIND = 1;

kest_file_canvas* canvas() {
    kest_file* document = board_app().document;
    return document ? dynamic_cast<kest_file_canvas*>(document->view()) : nullptr;
}

// Start-up has finished, the document has a page, the point is on it and not on a visible panel.
bool may_draw_at(int x, int y) {
    board_services& app = board_app();
    const kest_file_canvas* view = canvas();
    if (!app_ui().ready || !app.document || !app.document->pages() || app.document->pages()->count() <= 0 ||
        !view)
        return false;
    if (!view->hit_page(x, y)) return false;
    return !(app.panels && app.panels->hit_panel(x, y));
}

void invalidate(tool_window* w, const raster::RECT& r) {
    if (!w || r.right <= r.left || r.bottom <= r.top) return;
    const platform::wb::Rect rect{r.left, r.top, r.right, r.bottom};
    w->invalidate(&rect);
}

// The page was changed: it is flagged dirty (NOTIFY_PAGE) and the whole window repaints.
void page_changed(tool_window* w) {
    kest_file* document = board_app().document;
    if (document && document->pages()) document->pages()->invalidate_page(document->pages()->current());
    if (w) w->invalidate(nullptr);
}

}  // namespace

// ---- brush of the draw tools

kest_fun_draw_common::kest_fun_draw_common(kest_enum_class& owner)
    : m_owner(owner), m_pens(pen_default_resources().brush_folder), m_paper(pen_default_resources()) {}

int kest_fun_draw_common::build() {
    const int built = m_pens.set(0, DRAW_BRUSH_KIND, size());
    m_paper.set(DRAW_BRUSH_KIND);
    return built;
}

// ---- line, rectangle, ellipse

int kest_fun_draw::activate() {
    m_brush = std::make_unique<kest_fun_draw_common>(*this);
    m_brush->build();
    m_ready = true;
    return 1;
}

int kest_fun_draw::points(std::array<raster::dib_point, 5>& out) const {
    if (m_start_x < 0 && m_current_x < 0) return 0;
    const raster::dib_point s{m_start_x, m_start_y};
    const raster::dib_point c{m_current_x, m_current_y};
    switch (static_cast<draw_shape>(m_shape)) {
        case draw_shape::Line:
            out[0] = s;
            out[1] = c;
            return 2;
        case draw_shape::Rectangle:
            out = {s, raster::dib_point{c.x, s.y}, c, raster::dib_point{s.x, c.y}, s};
            return 5;
        case draw_shape::Ellipse:
            out[0] = s;
            return 1;
    }
    return 0;
}

raster::RECT kest_fun_draw::band_rect() const {
    std::array<raster::dib_point, 5> p{};
    const int n = points(p);
    if (n == 0) return {};
    raster::RECT box{};
    if (static_cast<draw_shape>(m_shape) == draw_shape::Ellipse) {
        const int rx = std::abs(m_current_x - m_start_x);
        const int ry = std::abs(m_current_y - m_start_y);
        box = {m_start_x - rx, m_start_y - ry, m_start_x + rx, m_start_y + ry};
    } else {
        box = {p[0].x, p[0].y, p[0].x, p[0].y};
        for (int i = 1; i < n; ++i) {
            box.left = std::min(box.left, p[static_cast<std::size_t>(i)].x);
            box.top = std::min(box.top, p[static_cast<std::size_t>(i)].y);
            box.right = std::max(box.right, p[static_cast<std::size_t>(i)].x);
            box.bottom = std::max(box.bottom, p[static_cast<std::size_t>(i)].y);
        }
    }
    return {box.left - 1, box.top - 1, box.right + 2, box.bottom + 2};
}

void kest_fun_draw::invalidate_band(tool_window* w) const {
    invalidate(w, band_rect());
}

int kest_fun_draw::on_button_down(tool_window* w, int x, int y, int flags) {
    (void)w, (void)flags;
    m_down = false;
    if (!may_draw_at(x, y)) return 0;
    m_down = true;
    m_start_x = m_current_x = x;
    m_start_y = m_current_y = y;
    return 0;
}

int kest_fun_draw::on_move(tool_window* w, int x, int y, int flags) {
    (void)flags;
    if (!m_ready || !m_down) return 0;
    invalidate_band(w);
    m_current_x = x;
    m_current_y = y;
    invalidate_band(w);
    return 1;
}

void kest_fun_draw::paint_overlay(raster::packed_dib* buffer, const raster::RECT& clip) {
    (void)clip;
    if (!m_down || !buffer) return;
    std::array<raster::dib_point, 5> p{};
    const int n = points(p);
    switch (static_cast<draw_shape>(m_shape)) {
        case draw_shape::Line:
            if (n == 2)
                raster::dib_draw_line(buffer, p[0].x, p[0].y, p[1].x, p[1].y, 0, 1.0f, true,
                                      raster::Dotted::Yes);
            break;
        case draw_shape::Rectangle:
            for (int i = 0; i < n; ++i) {
                const raster::dib_point& a = p[static_cast<std::size_t>(i)];
                const raster::dib_point& b = p[static_cast<std::size_t>((i + 1) % n)];
                raster::dib_draw_line(buffer, a.x, a.y, b.x, b.y, 0, 1.0f, true, raster::Dotted::Yes);
            }
            break;
        case draw_shape::Ellipse:
            app_draw_ellipse_band(std::abs(m_current_x - m_start_x), std::abs(m_current_y - m_start_y),
                                  m_start_y, m_start_x, buffer);
            break;
    }
}

int kest_fun_draw::on_button_up(tool_window* w, int x, int y, int flags) {
    (void)x, (void)y, (void)flags;
    if (!m_ready || !m_down) return 0;
    m_down = false;
    kest_file* document = board_app().document;
    const kest_file_canvas* view = canvas();
    std::array<raster::dib_point, 5> p{};
    const int n = points(p);
    const bool shaped = static_cast<draw_shape>(m_shape) == draw_shape::Ellipse ? n == 1 : n >= 2;
    if (shaped && document && view) {
        m_brush->build();
        document->record_undo();
        stroke_paint paint;
        paint.context = &m_brush->context();
        paint.size = m_brush->size();
        paint.colour = pen_color(-1);
        paint.opacity = pen_opacity();
        paint.paper = m_brush->paper();
        draw_layer* layer = document->current_drawing_layer();
        if (static_cast<draw_shape>(m_shape) == draw_shape::Ellipse)
            stroke_plot_ellipse(layer, *view, m_start_x, m_start_y, std::abs(m_current_x - m_start_x),
                                std::abs(m_current_y - m_start_y), paint);
        else
            stroke_plot_polyline(layer, *view, std::span<const raster::dib_point>(p.data(), std::size_t(n)),
                                 paint);
    }
    m_start_x = m_start_y = m_current_x = m_current_y = -1;
    page_changed(w);
    return 1;
}

// ---- shape pen

int kest_fun_vq::activate() {
    m_stroke = std::make_unique<vq_data>();
    m_pens = std::make_unique<kest_enum_pendata>(pen_default_resources().brush_folder);
    m_paper = std::make_unique<kest_enum_penpaper>(pen_default_resources());
    m_ready = true;
    build_brush();
    return 1;
}

void kest_fun_vq::build_brush() {
    if (!m_pens) return;
    m_pens->set(0, m_brush_kind, tool_brush_size(*this, m_brush_kind));
    m_paper->set(m_brush_kind);
}

stroke_paint kest_fun_vq::paint() {
    stroke_paint p;
    p.context = &m_pens->context();
    p.size = tool_brush_size(*this, m_brush_kind);
    p.colour = pen_color(-1);
    p.opacity = pen_opacity();
    p.paper = m_paper->texture();
    return p;
}

int kest_fun_vq::on_button_down(tool_window* w, int x, int y, int flags) {
    (void)flags;
    m_down = false;
    m_changed = false;
    if (!m_ready || !may_draw_at(x, y)) return 0;
    kest_file* document = board_app().document;
    const kest_file_canvas* view = canvas();
    build_brush();
    document->record_undo();
    m_stroke->clear();
    m_stroke->add_point(x, y, vq_spacing::Forced);
    m_down = true;
    float px = static_cast<float>(x), py = static_cast<float>(y);
    view->screen_to_page_float(px, py);
    brush_begin_stroke(document->current_drawing_layer(), m_pens->context(), px, py, 1.0, 0);
    if (w) w->invalidate(nullptr);
    return 1;
}

int kest_fun_vq::on_double_click(tool_window* w, int x, int y, int flags) {
    return on_button_down(w, x, y, flags);
}

int kest_fun_vq::on_move(tool_window* w, int x, int y, int flags) {
    (void)flags;
    if (!m_ready || !m_down || !may_draw_at(x, y)) return 0;
    kest_file* document = board_app().document;
    const kest_file_canvas* view = canvas();
    m_stroke->add_point(x, y);
    float px = static_cast<float>(x), py = static_cast<float>(y);
    view->screen_to_page_float(px, py);
    const stroke_paint p = paint();
    raster::RECT changed{};
    brush_continue_stroke(document->current_drawing_layer(), m_pens->context(), p.clip, px, py, p.opacity,
                          1.0, p.colour, p.paper, 0, &changed);
    if (changed.right > changed.left && changed.bottom > changed.top) {
        document->pages()->invalidate_rect(&changed, false);
        document->page_rect_to_client(changed);
        invalidate(w, view_repaint_rect(view, changed));
    }
    m_changed = true;
    return 1;
}

int kest_fun_vq::on_button_up(tool_window* w, int x, int y, int flags) {
    (void)flags;
    if (!m_ready || !m_down) return 0;
    m_down = false;
    kest_file* document = board_app().document;
    m_stroke->add_point(x, y, vq_spacing::Forced);
    brush_end_stroke(m_pens->context());
    if (!document) return 1;
    document->undo();         // the freehand ink goes
    document->record_undo();  // and one step holds the page as it was before the stroke
    page_changed(w);
    recognise_and_draw();
    if (document->pages()) document->pages()->invalidate_page(document->pages()->current());
    return 1;
}

void kest_fun_vq::recognise_and_draw() {
    kest_file* document = board_app().document;
    const kest_file_canvas* view = canvas();
    if (!document || !view) return;
    draw_layer* layer = document->current_drawing_layer();
    const vq_shape shape = vq_recognise(*m_stroke);
    const stroke_paint p = paint();
    switch (shape.kind) {
        case vq_kind::Line:
        case vq_kind::Polyline:
            vq_plot_polyline(shape.line, layer, *view, p);
            break;
        case vq_kind::Rectangle:
            if (shape.rect.usable) vq_plot_rect(shape.rect, layer, *view, p);
            break;
        case vq_kind::Ellipse:
            vq_plot_ellipse(shape.ellipse, layer, *view, p);
            break;
        case vq_kind::Arc:
            vq_plot_arc(shape.arc, layer, *view, p);
            break;
        case vq_kind::None:
            break;
    }
}

int kest_fun_vq::on_notify(tool_window* w, std::uint32_t keys, std::int32_t value) {
    (void)w, (void)value;
    if (!(keys & NOTIFY_BUTTONS)) return 0;
    m_down = false;
    m_changed = false;
    if (m_pens) brush_reset(m_pens->context());
    return 0;
}

void register_shape_tools() {
    set_tool_maker(tool_class::Draw, [](int shape) -> std::unique_ptr<kest_enum_class> {
        return std::make_unique<kest_fun_draw>(shape);
    });
    set_tool_maker(tool_class::ShapePen, [](int kind) -> std::unique_ptr<kest_enum_class> {
        return std::make_unique<kest_fun_vq>(kind);
    });
}

}  // namespace board
