#pragma once
// The skinned widgets panels and dialogs are made of: buttons drawn from a horizontal strip of frames,
// a scroll bar, a background and a small placeable image. Each keeps its place relative to its owner
// panel frame; its rectangle on the window is that place moved by the frame's position.

#include <memory>

#include "platform/gfx/gfx.h"
#include "platform/whiteboard/wb_platform.h"
#include "raster/dib/packed_dib.h"
#include "wbkit/base/app_geometry.h"
#include "wbkit/base/app_text.h"
#include "wbkit/widgets/app_skin.h"

class app_win_body;

// The owner's offset: its position when the frame exists, has its skin and its panel is visible;
// otherwise (0, 0).
app_point app_owner_offset(const app_win_body* owner);

enum class app_skin_kind : std::int32_t { bitmap = 0, masked = 1 };

class app_common_button {
public:
    explicit app_common_button(app_win_body* owner = nullptr) : m_owner(owner) {}
    virtual ~app_common_button();
    app_common_button(const app_common_button&) = delete;
    app_common_button& operator=(const app_common_button&) = delete;

    void clear();
    // A device bitmap of n frames side by side at (x, y); 0 when it cannot be loaded or n < 1.
    int load_hbitmap_strip(int frames, const char* name, int language, int x, int y);
    int load_hbitmap3(const char* name, int language, int x, int y) {
        return load_hbitmap_strip(3, name, language, x, y);
    }
    int load_sys() { return load_hbitmap_strip(3, "Rfun\\sys\\sys.jpg", 0, 0, 0); }
    // A picture of n frames with its n-frame mask; 0 when either is missing (nothing stays loaded).
    int load_masked(int frames, int language, const char* picture, const char* mask, int x, int y);
    // The same from images already in memory (taken over, freed on failure too).
    int adopt_masked(int frames, raster::packed_dib* picture, raster::packed_dib* alpha8, int x, int y);

    // x := x - frame width / 2, y := 160 - frame height / 2 (dialog buttons on the line y = 160).
    void centre_at(int x);
    app_rect get_rect() const;  // empty when not loaded
    // Inside the rectangle and, with a mask, mask alpha on frame 0 above 20.
    int hit(int x, int y) const;
    // Frame n into the DIB over the part inside the update rectangle (null: all).
    void paint_frame(const app_rect* update, raster::packed_dib* target, int n) const;
    // The window surface is the composed frame image here, so this draws into it the same way.
    void paint_frame_dc(const app_rect* update, raster::packed_dib* window_image, int n) const {
        paint_frame(update, window_image, n);
    }
    void paint(const app_rect* update, raster::packed_dib* target) const {
        paint_frame(update, target, m_frame);
    }

    bool loaded() const { return m_loaded; }
    int frame() const { return m_frame; }
    int frame_count() const { return m_frame_count; }
    int state() const { return m_state; }
    int x() const { return m_x; }
    int y() const { return m_y; }
    int frame_width() const { return m_frame_width; }
    int frame_height() const { return m_frame_height; }
    app_skin_kind kind() const { return m_kind; }
    raster::packed_dib* picture() const { return m_picture; }
    void set_frame(int frame) { m_frame = frame; }
    void set_state(int state) { m_state = state; }
    void set_position(int x, int y) {
        m_x = x;
        m_y = y;
    }
    void set_owner(app_win_body* owner) { m_owner = owner; }
    app_win_body* owner() const { return m_owner; }

protected:
    bool m_loaded = false;
    app_win_body* m_owner = nullptr;
    app_skin_kind m_kind = app_skin_kind::bitmap;
    raster::packed_dib* m_picture = nullptr;
    app_mask* m_mask = nullptr;
    std::unique_ptr<platform::gfx::Bitmap> m_bitmap;
    int m_frame = 0;
    int m_frame_count = 0;
    int m_x = 0;
    int m_y = 0;
    int m_frame_width = 0;
    int m_frame_height = 0;
    int m_state = 0;
    bool m_owns = false;
};

// Press: state 1, frame min(1, count - 1); the owner resets it.
class app_common_button_simple : public app_common_button {
public:
    using app_common_button::app_common_button;
    int press(int x, int y);
};

// A 6-frame strip with two looks (frames 0..2 and 3..5) chosen by the owner frame.
class app_common_button_ward : public app_common_button {
public:
    using app_common_button::app_common_button;
    int load(const char* name, int language, int x, int y) {
        return load_hbitmap_strip(6, name, language, x, y);
    }
    void set_look(int look);
    int look() const { return m_look; }
    int press(int x, int y);
    int release();

private:
    int m_look = 0;
};

// Dialog caption buttons: states 0 idle, 1 hover-in, 2 hovered, 3 hover-out, 4 pressed.
class app_common_button_move : public app_common_button {
public:
    using app_common_button::app_common_button;
    int load_caption_strip() { return load_masked(4, 0, "Rdlg\\msg\\but.jpg", "Rdlg\\msg\\buta.bmp", 0, 0); }
    int press(int x, int y);
    // `blocked`: the mouse button is down or a panel frame holds a press (and the mini bar is not shown).
    int hover(int x, int y, bool blocked);
    // One timer step of the hover fade in (state 1) or out (state 3); 1 when the button changed.
    int step();
    // The application's `blocked` now.
    static bool hover_blocked();
    // Draws the caption into every frame of the button's own picture (masked strips only).
    void draw_captions(const platform::wb::FontSpec* font, const char* text);
};

// Off: state 0, frame 0; on: state 1, frame 1; a click toggles.
class app_common_button_radio : public app_common_button {
public:
    using app_common_button::app_common_button;
    int load(const char* name, int language, int y) { return load_hbitmap_strip(2, name, language, 73, y); }
    void set_off();
    void set_on();
    int toggle(int x, int y);
};

class app_common_button_radio2 : public app_common_button_radio {
public:
    using app_common_button_radio::app_common_button_radio;
};

class app_common_button_flag : public app_common_button {
public:
    using app_common_button::app_common_button;
};

// The tool button: a strip of variant count x frames per variant, and an optional colour swatch.
class g_common_button_enum : public app_common_button {
public:
    using app_common_button::app_common_button;
    static constexpr app_rect SWATCH_RECT{3, 3, 9, 9};
    bool swatch = false;
    int variant = 0;
    int variant_count = 1;
    // Frame = variant x (frame count / variant count) + step within the variant.
    int variant_frame(int step) const;
};

class app_common_roll {
public:
    explicit app_common_roll(app_win_body* owner = nullptr) : m_owner(owner) {}
    ~app_common_roll() { clear(); }
    app_common_roll(const app_common_roll&) = delete;
    app_common_roll& operator=(const app_common_roll&) = delete;

    void clear();
    // Vertical when start x equals end x; else horizontal. 0 when the thumb cannot be loaded.
    int load(int end_x, const char* picture, const char* mask, int start_x, int start_y, int end_y, int page);
    int adopt(raster::packed_dib* thumb, raster::packed_dib* alpha8, int end_x, int start_x, int start_y,
              int end_y, int page);

    bool scrollable() const;
    void set_position(int p);
    int drag_to(int dx, int dy);
    int visible_count() const;
    app_rect content_view(int width, int height) const;
    app_rect thumb_rect() const;
    app_rect track_rect() const;
    int down(int x, int y);
    int move(int x, int y);
    int up();
    void paint(const app_rect* update, raster::packed_dib* target) const;

    void set_item_count(int count) { m_item_count = count; }
    int item_count() const { return m_item_count; }
    int page_size() const { return m_page_size; }
    int position() const { return m_position; }
    int offset() const { return m_offset; }
    int track_length() const { return m_track_length; }
    bool horizontal() const { return m_horizontal; }
    bool dragging() const { return m_dragging; }
    bool loaded() const { return m_loaded; }

private:
    int finish_load(int end_x, int start_x, int start_y, int end_y, int page);

    bool m_loaded = false;
    app_win_body* m_owner = nullptr;
    raster::packed_dib* m_thumb = nullptr;
    app_mask* m_thumb_mask = nullptr;
    int m_track_x = 0, m_track_y = 0;
    int m_thumb_width = 0, m_thumb_height = 0;
    int m_track_length = 0;
    int m_offset = 0;
    bool m_dragging = false;
    int m_grab_x = 0, m_grab_y = 0;
    bool m_horizontal = false;
    int m_position = 0;
    int m_item_count = 0;
    int m_page_size = 0;
    bool m_enabled = false;
};

enum class app_canvas_kind : std::int32_t { none = 0, colour = 1, picture = 2 };

class app_common_canvas {
public:
    explicit app_common_canvas(app_win_body* owner = nullptr) : m_owner(owner) {}
    ~app_common_canvas() { clear(); }
    app_common_canvas(const app_common_canvas&) = delete;
    app_common_canvas& operator=(const app_common_canvas&) = delete;

    void clear();
    int load_skin(const char* picture, const char* mask);
    int adopt_skin(raster::packed_dib* picture, raster::packed_dib* alpha8);
    // Keeps size and rectangle; 0 (nothing changed) when a part is missing.
    int replace_skin(const char* picture, const char* mask);
    void set_colour(app_colorref colour, const app_rect& rect);
    app_rect rect() const;
    int hit(int x, int y) const;
    void paint(const app_rect* update, raster::packed_dib* target) const;
    void paint_dc(const app_rect* update, raster::packed_dib* window_image) const {
        paint(update, window_image);
    }

    bool loaded() const { return m_loaded; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    app_canvas_kind kind() const { return m_kind; }
    const app_mask* mask() const { return m_mask; }
    raster::packed_dib* picture() const { return m_picture; }
    void set_owner(app_win_body* owner) { m_owner = owner; }

private:
    bool m_loaded = false;
    app_win_body* m_owner = nullptr;
    app_canvas_kind m_kind = app_canvas_kind::none;
    app_colorref m_colour = 0xFFFFFF;
    bool m_has_mask = false;
    raster::packed_dib* m_picture = nullptr;
    app_mask* m_mask = nullptr;
    std::unique_ptr<platform::gfx::Bitmap> m_bitmap;
    int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    app_rect m_rect;
};

class app_common_moveobj {
public:
    explicit app_common_moveobj(app_win_body* owner = nullptr) : m_owner(owner) {}
    ~app_common_moveobj() { clear(); }
    app_common_moveobj(const app_common_moveobj&) = delete;
    app_common_moveobj& operator=(const app_common_moveobj&) = delete;

    void clear();
    int load();  // "Rwin\layer\eye.jpg" with "Rwin\layer\eyea.bmp"
    // The caller's picture and mask of `frames` frames side by side; 0 when either is missing or the
    // frame count is below 1.
    int load(const char* picture, const char* mask, int language, int frames);
    int adopt(raster::packed_dib* picture, raster::packed_dib* alpha8);
    app_rect rect_at(int x, int y) const;
    void paint_at(int x, int y, raster::packed_dib* target, const app_rect* update) const;
    bool loaded() const { return m_loaded; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int frames() const { return m_frames; }

private:
    bool m_loaded = false;
    app_win_body* m_owner = nullptr;
    raster::packed_dib* m_picture = nullptr;
    app_mask* m_mask = nullptr;
    int m_width = 0, m_height = 0;
    int m_frames = 1;
};
