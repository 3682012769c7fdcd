#pragma once
// The full panel's view buttons: pan, zoom in, zoom out and reset. Pan and the two zooms start a view
// operation, which takes the board's input (sub-mode 2) until it ends; the widget acts only while the
// board is a white board.

#include <cstdint>
#include <memory>

#include "toolkit/panelwidgets/panel_widgets.h"

class kest_common_canvas;

class kest_common_canvas_op {
public:
    virtual ~kest_common_canvas_op() = default;
    virtual int attach(kest_common_canvas* widget) {
        m_widget = widget;
        return 1;
    }
    virtual int down(panel_window* w, int x, int y) {
        (void)w, (void)x, (void)y;
        return 0;
    }
    virtual int move(panel_window* w, int x, int y) {
        (void)w, (void)x, (void)y;
        return 0;
    }
    virtual int up(panel_window* w, int x, int y) {
        (void)w, (void)x, (void)y;
        return 0;
    }
    virtual int notify(panel_window* w, std::uint32_t keys, std::int32_t value) {
        (void)w, (void)keys, (void)value;
        return 0;
    }
    virtual void paint(raster::packed_dib* target, const app_rect* clip) { (void)target, (void)clip; }

protected:
    kest_common_canvas* m_widget = nullptr;
};

// The software cursor of a view operation (a name of the tool cursor table); they share the erase.
class kest_common_canvas_cursor_op : public kest_common_canvas_op {
public:
    explicit kest_common_canvas_cursor_op(int cursor) : m_cursor(cursor) {}
    ~kest_common_canvas_cursor_op() override;
    int attach(kest_common_canvas* widget) override;

private:
    int m_cursor;
};

class kest_common_canvas_translate : public kest_common_canvas_cursor_op {
public:
    kest_common_canvas_translate();
    int down(panel_window* w, int x, int y) override;
    int move(panel_window* w, int x, int y) override;
    int up(panel_window* w, int x, int y) override;
    bool grabbing() const { return m_grabbing; }

private:
    bool m_grabbing = false;
    int m_press_x = 0, m_press_y = 0, m_last_x = 0, m_last_y = 0;
    int m_pan_x = 0, m_pan_y = 0;
    int m_page_x = 0, m_page_y = 0;
};

class kest_common_canvas_zoom : public kest_common_canvas_cursor_op {
public:
    explicit kest_common_canvas_zoom(bool in);
    int down(panel_window* w, int x, int y) override;
    int up(panel_window* w, int x, int y) override;
    void paint(raster::packed_dib* target, const app_rect* clip) override;
    bool pressed() const { return m_pressed; }

private:
    bool m_in;
    bool m_pressed = false;
    int m_press_x = 0, m_press_y = 0;
};

class kest_common_canvas_zoomin : public kest_common_canvas_zoom {
public:
    kest_common_canvas_zoomin() : kest_common_canvas_zoom(true) {}
};
class kest_common_canvas_zoomout : public kest_common_canvas_zoom {
public:
    kest_common_canvas_zoomout() : kest_common_canvas_zoom(false) {}
};

class kest_common_canvas : public kest_common_widget {
public:
    enum : int { OP_NONE = -1, OP_PAN = 0, OP_ZOOM_IN = 1, OP_ZOOM_OUT = 2, BUTTON_RESET = 3 };
    ~kest_common_canvas() override;

    int build(app_win_body* owner);
    // 1 when the pan button's state changed.
    int button_states();
    int select_op(int index, panel_window* w);
    int click(panel_window* w, int x, int y);
    int release(panel_window* w);
    int board_down(panel_window* w, int x, int y);
    int board_move(panel_window* w, int x, int y);
    int board_up(panel_window* w, int x, int y);
    int notify(panel_window* w, std::uint32_t keys, std::int32_t value);
    int hint(int x, int y, panel_hint& out) const;
    void paint(raster::packed_dib* target, const app_rect* clip) const;
    void paint_overlay(raster::packed_dib* target, const app_rect* clip) const;

    int op_index() const { return m_op_index; }
    kest_common_canvas_op* op() const { return m_op.get(); }
    const app_common_button_simple& button(int i) const { return m_buttons[i & 3]; }
    bool on_button(int x, int y) const;

private:
    bool acting() const;
    void end_op(panel_window* w) { select_op(OP_NONE, w); }

    app_common_button_simple m_buttons[4];
    int m_op_index = OP_NONE;
    std::unique_ptr<kest_common_canvas_op> m_op;
};

// The view of the open document, or null.
namespace board {
class kest_file_canvas;
}
board::kest_file_canvas* panel_view();
