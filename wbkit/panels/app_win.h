#pragma once
// Floating panels drawn into the one full-screen window: a panel (app_win) pairs a frame
// (app_win_body: place, skin, drag zone, hide button, scroll bars, slide animation) with a content
// object (app_win_class). app_win_manager keeps them in z-order (the last node on top), offers
// pointer events from the top panel down, drives their timers and paints them.

#include <cstdint>
#include <memory>

#include "platform/whiteboard/wb_platform.h"
#include "raster/dib/packed_dib.h"
#include "wbkit/base/app_containers.h"
#include "wbkit/base/app_geometry.h"
#include "wbkit/widgets/app_widgets.h"

class app_win;

enum : std::uint16_t { APP_WIN_CAN_HIDE = 1, APP_WIN_DRAG_BY_ZONE = 2, APP_WIN_RISES = 4 };
enum : std::int16_t {
    APP_WIN_NONE = 0,
    APP_WIN_SHOWN = 1,
    APP_WIN_HIDDEN = 2,
    APP_WIN_SHOWING = 3,
    APP_WIN_HIDING = 4
};
constexpr std::uint32_t APP_TIMER_FRAME = 1;  // 30 ms
constexpr std::uint32_t APP_TIMER_SLIDE = 2;  // 50 ms
constexpr std::size_t APP_HINT_CHARS = 512;

// What a hint request gives back: where the bubble goes and the key of its text.
struct app_hint {
    int x = 0;
    int y = 0;
    char text[APP_HINT_CHARS] = {};
    int frame_id = 0;
    int style = 0;  // 0 normal, 1..9 dimmed; 10 and more: the text is given itself, not a key
};

class app_win_body {
public:
    app_win_body();
    virtual ~app_win_body();
    app_win_body(const app_win_body&) = delete;
    app_win_body& operator=(const app_win_body&) = delete;

    // Slot 1: the frame's own skin (base: nothing to load).
    virtual int load_skin() { return 1; }
    // Slot 2: after the panel was placed.
    virtual void layout() {}
    // Slot 3.
    virtual void state_changed() {}
    // Slots 4 and 5: a non-zero result adds the rectangle to the panel's while sliding, and to what a
    // slide step repaints.
    virtual int extra_rect_moving(app_rect& rect) {
        (void)rect;
        return 0;
    }
    virtual int extra_rect_step(app_rect& rect) {
        (void)rect;
        return 0;
    }

    // Picture, mask and zone by resource name; the size comes from the picture. 0 when one is missing.
    int load_skin(const char* picture, const char* mask, const char* zone);
    // The same from images in memory (taken over).
    int adopt_skin(raster::packed_dib* picture, raster::packed_dib* mask8, raster::packed_dib* zone8);
    int replace_skin(const char* picture, const char* mask, const char* zone);
    // The six-frame hide button at (x, y) inside the panel; only with APP_WIN_CAN_HIDE.
    int make_hide_button(const char* name, int x, int y);
    app_common_button_ward* hide_button() { return m_hide_button.get(); }
    void set_hide_button(std::unique_ptr<app_common_button_ward> button);
    app_common_roll* scroll_bar(int index) {
        return index >= 0 && index < 2 ? m_rolls[index].get() : nullptr;
    }
    void set_scroll_bar(int index, std::unique_ptr<app_common_roll> roll);

    app_rect rect();
    void invalidate();

    // Placement (the manager's attach gives the window).
    void attach(platform::wb::Window* window);
    void show_now();
    void hide_now();
    void start_showing();
    void start_hiding();
    // Moves to (x, y), clamped; the rectangles before and after go into `repaint`. 0 when unchanged.
    int move_to(int x, int y, app_rect* repaint);
    int slide_step();

    // Input, in window coordinates; a taken event gives 1 and the rectangle to repaint.
    int down(int x, int y, app_rect* repaint);
    int move(int x, int y, app_rect* repaint);
    int up(int x, int y, app_rect* repaint);
    int hint(int x, int y, app_hint& out);
    int hit(int x, int y);

    void paint_skin(const app_rect& update, raster::packed_dib* target);
    void paint_controls(const app_rect& update, raster::packed_dib* target);
    void paint_hide_button(const app_rect& update, raster::packed_dib* target);

    // Set-up fields.
    std::int16_t id = -1;
    std::uint16_t flags = 0;
    std::int16_t state = APP_WIN_NONE;
    app_anchor anchors[4];  // shown x, shown y, hidden x, hidden y
    app_win* owner = nullptr;

    bool skin_loaded() const { return m_skin_loaded; }
    platform::wb::Window* window() const { return m_window; }
    int x() const { return m_x; }
    int y() const { return m_y; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    app_point rest() const { return {m_rest_x, m_rest_y}; }
    bool dragging() const { return m_dragging; }
    const app_common_canvas* skin() const { return m_skin.get(); }
    int slide_points() const { return m_path_count; }

protected:
    // Keeps the panel almost off the window at most; the page list keeps it inside.
    virtual app_point clamp_position(int x, int y);
    app_size client_size() const;
    void set_state(std::int16_t new_state);
    void drop_path() { m_path_count = m_path_index = 0; }
    void start_path(int x1, int y1);

    bool m_skin_loaded = false;
    platform::wb::Window* m_window = nullptr;
    std::unique_ptr<app_common_canvas> m_skin;
    raster::packed_dib* m_zone = nullptr;
    std::unique_ptr<app_common_button_ward> m_hide_button;
    std::unique_ptr<app_common_roll> m_rolls[2];
    int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    int m_rest_x = 0, m_rest_y = 0;
    app_point m_path[APP_SLIDE_MAX_POINTS];
    int m_path_count = 0;
    int m_path_index = 0;
    bool m_dragging = false;
    int m_press_x = -1, m_press_y = -1;
    bool m_hide_pressed = false;
};

// Something a content object holds and passes events on to. No panel of the system has any.
class app_win_child {
public:
    virtual ~app_win_child() = default;
    virtual void refresh() {}
    virtual int down(platform::wb::Window*, int, int) { return 0; }
    virtual int move(platform::wb::Window*, int, int) { return 0; }
    virtual int up(platform::wb::Window*, int, int) { return 0; }
    virtual int timer(platform::wb::Window*) { return 0; }
    virtual app_rect rect() { return {}; }
    virtual void paint(raster::packed_dib*, raster::packed_dib*, const app_rect&, const app_rect*) {}
};

class app_win_class {
public:
    app_win_class() = default;
    virtual ~app_win_class();
    app_win_class(const app_win_class&) = delete;
    app_win_class& operator=(const app_win_class&) = delete;

    virtual int has_children() { return 0; }
    virtual int is_active() { return 0; }
    virtual int on_shown(platform::wb::Window*) { return 0; }
    virtual int on_hidden(platform::wb::Window*) { return 0; }
    virtual int unnamed(int, int, int, int, int, int) { return 0; }
    virtual int hit(int, int, app_win*) { return 0; }
    virtual int attach(app_win*, app_win_body*) { return 1; }
    virtual int hint(int, int, app_hint&, app_win*) { return 0; }
    virtual int down(platform::wb::Window*, int, int, app_win*) { return 0; }
    virtual int move(platform::wb::Window*, int, int, app_win*) { return 0; }
    virtual int up(platform::wb::Window*, int, int, app_win*) { return 0; }
    virtual int dblclk(platform::wb::Window*, int, int, app_win*) { return 0; }
    virtual int timer(platform::wb::Window*, std::uint32_t, app_win*) { return 0; }
    virtual int extra_rect(app_rect&, app_win*) { return 0; }
    virtual void paint(raster::packed_dib*, const app_rect&, raster::packed_dib*, app_win*) {}

    // Installs the content in the panel (destroying its previous content) and attaches it; 0 when
    // attach refuses, leaving it unattached (and owned by the panel).
    static int attach_to(app_win* panel, std::unique_ptr<app_win_class> content);
    void refresh();

    bool attached() const { return m_attached; }
    app_win* owner() const { return m_owner; }
    app_queue& children() { return m_children; }  // items are app_win_child*, owned by the content

    // Dispatch as the panels use it: only attached and active contents, children after the content.
    int dispatch_down(platform::wb::Window* w, int x, int y);
    int dispatch_move(platform::wb::Window* w, int x, int y);
    int dispatch_up(platform::wb::Window* w, int x, int y);
    int dispatch_dblclk(platform::wb::Window* w, int x, int y);
    int dispatch_timer(platform::wb::Window* w, std::uint32_t id);
    int dispatch_hint(int x, int y, app_hint& out);
    int dispatch_hit(int x, int y);
    void dispatch_paint(raster::packed_dib* buffer, const app_rect& update, raster::packed_dib* window);

private:
    bool usable() { return m_attached && is_active(); }
    void clear_children();

    bool m_attached = false;
    app_win* m_owner = nullptr;
    app_queue m_children{sizeof(app_win_child*)};
};

class app_win {
public:
    explicit app_win(std::unique_ptr<app_win_body> frame);
    ~app_win();
    app_win(const app_win&) = delete;
    app_win& operator=(const app_win&) = delete;

    app_win_body* frame() const { return m_frame.get(); }
    app_win_class* content() const { return m_content.get(); }
    void set_content(std::unique_ptr<app_win_class> content);
    bool visible = true;

    // 0 not taken, 1 taken by the content, 2 taken by the frame.
    int down(platform::wb::Window* w, int x, int y);
    int move(platform::wb::Window* w, int x, int y);
    int up(platform::wb::Window* w, int x, int y);
    int dblclk(platform::wb::Window* w, int x, int y);
    int timer(platform::wb::Window* w, std::uint32_t id);
    int hint(int x, int y, app_hint& out);
    // Frame or content under the point.
    int under(int x, int y);
    // Makes the panel invisible when it lies under the point, visible again when it does not.
    int hover(int x, int y);
    void paint_window(raster::packed_dib* buffer, raster::packed_dib* window, const app_rect& update,
                      bool skins_in_buffer);
    void paint_buffer(const app_rect& update, raster::packed_dib* buffer);

private:
    std::unique_ptr<app_win_body> m_frame;
    std::unique_ptr<app_win_class> m_content;
};

struct app_win_node {
    std::unique_ptr<app_win> panel;
    bool enabled = true;
    app_win_node* next = nullptr;
};

class app_win_manager {
public:
    app_win_manager() = default;
    ~app_win_manager();
    app_win_manager(const app_win_manager&) = delete;
    app_win_manager& operator=(const app_win_manager&) = delete;

    app_win_node* add(std::unique_ptr<app_win> panel);
    app_win_node* find(int id, int* index = nullptr) const;
    app_win_node* node_at(int index) const;
    int raise(int id);
    void attach_window(platform::wb::Window* window);
    int hit_panel(int x, int y) const;
    int intersects(const app_rect& rect) const;
    int hide_panels_at(int x, int y);
    void set_panels_visible(bool visible);
    int skins_in_buffer() const;
    int hint(int x, int y, app_hint& out);
    int down(platform::wb::Window* w, int x, int y);
    int move(platform::wb::Window* w, int x, int y);
    int up(platform::wb::Window* w, int x, int y);
    int dblclk(platform::wb::Window* w, int x, int y);
    int timer(platform::wb::Window* w, std::uint32_t id);
    void paint_buffer(const app_rect& update, raster::packed_dib* buffer);
    void paint_window(raster::packed_dib* buffer, raster::packed_dib* window, const app_rect& update);
    int count() const;

private:
    // Bottom first; `walk_down` visits the top first.
    template <typename F>
    void walk_down(F f) const;

    app_win_node* m_first = nullptr;
};
