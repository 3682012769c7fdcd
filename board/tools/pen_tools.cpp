#include "board/tools/pen_tools.h"

#include <algorithm>

#include "board/document/kest_file.h"
#include "raster/region/region.h"

namespace board {
namespace {

constexpr raster::COLORREF ERASE_COLOUR = 0xFFFFFF;
constexpr int COLOURED_PENS = 2;

bool empty(const raster::RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

raster::RECT unite(const raster::RECT& a, const raster::RECT& b) {
    if (empty(a)) return b;
    if (empty(b)) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

}  // namespace

int pen_tool_brush_size(int brush_kind, float width) {
    int lo = 0, hi = 0;
    pen_kind_size_range_by_brush(brush_kind, &lo, &hi);
    if (!(width == width)) width = 0;
    int size = int(std::clamp(double(hi) * double(width), -1e6, 1e6));
    size = size / 2 * 2;
    return std::clamp(size, lo, hi);
}

// ---- Shared -----------------------------------------------------------------------------------

bool pen_tool_base::may_continue(int x, int y) const {
    kest_file* document = m_host.document();
    return m_host.started() && document && document->pages() && document->pages()->count() > 0 &&
           m_host.on_page(x, y);
}

bool pen_tool_base::may_start(int x, int y) const {
    return may_continue(x, y) && !m_host.on_panel(x, y);
}

draw_layer* pen_tool_base::layer() const {
    kest_file* document = m_host.document();
    return document ? document->current_drawing_layer() : nullptr;
}

int pen_tool_base::page_x(int x, int y) const {
    return m_host.document()->client_to_page_x(x, y);
}

int pen_tool_base::page_y(int x, int y) const {
    return m_host.document()->client_to_page_y(x, y);
}

void pen_tool_base::show_change(const raster::RECT& page_rect, bool post) {
    kest_file* document = m_host.document();
    if (!document || !document->pages() || empty(page_rect)) return;
    document->pages()->invalidate_rect(&page_rect, post);
    raster::RECT client = page_rect;
    document->page_rect_to_client(client);
    m_host.invalidate_client(&client);
}

void pen_tool_base::record_undo() {
    if (kest_file* document = m_host.document()) document->record_undo();
}

// ---- Pen for the mouse and touch -------------------------------------------------------------

pentouch_core::~pentouch_core() {
    if (!m_ready) return;
    m_host.set_pen_tool_active(false);
    // A tool change while a second finger is still down ends its stroke here: its ink stays a change.
    kest_file* document = m_host.document();
    for (const raster::RECT& changed : m_contact_rect)
        if (!empty(changed) && m_host.started() && document) document->set_modified(true);
}

int pentouch_core::activate() {
    m_engine = std::make_unique<kest_pen_touch_engine>(m_host.resources(), m_host.clock());
    m_engine->set_contact_count(std::min(m_host.touch_contacts(), PEN_MAX_CONTACTS));
    m_ready = true;
    m_host.set_pen_tool_active(true);
    return 1;
}

bool pentouch_core::touch_undo_due() const {
    if (!m_touch_undo_tick ||
        platform::ticks_between(*m_touch_undo_tick, m_host.clock().now_ms()) > PEN_TOUCH_UNDO_SHARE_MS)
        return true;
    // The touch step is shared only while it is the current page's latest: after an undo, on another
    // page, or once the store has let the step go (a document opened, the window resized), the new ink
    // would belong to no step, and a redo would bring back the layer without it.
    const kest_file* document = m_host.document();
    return !document || !document->pages() || document->pages()->current_page_id() != m_touch_undo_page ||
           document->can_redo() || !document->can_undo();
}

int pentouch_core::down(int x, int y, bool undo) {
    m_stroke_down = false;
    m_moved = false;
    m_stroke_rect = {};
    if (!m_ready || !may_start(x, y)) return 0;
    m_engine->select_pen_kind(m_brush_kind, 0);
    m_engine->set_width(m_host.pen_width());
    m_stroke_down = true;
    m_engine->begin_mouse_stroke(layer(), page_x(x, y), page_y(x, y));
    // The mouse down that a touch also delivers must not add a second step.
    if (undo && touch_undo_due()) record_undo();
    return 1;
}

int pentouch_core::on_move(int x, int y) {
    if (!m_ready || !m_stroke_down || !may_continue(x, y)) return 0;
    raster::RECT out{};
    if (m_engine->continue_mouse_stroke(&out, layer(), page_x(x, y), page_y(x, y), m_host.pen_color(-1),
                                        m_host.pen_opacity(), m_host.selection()) &&
        !empty(out)) {
        show_change(out, false);
        m_stroke_rect = unite(m_stroke_rect, out);
        m_moved = true;
    }
    return 1;
}

int pentouch_core::on_button_up(int x, int y) {
    if (!m_ready || !m_stroke_down) return 0;
    m_stroke_down = false;
    kest_file* document = m_host.document();
    if (!m_moved && document) {
        // A click leaves a dot.
        raster::RECT out{};
        if (m_engine->continue_mouse_stroke(&out, layer(), page_x(x, y) + 1, page_y(x, y) + 1,
                                            m_host.pen_color(-1), m_host.pen_opacity(), m_host.selection()) &&
            !empty(out)) {
            show_change(out, false);
            m_stroke_rect = unite(m_stroke_rect, out);
            m_moved = true;
        }
    }
    if (m_moved && m_host.started() && document && document->pages())
        document->pages()->invalidate_rect(&m_stroke_rect, true);
    m_moved = false;
    m_stroke_rect = {};
    m_engine->end_mouse_stroke();
    return 1;
}

void pentouch_core::continue_contact(int contact, int px, int py) {
    raster::RECT out{};
    if (m_engine->continue_contact_stroke(contact, layer(), px, py, m_host.pen_color(-1),
                                          m_host.pen_opacity(), m_host.selection(), &out) &&
        !empty(out)) {
        show_change(out, false);
        m_contact_rect[contact] = unite(m_contact_rect[contact], out);
    }
}

void pentouch_core::end_contact(int contact) {
    // Ink of a secondary finger has no mouse up to report it: its own lift makes the document modified,
    // so that it is offered for saving even when no other stroke follows.
    raster::RECT& changed = m_contact_rect[contact];
    kest_file* document = m_host.document();
    if (!empty(changed) && m_host.started() && document && document->pages())
        document->pages()->invalidate_rect(&changed, true);
    changed = {};
    m_engine->end_contact_stroke(contact);
}

int pentouch_core::on_contact(int source, int contact, int type, int x, int y) {
    if (!m_ready || source != 0 || contact < 0 || contact >= PEN_MAX_CONTACTS) return 0;
    // A down on a slot whose stroke is still open (the tracker forgot its contact after a silence or an
    // activation) means that finger is gone: its stroke ends as a lift would, so its ink stays a change.
    if (type == PEN_CONTACT_DOWN) end_contact(contact);
    if (contact == m_host.primary_contact()) {
        // The primary contact draws through the mouse path; here it only opens the undo step.
        if (type == PEN_CONTACT_DOWN && may_start(x, y) && touch_undo_due()) {
            record_undo();
            m_touch_undo_tick = m_host.clock().now_ms();
            m_touch_undo_page = m_host.document()->pages()->current_page_id();
        }
        return 1;
    }
    switch (type) {
        case PEN_CONTACT_DOWN:
            if (!may_start(x, y)) return 0;
            m_engine->select_pen_kind(m_brush_kind, 0);
            m_engine->set_width(m_host.pen_width());
            return m_engine->begin_contact_stroke(contact, layer(), page_x(x, y), page_y(x, y));
        case PEN_CONTACT_MOVE:
            if (!may_continue(x, y)) return 0;
            continue_contact(contact, page_x(x, y), page_y(x, y));
            return 1;
        case PEN_CONTACT_UP:
            if (m_host.document() && m_host.document()->pages() && m_host.document()->pages()->count() > 0)
                continue_contact(contact, page_x(x, y) + 1, page_y(x, y) + 1);
            end_contact(contact);
            return 1;
        case PEN_CONTACT_LOST:
            end_contact(contact);
            return 1;
        default:
            return 0;
    }
}

int pentouch_core::on_notify(std::uint32_t keys) {
    if (!(keys & NOTIFY_BUTTONS) || !m_engine) return 0;
    m_stroke_down = false;
    m_moved = false;
    m_stroke_rect = {};
    // Strokes that end here were already drawn: their ink still makes the document modified.
    kest_file* document = m_host.document();
    for (raster::RECT& changed : m_contact_rect) {
        if (!empty(changed) && m_host.started() && document) document->set_modified(true);
        changed = {};
    }
    m_engine->reset_strokes();
    return 0;
}

// ---- Pen of the coloured-pen device -----------------------------------------------------------

pentrel_core::~pentrel_core() {
    if (m_ready) m_host.set_pen_tool_active(false);
}

int pentrel_core::activate() {
    m_engine = std::make_unique<kest_pen_touch_engine>(m_host.resources(), m_host.clock());
    m_engine->set_contact_count(std::min(m_host.pen_contacts(), PEN_MAX_CONTACTS));
    m_ready = true;
    m_host.set_pen_tool_active(true);
    return 1;
}

void pentrel_core::continue_pen(int pen, int px, int py) {
    raster::RECT out{};
    if (m_engine->continue_contact_stroke(pen, layer(), px, py, m_host.pen_color(pen), m_host.pen_opacity(),
                                          m_host.selection(), &out) &&
        !empty(out))
        show_change(out, true);
}

int pentrel_core::on_contact(int source, int pen, int type, int x, int y) {
    if (!m_ready || source != 1 || pen < 0 || pen >= COLOURED_PENS) return 0;
    if (pen == 0) m_host.move_cursor(x, y);
    switch (type) {
        case PEN_CONTACT_DOWN:
            if (!may_start(x, y)) return 0;
            record_undo();
            m_engine->select_pen_kind(m_brush_kind, 0);
            m_engine->set_width(m_host.pen_width());
            m_engine->begin_contact_stroke(pen, layer(), page_x(x, y), page_y(x, y));
            return 1;
        case PEN_CONTACT_MOVE:
            if (!may_continue(x, y)) return 0;
            continue_pen(pen, page_x(x, y), page_y(x, y));
            return 1;
        case PEN_CONTACT_UP:
            if (m_host.document() && m_host.document()->pages() && m_host.document()->pages()->count() > 0)
                continue_pen(pen, page_x(x, y) + 1, page_y(x, y) + 1);
            m_engine->end_contact_stroke(pen);
            return 1;
        default:
            return 0;
    }
}

int pentrel_core::on_notify(std::uint32_t keys) {
    if (!(keys & NOTIFY_BUTTONS) || !m_engine) return 0;
    m_engine->reset_strokes();
    return 0;
}

// ---- Eraser -----------------------------------------------------------------------------------

int rub_core::activate() {
    m_down = false;
    m_outline = std::make_unique<vq_rdata>();
    m_outline->clear();
    m_brush = std::make_unique<kest_enum_pendata>(m_host.resources().brush_folder);
    m_brush->set(1, m_brush_kind, pen_tool_brush_size(m_brush_kind, m_host.pen_width()));
    m_ready = true;
    return 1;
}

int rub_core::down(int x, int y, bool undo) {
    m_moved = false;
    m_stroke_rect = {};
    m_down = false;
    if (!m_ready || !may_start(x, y)) return 0;
    m_down = true;
    m_area = m_host.rub_mode() != 0;
    if (m_area) {
        m_outline->clear();
        m_outline->add_point(x, y, vq_spacing::Forced);
        return 0;
    }
    m_brush->set(1, m_brush_kind, pen_tool_brush_size(m_brush_kind, m_host.pen_width()));
    if (undo) record_undo();
    brush_begin_stroke(layer(), m_brush->context(), page_x(x, y), page_y(x, y), 1.0, 0);
    return 1;
}

int rub_core::on_move(int x, int y) {
    if (!m_ready || !m_down || !may_continue(x, y)) return 0;
    if (m_area) {
        m_outline->add_point(x, y);
        const vq_bounds box = m_outline->bounds();
        const raster::RECT client{box.left, box.top, box.right, box.bottom};
        m_host.invalidate_client(&client);
        return 1;
    }
    raster::RECT out{};
    if (brush_continue_stroke(layer(), m_brush->context(), m_host.selection(), page_x(x, y), page_y(x, y),
                              m_host.pen_opacity(), 1.0, ERASE_COLOUR, nullptr, 0, &out) &&
        !empty(out)) {
        show_change(out, false);
        m_stroke_rect = unite(m_stroke_rect, out);
        m_moved = true;
    }
    return 1;
}

int rub_core::on_button_up(int x, int y) {
    if (!m_ready || !m_down) return 0;
    m_down = false;
    kest_file* document = m_host.document();
    if (m_area) {
        m_outline->add_point(x, y, vq_spacing::Forced);
        const auto points = m_outline->points();
        if (!points.empty()) m_outline->add_point(points.back().x, points.back().y, vq_spacing::Forced);
        record_undo();
        if (!document || !document->pages()) return 1;
        document->pages()->invalidate_page(document->pages()->current());
        raster::rgn_region* region = m_host.outline_region(
            *m_outline, pen_tool_brush_size(m_brush_kind, m_host.pen_width()), m_host.pen_opacity());
        if (region) {
            if (draw_layer* ink = layer()) draw_layer_erase_region(*ink, region, AREA_ERASE_OPACITY);
            raster::rgn_free(region);
        }
        document->pages()->refresh_page_thumbnail(document->pages()->current());
        m_host.invalidate_client(nullptr);
        return 1;
    }
    if (m_moved && m_host.started() && document && document->pages()) {
        document->pages()->invalidate_rect(&m_stroke_rect, true);
        document->pages()->refresh_page_thumbnail(document->pages()->current());
    }
    m_moved = false;
    m_stroke_rect = {};
    brush_end_stroke(m_brush->context());
    return 1;
}

int rub_core::on_notify(std::uint32_t keys) {
    if (!(keys & NOTIFY_BUTTONS)) return 0;
    m_down = false;
    m_moved = false;
    if (m_brush) brush_reset(m_brush->context());
    return 0;
}

const vq_rdata* rub_core::overlay_outline() const {
    return m_down && m_area && m_host.rub_mode() == 1 ? m_outline.get() : nullptr;
}

}  // namespace board
