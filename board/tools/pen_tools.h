#pragma once
// The tools that put ink on the current page or take it off: the pen for the mouse and touch contacts,
// the pen of the coloured-pen device, and the eraser with its brush and area modes. They see the board
// through pen_tool_host, so that the tool interface of the function panels only forwards to them.
// UI thread only.

#include <cstdint>
#include <memory>
#include <optional>

#include "board/brush/pen_engine.h"
#include "board/recognise/vq_data.h"
#include "platform/clock.h"

namespace raster {
struct rgn_region;
}

namespace board {

class kest_file;

// Contact event types of the board's contact slot.
enum pen_contact_type : int {
    PEN_CONTACT_DOWN = 1,
    PEN_CONTACT_MOVE = 2,
    PEN_CONTACT_UP = 3,
    PEN_CONTACT_LOST = 4
};
constexpr std::uint32_t PEN_TOUCH_UNDO_SHARE_MS = 4000;
constexpr float AREA_ERASE_OPACITY = 1.0f;

class pen_tool_host {
public:
    virtual ~pen_tool_host() = default;
    virtual bool started() const = 0;  // start-up has finished
    virtual kest_file* document() const = 0;
    // The client point lies on the current page through the view / on a visible panel.
    virtual bool on_page(int x, int y) const = 0;
    virtual bool on_panel(int x, int y) const = 0;
    virtual float pen_width() const = 0;
    // -1: the tool's own colour; 0 and 1: the coloured pens.
    virtual raster::COLORREF pen_color(int pen) const = 0;
    virtual float pen_opacity() const = 0;
    virtual const raster::rgn_region* selection() const { return nullptr; }
    // A client rectangle to repaint (widened by the view when zoomed); null: the whole window.
    virtual void invalidate_client(const raster::RECT* rect) = 0;
    // The touch input: its contact count, the tracker slot of the primary contact (-1 none) and whether
    // the main window takes touch input.
    virtual int touch_contacts() const { return 0; }
    virtual int primary_contact() const { return -1; }
    virtual bool touch_registered() const { return false; }
    virtual int pen_contacts() const { return 2; }
    // Lets touch and coloured-pen input reach the board while a pen tool is active.
    virtual void set_pen_tool_active(bool active) { (void)active; }
    virtual void move_cursor(int x, int y) { (void)x, (void)y; }
    // The area eraser's button state (0: brush erase).
    virtual int rub_mode() const { return 0; }
    // The region, in page pixels, that an eraser outline of client points stands for; null for none.
    virtual raster::rgn_region* outline_region(vq_rdata& outline, int brush_size, float opacity) {
        (void)outline, (void)brush_size, (void)opacity;
        return nullptr;
    }
    virtual pen_resources resources() const { return pen_default_resources(); }
    virtual const platform::Clock& clock() const { return platform::SteadyClock::instance(); }
};

// The brush size of a tool: the kind's largest size times the width factor, made even, in the kind's range.
int pen_tool_brush_size(int brush_kind, float width);

// Shared by the tools: the page point of a client point and the way a changed page rectangle is shown.
class pen_tool_base {
protected:
    explicit pen_tool_base(pen_tool_host& host) : m_host(host) {}
    // Start-up finished, a page, the point on it and (when asked) not on a panel.
    bool may_start(int x, int y) const;
    bool may_continue(int x, int y) const;
    draw_layer* layer() const;
    int page_x(int x, int y) const;
    int page_y(int x, int y) const;
    // Adds the page rectangle to the dirty rectangle (posting NOTIFY_PAGE when asked) and repaints it.
    void show_change(const raster::RECT& page_rect, bool post);
    void record_undo();

    pen_tool_host& m_host;
};

class pentouch_core : public pen_tool_base {
public:
    pentouch_core(pen_tool_host& host, int brush_kind) : pen_tool_base(host), m_brush_kind(brush_kind) {}
    ~pentouch_core();
    pentouch_core(const pentouch_core&) = delete;
    pentouch_core& operator=(const pentouch_core&) = delete;

    int cursor_index() const { return m_host.touch_registered() ? -1 : 4; }
    int activate();
    int on_button_down(int x, int y) { return down(x, y, true); }
    int on_move(int x, int y);
    int on_button_up(int x, int y);
    int on_double_click(int x, int y) { return down(x, y, false); }
    int on_contact(int source, int contact, int type, int x, int y);
    int on_notify(std::uint32_t keys);

    bool ready() const { return m_ready; }
    kest_pen_touch_engine* engine() { return m_engine.get(); }

private:
    int down(int x, int y, bool undo);
    void continue_contact(int contact, int px, int py);
    void end_contact(int contact);
    bool touch_undo_due() const;

    int m_brush_kind;
    bool m_ready = false;
    std::unique_ptr<kest_pen_touch_engine> m_engine;
    std::optional<platform::TickMs> m_touch_undo_tick;
    std::int32_t m_touch_undo_page = -1;  // the page that step was taken on
    bool m_moved = false;
    bool m_stroke_down = false;
    raster::RECT m_stroke_rect{};
    // What each secondary contact's stroke has changed, so that its lift marks the document modified.
    raster::RECT m_contact_rect[PEN_MAX_CONTACTS]{};
};

class pentrel_core : public pen_tool_base {
public:
    pentrel_core(pen_tool_host& host, int brush_kind) : pen_tool_base(host), m_brush_kind(brush_kind) {}
    ~pentrel_core();
    pentrel_core(const pentrel_core&) = delete;
    pentrel_core& operator=(const pentrel_core&) = delete;

    int cursor_index() const { return -1; }
    int activate();
    int on_button_down(int, int) { return 0; }
    int on_move(int, int) { return 0; }
    int on_button_up(int, int) { return 0; }
    int on_contact(int source, int pen, int type, int x, int y);
    int on_notify(std::uint32_t keys);

    bool ready() const { return m_ready; }
    kest_pen_touch_engine* engine() { return m_engine.get(); }

private:
    void continue_pen(int pen, int px, int py);

    int m_brush_kind;
    bool m_ready = false;
    std::unique_ptr<kest_pen_touch_engine> m_engine;
};

class rub_core : public pen_tool_base {
public:
    rub_core(pen_tool_host& host, int brush_kind) : pen_tool_base(host), m_brush_kind(brush_kind) {}

    int cursor_index() const { return 5; }
    int activate();
    int on_button_down(int x, int y) { return down(x, y, true); }
    int on_move(int x, int y);
    int on_button_up(int x, int y);
    int on_double_click(int x, int y) { return down(x, y, false); }
    int on_notify(std::uint32_t keys);
    // The outline collected so far, while an area erase is drawn.
    const vq_rdata* overlay_outline() const;

    bool ready() const { return m_ready; }
    kest_enum_pendata* brush() { return m_brush.get(); }

private:
    int down(int x, int y, bool undo);

    int m_brush_kind;
    bool m_ready = false;
    std::unique_ptr<kest_enum_pendata> m_brush;
    bool m_moved = false;
    bool m_down = false;
    bool m_area = false;  // the mode seen at the down
    raster::RECT m_stroke_rect{};
    std::unique_ptr<vq_rdata> m_outline;
};

}  // namespace board
