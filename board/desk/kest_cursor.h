#pragma once
// The software cursor drawn over the board: the current tool's image (kest_cursor_board) or a view
// operation's image (kest_cursor_tool). While one is shown the system cursor is hidden.

#include <cstdint>

#include "raster/dib/packed_dib.h"

namespace raster {
struct qa_sprite;
}

namespace board {

// What the cursors need of the application: invalidation of client rectangles, the page and panel
// tests, and the system cursor, which the host shows or hides only when its state changes so that
// the platform's show count stays balanced.
class cursor_host {
public:
    virtual ~cursor_host() = default;
    virtual void invalidate(const raster::RECT& rect) = 0;
    // The document has a page and the client point lies on it.
    virtual bool point_on_page(int x, int y) const = 0;
    // A visible panel lies under the point, or meets the rectangle.
    virtual bool panel_at(int x, int y) const = 0;
    virtual bool panel_meets(const raster::RECT& rect) const = 0;
    virtual void show_system_cursor(bool shown) = 0;
};

// An image of n frames side by side with its n-frame sprite mask, drawn with its hot spot at the
// pointer.
class cursor_image {
public:
    cursor_image() = default;
    ~cursor_image();
    cursor_image(const cursor_image&) = delete;
    cursor_image& operator=(const cursor_image&) = delete;

    // "Rcursor\<name>.jpg" and its mask "Rcursor\<name>a.bmp", both required; 0 (nothing loaded) when
    // either is missing, unreadable or their sizes do not agree.
    int load(const char* name, int frames, int hot_x, int hot_y);
    void clear();
    // The mask's box of visible pixels (the whole frame without a mask) at the current position;
    // empty when not shown.
    raster::RECT rect() const;
    // Frame n at the current position into the DIB, when shown and meeting the update rectangle.
    void paint(raster::packed_dib* target, const raster::RECT* update, int frame) const;

    bool loaded() const { return m_loaded; }
    bool shown() const { return m_shown; }
    int left() const { return m_left; }
    int top() const { return m_top; }
    int hot_x() const { return m_hot_x; }
    int hot_y() const { return m_hot_y; }
    int frames() const { return m_frames; }

protected:
    // Shows the image with its hot spot at (x, y), or hides it; the old and new rectangles are
    // invalidated and the system cursor follows.
    void place(cursor_host& host, bool show, int x, int y);
    void hide(cursor_host* host);

    bool m_loaded = false;
    raster::packed_dib* m_image = nullptr;  // owned
    raster::qa_sprite* m_mask = nullptr;    // owned
    int m_frames = 0;
    int m_frame_width = 0, m_frame_height = 0;
    int m_hot_x = 0, m_hot_y = 0;
    bool m_shown = false;
    int m_left = 0, m_top = 0;

    friend class kest_cursor;
};

// The current tool's cursor: two frames, the second while the left button is down.
class kest_cursor_board : public cursor_image {
public:
    int load(const char* name, int hot_x, int hot_y) { return cursor_image::load(name, 2, hot_x, hot_y); }
    // Called before panels and tools see a move: shown only when loaded, no panel is dragged, start-up
    // has finished, the point is on the page and not on a visible panel.
    void move(cursor_host& host, int x, int y);
    void invalidate_on_button_down(cursor_host& host) const;
    int frame() const;
    void paint(raster::packed_dib* target, const raster::RECT* update) const {
        cursor_image::paint(target, update, frame());
    }
};

// A view operation's cursor: kind 0 has two frames, kind 1 four (the last two while Ctrl is held).
class kest_cursor_tool : public cursor_image {
public:
    int load(const char* name, int kind, int hot_x, int hot_y);
    // The panel test applies only while the button is up: a dragging view operation keeps its cursor
    // over panels.
    void move(cursor_host& host, int x, int y);
    void key_down(cursor_host& host, bool ctrl_held);
    void key_up(cursor_host& host, bool ctrl_held);
    int frame() const;
    int kind() const { return m_kind; }
    int frame_offset() const { return m_frame_offset; }
    void paint(raster::packed_dib* target, const raster::RECT* update) const {
        cursor_image::paint(target, update, frame());
    }

private:
    int m_kind = 0;
    int m_frame_offset = 0;
};

enum class cursor_kind : std::int8_t { None = -1, Board = 0, Tool = 1 };

class kest_cursor {
public:
    void init();
    // Both cursors not shown at (0, 0), their shown rectangles invalidated (with a window), the system
    // cursor shown. 1 when something was invalidated.
    int hide_all(cursor_host& host, bool with_window);
    // The current kind's cursor is shown and meets no visible panel: it is then drawn into the back
    // buffer, otherwise over the panels.
    bool visible(const cursor_host& host) const;
    void invalidate_current(cursor_host& host) const;
    raster::RECT rect() const;
    void paint(raster::packed_dib* target, const raster::RECT* update) const;

    bool live() const { return m_live; }
    cursor_kind kind() const { return m_kind; }
    void set_kind(cursor_kind kind) { m_kind = kind; }
    kest_cursor_board& board() { return m_board; }
    kest_cursor_tool& tool() { return m_tool; }

private:
    bool m_live = false;
    cursor_kind m_kind = cursor_kind::None;
    kest_cursor_board m_board;
    kest_cursor_tool m_tool;
};

}  // namespace board
