/*
 * Runs a stack of skinned panels over a window: their input, sliding, dragging and painting. An
 * app_win pairs a frame (app_win_body: skin, position, slide state) with a content (app_win_class
 * and its children), and app_win_manager keeps the panels in a linked list whose last node is the
 * topmost. Pointer input walks from the top down, painting from the bottom up. A slide starts by
 * filling m_path, and the slide timer then advances it until show_now or hide_now settles the
 * state. A frame needs its anchors and state set before attach, which places it by them.
 */
#include "wbkit/panels/app_win.h"

#include <algorithm>
#include <vector>

#include "wbkit/base/app_state.h"
#include "wbkit/base/app_text.h"
#include "wbkit/widgets/app_skin.h"

using raster::packed_dib;

namespace {

// Without an overlap the result has its edges crossed, so callers have to test empty() before
// using it.
app_rect intersect(const app_rect& a, const app_rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

bool meets(const app_rect& a, const app_rect& b) {
    return !intersect(a, b).empty();
}

void invalidate_rect(platform::wb::Window* window, const app_rect& r) {
    if (!window || r.empty()) return;
    const platform::wb::Rect w{r.left, r.top, r.right, r.bottom};
    window->invalidate(&w);
}

}  // namespace

// Gives the shift that a panel's widgets add to their own coordinates. It is zero without an
// owner, before a skin is loaded, and while the panel is invisible; hover depends on that last
// case.
app_point app_owner_offset(const app_win_body* owner) {
    // A slid-out panel is still drawn (at its hidden place), so its widgets follow it there too.
    if (!owner || !owner->skin_loaded() || (owner->owner && !owner->owner->visible)) return {0, 0};
    return {owner->x(), owner->y()};
}

// ---- app_win_body

app_win_body::app_win_body() = default;

app_win_body::~app_win_body() {
    raster::dib_free(m_zone);
}

// Skin and zone are built completely before a member changes, so a failure at any step leaves the
// previous look in use.
int app_win_body::load_skin(const char* picture, const char* mask, const char* zone) {
    auto skin = std::make_unique<app_common_canvas>(this);
    if (!skin->load_skin(picture, mask)) return 0;
    packed_dib* zone_image = app_load_image(zone, 0);
    if (!zone_image) return 0;
    // The zone is read as an 8-bit mask: any channel of the grey picture will do.
    packed_dib* zone8 =
        raster::dib_create(raster::dib_width(zone_image), raster::dib_height(zone_image), false, 0);
    if (!zone8) {
        raster::dib_free(zone_image);
        return 0;
    }
    for (int y = 0; y < raster::dib_height(zone_image); ++y)
        for (int x = 0; x < raster::dib_width(zone_image); ++x)
            *raster::dib_pixel_ptr(zone8, x, y) =
                std::uint8_t(raster::dib_get_pixel(zone_image, x, y) & 0xFF);
    raster::dib_free(zone_image);
    raster::dib_free(m_zone);
    m_zone = zone8;
    m_skin = std::move(skin);
    m_width = m_skin->width();
    m_height = m_skin->height();
    m_skin_loaded = true;
    return 1;
}

// zone8 belongs to this object from the call on: it is either kept as m_zone or freed on failure.
// It must have one byte per pixel, because down reads it as a byte mask.
int app_win_body::adopt_skin(packed_dib* picture, packed_dib* mask8, packed_dib* zone8) {
    auto skin = std::make_unique<app_common_canvas>(this);
    if (!zone8 || raster::dib_bytes_per_pixel(zone8) != 1 || !skin->adopt_skin(picture, mask8)) {
        raster::dib_free(zone8);
        return 0;
    }
    raster::dib_free(m_zone);
    m_zone = zone8;
    m_skin = std::move(skin);
    m_width = m_skin->width();
    m_height = m_skin->height();
    m_skin_loaded = true;
    return 1;
}

// Once the picture and mask are exchanged the result is 1, even when the new zone cannot be
// loaded. It needs a skin loaded earlier.
int app_win_body::replace_skin(const char* picture, const char* mask, const char* zone) {
    if (!m_skin_loaded || !m_skin->replace_skin(picture, mask)) return 0;
    packed_dib* zone_image = app_load_image(zone, 0);
    if (!zone_image) return 1;  // the old zone stays
    packed_dib* zone8 =
        raster::dib_create(raster::dib_width(zone_image), raster::dib_height(zone_image), false, 0);
    if (zone8) {
        for (int y = 0; y < raster::dib_height(zone_image); ++y)
            for (int x = 0; x < raster::dib_width(zone_image); ++x)
                *raster::dib_pixel_ptr(zone8, x, y) =
                    std::uint8_t(raster::dib_get_pixel(zone_image, x, y) & 0xFF);
        raster::dib_free(m_zone);
        m_zone = zone8;
    }
    raster::dib_free(zone_image);
    return 1;
}

int app_win_body::make_hide_button(const char* name, int x, int y) {
    // The flag has to be set before this call, or no button is made.
    if (!(flags & APP_WIN_CAN_HIDE)) return 0;
    auto button = std::make_unique<app_common_button_ward>(this);
    if (!button->load(name, 0, x, y)) return 0;
    set_hide_button(std::move(button));
    return 1;
}

void app_win_body::set_hide_button(std::unique_ptr<app_common_button_ward> button) {
    m_hide_button = std::move(button);
    if (m_hide_button) {
        m_hide_button->set_owner(this);
        // Look 1 belongs to a hidden or hiding panel, look 0 to the others. Setting it here lets a
        // button that arrives late match the current state.
        m_hide_button->set_look(state == APP_WIN_HIDDEN || state == APP_WIN_HIDING ? 1 : 0);
    }
}

void app_win_body::set_scroll_bar(int index, std::unique_ptr<app_common_roll> roll) {
    // With an index other than 0 or 1 the roll is not stored and is destroyed on return.
    if (index >= 0 && index < 2) m_rolls[index] = std::move(roll);
}

// The area the panel may draw in, which can be larger than its skin: the content can add a part,
// and so can a running slide. Painting is clipped to it and invalidation covers it, so whatever is
// drawn outside the skin has to be reported through these extras.
app_rect app_win_body::rect() {
    app_rect r{m_x, m_y, m_x + m_width, m_y + m_height};
    if (owner && owner->content()) {
        app_rect extra;
        if (owner->content()->extra_rect(extra, owner)) app_union_into(extra, r);
    }
    if (state == APP_WIN_SHOWING || state == APP_WIN_HIDING) {
        app_rect extra;
        if (extra_rect_moving(extra)) app_union_into(extra, r);
    }
    return r;
}

void app_win_body::invalidate() {
    invalidate_rect(m_window, rect());
}

app_size app_win_body::client_size() const {
    // Before a window is attached, anchors and limits are worked out against the screen.
    if (!m_window) return app_screen_size();
    const platform::wb::Rect c = m_window->client_rect();
    return {c.right - c.left, c.bottom - c.top};
}

// The way to change state, since a plain assignment would leave the content and the button's look
// behind. The content hears on_hidden when hiding starts and again when it ends, so its handler
// must bear two calls; on_shown comes when the panel has arrived, not when it starts to move.
void app_win_body::set_state(std::int16_t new_state) {
    state = new_state;
    if (owner && owner->content()) {
        if (new_state == APP_WIN_SHOWN) owner->content()->on_shown(m_window);
        if (new_state == APP_WIN_HIDDEN || new_state == APP_WIN_HIDING) owner->content()->on_hidden(m_window);
    }
    if (m_hide_button)
        m_hide_button->set_look(new_state == APP_WIN_HIDDEN || new_state == APP_WIN_HIDING ? 1 : 0);
}

// Places the panel by its anchors for the window's current size. A slide in progress is not
// resumed: showing ends as shown and hiding as hidden. A null window is merely stored.
void app_win_body::attach(platform::wb::Window* window) {
    m_window = window;
    if (!window) return;
    const app_size client = client_size();
    m_rest_x = app_anchor_x(anchors[0], &client);
    m_rest_y = app_anchor_y(anchors[1], &client);
    drop_path();
    if (state == APP_WIN_SHOWN || state == APP_WIN_SHOWING)
        show_now();
    else if (state == APP_WIN_HIDDEN || state == APP_WIN_HIDING)
        hide_now();
    // Layout comes last, when position and state are final.
    layout();
}

void app_win_body::show_now() {
    drop_path();
    set_state(APP_WIN_SHOWN);
    // No repaint area is collected here, so the caller has to invalidate, as slide_step does.
    move_to(m_rest_x, m_rest_y, nullptr);
    state_changed();
}

void app_win_body::hide_now() {
    if (!(flags & APP_WIN_CAN_HIDE)) return;
    drop_path();
    set_state(APP_WIN_HIDDEN);
    const app_size client = client_size();
    // The hidden place is worked out afresh, so a slide ends correctly even if the window changed
    // its size on the way.
    move_to(app_anchor_x(anchors[2], &client), app_anchor_y(anchors[3], &client), nullptr);
    state_changed();
}

// slide_step raises the index before using it, so the point at index 0 is not moved to.
void app_win_body::start_path(int x1, int y1) {
    m_path_count = app_slide_path(m_path, m_x, m_y, x1, y1);
    m_path_index = 0;
}

// A call during hiding turns the panel round: the new path starts at its present position and
// leads back to the saved rest position.
void app_win_body::start_showing() {
    if (state == APP_WIN_SHOWING || state == APP_WIN_NONE) return;
    set_state(APP_WIN_SHOWING);
    start_path(m_rest_x, m_rest_y);
    state_changed();
}

void app_win_body::start_hiding() {
    if (!(flags & APP_WIN_CAN_HIDE) || state == APP_WIN_HIDING || state == APP_WIN_NONE) return;
    set_state(APP_WIN_HIDING);
    // The panel comes back where it was, not to its anchor.
    m_rest_x = m_x;
    m_rest_y = m_y;
    const app_size client = client_size();
    start_path(app_anchor_x(anchors[2], &client), app_anchor_y(anchors[3], &client));
    state_changed();
}

// Lets a panel leave the window completely but no further: with a width of 200 in a client area of
// 800, x runs from -200 to 800. The inner max keeps the upper limit from falling below the lower
// one, which std::clamp requires.
app_point app_win_body::clamp_position(int x, int y) {
    const app_size client = client_size();
    return {std::clamp(x, -m_width, std::max(client.width, -m_width)),
            std::clamp(y, -m_height, std::max(client.height, -m_height))};
}

// Returns 0 when the limited position equals the present one, so pushing against the limit causes
// no repaint.
int app_win_body::move_to(int x, int y, app_rect* repaint) {
    const app_point p = clamp_position(x, y);
    if (p.x == m_x && p.y == m_y) return 0;
    // Taken before the coordinates change, because the area being left has to be repainted as well
    // as the new one.
    const app_rect before = rect();
    m_x = p.x;
    m_y = p.y;
    if (repaint) {
        app_union_into(before, *repaint);
        app_union_into(rect(), *repaint);
    }
    return 1;
}

// One tick of a slide. With three points in the path, two ticks move to points 1 and 2, and the
// third calls show_now or hide_now, which sets the exact end position and the resting state. Other
// states return 0.
int app_win_body::slide_step() {
    if (state != APP_WIN_SHOWING && state != APP_WIN_HIDING) return 0;
    app_rect repaint = rect();
    app_rect extra;
    if (extra_rect_step(extra)) app_union_into(extra, repaint);
    ++m_path_index;
    if (m_path_index < m_path_count) {
        move_to(m_path[m_path_index].x, m_path[m_path_index].y, &repaint);
    } else if (state == APP_WIN_SHOWING) {
        show_now();
    } else {
        hide_now();
    }
    // The closing calls above collect no repaint area, so the final rectangle is added here.
    app_union_into(rect(), repaint);
    invalidate_rect(m_window, repaint);
    return 1;
}

// Offers a press to the hide button, then the scroll bars, then the drag zone, and stops at the
// first taker. The button also answers while the panel is hidden, as it is the means to bring it
// back; the rest needs a shown panel. During a slide nothing is taken.
int app_win_body::down(int x, int y, app_rect* repaint) {
    if (!m_skin_loaded) return 0;
    if (state != APP_WIN_SHOWN && state != APP_WIN_HIDDEN) return 0;
    if (m_hide_button && m_hide_button->press(x, y)) {
        m_hide_pressed = true;
        // Marks the pointer as held by a panel until up clears it.
        app_ui().panel_capture = true;
        if (repaint) app_union_into(m_hide_button->get_rect(), *repaint);
        return 1;
    }
    if (state != APP_WIN_SHOWN) return 0;
    for (auto& roll : m_rolls) {
        if (roll && roll->down(x, y)) {
            if (owner && owner->content()) owner->content()->refresh();
            app_ui().panel_capture = true;
            if (repaint) app_union_into(rect(), *repaint);
            return 1;
        }
    }
    // The plain rectangle is used instead of rect(), since the extras lie outside the picture that
    // the zone mask is indexed by.
    const app_rect r{m_x, m_y, m_x + m_width, m_y + m_height};
    if ((flags & APP_WIN_DRAG_BY_ZONE) && app_ui().ready && app_ui().board_sub_mode == 0 &&
        app_point_in_rect(r, x, y) && m_zone) {
        const std::uint8_t* z = raster::dib_pixel_ptr(m_zone, x - m_x, y - m_y);
        if (z && *z > APP_MASK_THRESHOLD) {
            m_dragging = true;
            // Remembers where the panel was grabbed. For a panel at 100,50 pressed at 130,60 this
            // is 30,10, so a move to 150,70 puts the panel at 120,60 and the same spot stays under
            // the pointer.
            m_press_x = x - m_x;
            m_press_y = y - m_y;
            app_ui().panel_capture = true;
            if (repaint) app_union_into(rect(), *repaint);
            return 1;
        }
    }
    return 0;
}

int app_win_body::move(int x, int y, app_rect* repaint) {
    if (!m_skin_loaded || state != APP_WIN_SHOWN) return 0;
    // While dragging, the scroll bars get no moves, and the result is 0 if the position did not
    // change.
    if (m_dragging) return move_to(x - m_press_x, y - m_press_y, repaint);
    int taken = 0;
    for (auto& roll : m_rolls) {
        if (roll && roll->move(x, y)) {
            if (owner && owner->content()) owner->content()->refresh();
            if (repaint) app_union_into(rect(), *repaint);
            taken = 1;
        }
    }
    return taken;
}

// Ends whatever down began. The position is ignored, so the hide command runs even when the
// pointer has left the button before the release.
int app_win_body::up(int x, int y, app_rect* repaint) {
    (void)x;
    (void)y;
    if (!m_skin_loaded) return 0;
    // Cleared before looking at what was held, so a release that this panel does not take drops
    // the capture too.
    app_ui().panel_capture = false;
    if (m_dragging) {
        m_dragging = false;
        m_press_x = m_press_y = -1;
        return 1;
    }
    if (m_hide_pressed && m_hide_button) {
        m_hide_pressed = false;
        m_hide_button->release();
        // A press arms the button; its release runs the command.
        if (state == APP_WIN_SHOWN)
            start_hiding();
        else if (state == APP_WIN_HIDDEN)
            start_showing();
        if (repaint) app_union_into(rect(), *repaint);
        return 1;
    }
    // Both scroll bars get the release, even after one has taken it.
    int taken = 0;
    for (auto& roll : m_rolls) {
        if (roll && roll->up()) {
            if (repaint) app_union_into(rect(), *repaint);
            taken = 1;
        }
    }
    return taken;
}

// Only the hide button has a hint of its own, and its text depends on whether a press would hide
// or show the panel.
int app_win_body::hint(int x, int y, app_hint& out) {
    if (!m_hide_button || (state != APP_WIN_SHOWN && state != APP_WIN_HIDDEN) || !m_hide_button->hit(x, y))
        return 0;
    const app_point at = app_hint_anchor(m_hide_button->get_rect());
    out.x = at.x;
    out.y = at.y;
    app_copy_bounded(out.text, sizeof out.text,
                     state == APP_WIN_SHOWN ? "win_button_hide" : "win_button_show");
    out.frame_id = id;
    return 1;
}

int app_win_body::hit(int x, int y) {
    // A sliding panel counts as not hit, so the pointer reaches what lies below it.
    if (!m_skin_loaded || (state != APP_WIN_SHOWN && state != APP_WIN_HIDDEN)) return 0;
    return m_skin->hit(x, y);
}

void app_win_body::paint_skin(const app_rect& update, packed_dib* target) {
    if (m_skin_loaded) m_skin->paint(&update, target);
}

void app_win_body::paint_controls(const app_rect& update, packed_dib* target) {
    for (auto& roll : m_rolls)
        if (roll) roll->paint(&update, target);
}

void app_win_body::paint_hide_button(const app_rect& update, packed_dib* target) {
    if (m_hide_button) m_hide_button->paint(&update, target);
}

// ---- app_win_class

app_win_class::~app_win_class() {
    clear_children();
}

void app_win_class::clear_children() {
    // item_at returns the address of the stored pointer, hence the double indirection. The
    // children are owned here and must be deleted before the list forgets them.
    for (int i = 0; i < m_children.count(); ++i) delete *static_cast<app_win_child**>(m_children.item_at(i));
    m_children.clear();
}

// Hands the content to the panel and then starts it. Owner and attached mark are set before attach
// runs, so it can already use them. If attach fails, the content stays owned by the panel but is
// marked as not attached, and dispatch_paint skips it; the earlier content is gone in either case.
int app_win_class::attach_to(app_win* panel, std::unique_ptr<app_win_class> content) {
    if (!panel || !content) return 0;
    // The raw pointer is taken before the move below empties content; the panel then keeps the
    // object alive.
    app_win_class* c = content.get();
    c->clear_children();
    c->m_owner = panel;
    c->m_attached = true;
    panel->set_content(std::move(content));
    if (!c->attach(panel, panel->frame())) {
        c->m_attached = false;
        return 0;
    }
    return 1;
}

// The children refresh first, so the repaint requested afterwards shows their new values.
void app_win_class::refresh() {
    for (int i = 0; i < m_children.count(); ++i)
        (*static_cast<app_win_child**>(m_children.item_at(i)))->refresh();
    if (m_owner && m_owner->frame()) m_owner->frame()->invalidate();
}

// Expects a local variable named taken. The loop does not stop at the first child that takes the
// call, so each of them sees presses, moves and releases.
#define APP_FOR_CHILDREN(call)                                                           \
    if (has_children()) {                                                                \
        for (int i = 0; i < m_children.count(); ++i) {                                   \
            app_win_child* child = *static_cast<app_win_child**>(m_children.item_at(i)); \
            if (child->call) taken = 1;                                                  \
        }                                                                                \
    }

int app_win_class::dispatch_down(platform::wb::Window* w, int x, int y) {
    if (!usable()) return 0;
    int taken = down(w, x, y, m_owner) ? 1 : 0;
    APP_FOR_CHILDREN(down(w, x, y));
    return taken;
}

int app_win_class::dispatch_move(platform::wb::Window* w, int x, int y) {
    if (!usable()) return 0;
    int taken = move(w, x, y, m_owner) ? 1 : 0;
    APP_FOR_CHILDREN(move(w, x, y));
    return taken;
}

int app_win_class::dispatch_up(platform::wb::Window* w, int x, int y) {
    if (!usable()) return 0;
    int taken = up(w, x, y, m_owner) ? 1 : 0;
    APP_FOR_CHILDREN(up(w, x, y));
    return taken;
}

// Double clicks go to the content's own handler and are not passed on to the children; the same
// holds for hints and hit tests.
int app_win_class::dispatch_dblclk(platform::wb::Window* w, int x, int y) {
    return usable() && dblclk(w, x, y, m_owner) ? 1 : 0;
}

int app_win_class::dispatch_timer(platform::wb::Window* w, std::uint32_t id) {
    if (!usable()) return 0;
    int taken = timer(w, id, m_owner) ? 1 : 0;
    // Children have no timer id to look at, so they are called for the frame timer alone.
    if (id == APP_TIMER_FRAME) APP_FOR_CHILDREN(timer(w));
    return taken;
}

#undef APP_FOR_CHILDREN

int app_win_class::dispatch_hint(int x, int y, app_hint& out) {
    return usable() && hint(x, y, out, m_owner) ? 1 : 0;
}

int app_win_class::dispatch_hit(int x, int y) {
    return usable() && hit(x, y, m_owner) ? 1 : 0;
}

void app_win_class::dispatch_paint(packed_dib* buffer, const app_rect& update, packed_dib* window) {
    // Being inactive keeps a content out of the input only: a shown panel always draws what it holds
    // (the page panel during a view operation would otherwise be an empty frame).
    if (!m_attached) return;
    // The content draws first and its children over it, in list order. Mind the arguments: the
    // content takes buffer before window, a child takes window before buffer.
    paint(buffer, update, window, m_owner);
    if (!has_children()) return;
    for (int i = 0; i < m_children.count(); ++i) {
        app_win_child* child = *static_cast<app_win_child**>(m_children.item_at(i));
        const app_rect r = child->rect();
        if (!intersect(r, update).empty()) child->paint(window, buffer, r, &update);
    }
}

// ---- app_win

app_win::app_win(std::unique_ptr<app_win_body> frame) : m_frame(std::move(frame)) {
    // The frame keeps a plain pointer back to this object, which gives it access to the content
    // and the visible flag.
    if (m_frame) m_frame->owner = this;
}

app_win::~app_win() {
    // The content goes first, so that its destructor still finds a living frame through its owner.
    m_content.reset();
    m_frame.reset();
}

void app_win::set_content(std::unique_ptr<app_win_class> content) {
    if (m_content.get() != content.get()) m_content = std::move(content);
}

// Returns 1 when the content took the press and 2 when the frame did; the manager raises a panel
// for 2 alone. A shown content is asked first, so its widgets win over the drag zone beneath them.
int app_win::down(platform::wb::Window* w, int x, int y) {
    if (!visible || !m_frame) return 0;
    if (m_frame->state == APP_WIN_SHOWN && m_content && m_content->dispatch_down(w, x, y)) return 1;
    app_rect repaint;
    if (m_frame->down(x, y, &repaint)) {
        m_frame->invalidate();
        return 2;
    }
    return 0;
}

// Frame and content both receive the move, unlike a press or release, which stops at the first
// taker.
int app_win::move(platform::wb::Window* w, int x, int y) {
    if (!visible || !m_frame) return 0;
    app_rect repaint;
    int taken = 0;
    if (m_frame->move(x, y, &repaint)) {
        invalidate_rect(w ? w : m_frame->window(), repaint);
        taken = 1;
    }
    if (m_frame->state == APP_WIN_SHOWN && m_content && m_content->dispatch_move(w, x, y)) taken = 1;
    return taken;
}

int app_win::up(platform::wb::Window* w, int x, int y) {
    if (!visible || !m_frame) return 0;
    app_rect repaint;
    // The frame comes first here, so a release that ends a drag or a button press does not reach
    // the content.
    if (m_frame->up(x, y, &repaint)) {
        invalidate_rect(w ? w : m_frame->window(), repaint);
        return 1;
    }
    return m_frame->state == APP_WIN_SHOWN && m_content && m_content->dispatch_up(w, x, y) ? 1 : 0;
}

int app_win::dblclk(platform::wb::Window* w, int x, int y) {
    if (!visible || !m_frame || m_frame->state != APP_WIN_SHOWN || !m_content) return 0;
    return m_content->dispatch_dblclk(w, x, y);
}

int app_win::timer(platform::wb::Window* w, std::uint32_t id) {
    if (!visible || !m_frame) return 0;
    // Frame ticks reach the content while the panel rests, shown or hidden, and pause while it
    // slides.
    if (id == APP_TIMER_FRAME && (m_frame->state == APP_WIN_SHOWN || m_frame->state == APP_WIN_HIDDEN))
        return m_content ? m_content->dispatch_timer(w, id) : 0;
    if (id == APP_TIMER_SLIDE) return m_frame->slide_step();
    return 0;
}

int app_win::hint(int x, int y, app_hint& out) {
    if (!visible || !m_frame) return 0;
    if (m_frame->hint(x, y, out)) return 1;
    if (m_frame->state == APP_WIN_SHOWN && m_content && m_content->dispatch_hint(x, y, out)) {
        // The content fills in text and place; the frame's id is added here so that the hint can
        // be traced to its panel.
        out.frame_id = m_frame->id;
        return 1;
    }
    return 0;
}

// Does not look at visible, because hover needs the answer for a panel that is invisible at the
// moment.
int app_win::under(int x, int y) {
    if (!m_frame) return 0;
    return m_frame->hit(x, y) || (m_content && m_content->dispatch_hit(x, y));
}

// Hides the panel while the pointer is over it and brings it back when the pointer leaves. Returns
// 1 on a change.
int app_win::hover(int x, int y) {
    // The test looks where the panel stands: its widgets lose their offset while it is invisible, which
    // would bring it back at once under a pointer that is still over it.
    const bool was_visible = visible;
    visible = true;
    const bool now_visible = !under(x, y);
    visible = was_visible;
    if (now_visible == visible) return 0;
    // The rectangle is the same either way, but a hidden panel's widgets lose their offset.
    visible = now_visible;
    if (m_frame) m_frame->invalidate();
    return 1;
}

// Draws from back to front: skin, scroll bars, content, hide button. The skin is left out when
// paint_buffer has already put it into the buffer.
void app_win::paint_window(packed_dib* buffer, packed_dib* window, const app_rect& update,
                           bool skins_in_buffer) {
    if (!visible || !m_frame) return;
    const app_rect r = intersect(m_frame->rect(), update);
    if (r.empty()) return;
    if (!skins_in_buffer) m_frame->paint_skin(r, window);
    m_frame->paint_controls(r, window);
    if (m_content) m_content->dispatch_paint(buffer, r, window);
    m_frame->paint_hide_button(r, window);
}

void app_win::paint_buffer(const app_rect& update, packed_dib* buffer) {
    if (!visible || !m_frame) return;
    const app_rect r = intersect(m_frame->rect(), update);
    if (!r.empty()) m_frame->paint_skin(r, buffer);
}

// ---- app_win_manager

app_win_manager::~app_win_manager() {
    while (m_first) {
        app_win_node* next = m_first->next;
        delete m_first;
        m_first = next;
    }
}

// Visits the panels from the topmost down until f returns false. The list is linked upwards, so
// the nodes are collected first and walked in reverse; f must not delete nodes, as the collected
// pointers would dangle.
template <typename F>
void app_win_manager::walk_down(F f) const {
    std::vector<app_win_node*> nodes;
    for (app_win_node* n = m_first; n; n = n->next) nodes.push_back(n);
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if (!f(*it)) break;
}

// A new panel goes to the end of the list, which is the top. The manager owns the returned node.
app_win_node* app_win_manager::add(std::unique_ptr<app_win> panel) {
    if (!panel) return nullptr;
    auto* node = new app_win_node{std::move(panel), true, nullptr};
    app_win_node** tail = &m_first;
    while (*tail) tail = &(*tail)->next;
    *tail = node;
    return node;
}

// index counts from the bottom panel and is written only when the id is found.
app_win_node* app_win_manager::find(int id, int* index) const {
    int i = 0;
    for (app_win_node* n = m_first; n; n = n->next, ++i) {
        if (n->panel->frame() && n->panel->frame()->id == id) {
            if (index) *index = i;
            return n;
        }
    }
    return nullptr;
}

app_win_node* app_win_manager::node_at(int index) const {
    if (index < 0) return nullptr;
    app_win_node* n = m_first;
    for (int i = 0; n && i < index; ++i) n = n->next;
    return n;
}

int app_win_manager::count() const {
    int n = 0;
    for (app_win_node* p = m_first; p; p = p->next) ++n;
    return n;
}

// Moves the panel to the end of the list: A, B, C becomes B, C, A for A. Returns 0 when nothing
// changed, be it an unknown id, a panel without APP_WIN_RISES or one already on top.
int app_win_manager::raise(int id) {
    app_win_node* node = find(id);
    if (!node || !(node->panel->frame()->flags & APP_WIN_RISES) || !node->next) return 0;
    app_win_node** link = &m_first;
    while (*link != node) link = &(*link)->next;
    *link = node->next;
    // Without this the appended node would still point at its old successor and close the list
    // into a ring.
    node->next = nullptr;
    app_win_node** tail = &m_first;
    while (*tail) tail = &(*tail)->next;
    *tail = node;
    return 1;
}

void app_win_manager::attach_window(platform::wb::Window* window) {
    for (app_win_node* n = m_first; n; n = n->next)
        if (n->panel->frame()) n->panel->frame()->attach(window);
}

int app_win_manager::hit_panel(int x, int y) const {
    int hit = 0;
    walk_down([&](app_win_node* n) {
        if (n->enabled && n->panel->visible && n->panel->under(x, y)) hit = 1;
        return !hit;
    });
    return hit;
}

// Compares whole rectangles, extras included, and does not consult the skin's mask as hit_panel
// does.
int app_win_manager::intersects(const app_rect& rect) const {
    for (app_win_node* n = m_first; n; n = n->next)
        if (n->enabled && n->panel->visible && n->panel->frame() && meets(n->panel->frame()->rect(), rect))
            return 1;
    return 0;
}

int app_win_manager::hide_panels_at(int x, int y) {
    int changed = 0;
    walk_down([&](app_win_node* n) {
        // hover stands on the right of |= so that it runs for each panel, even after one has
        // changed; others may have to reappear in the same call.
        changed |= n->panel->hover(x, y);
        return true;
    });
    return changed;
}

void app_win_manager::set_panels_visible(bool visible) {
    for (app_win_node* n = m_first; n; n = n->next) {
        if (n->panel->visible != visible) {
            n->panel->visible = visible;
            if (n->panel->frame()) n->panel->frame()->invalidate();
        }
    }
}

// Tells whether skins may be drawn into the buffer ahead of the contents. That needs a resting,
// shown state and no overlap between panels: with an overlap, the upper skin would lie below the
// lower panel's widgets instead of covering them. Disabled and invisible panels count in this test
// too.
int app_win_manager::skins_in_buffer() const {
    if (!m_first) return 0;
    std::vector<app_rect> rects;
    for (app_win_node* n = m_first; n; n = n->next) {
        if (!n->panel->frame() || n->panel->frame()->state != APP_WIN_SHOWN) return 0;
        rects.push_back(n->panel->frame()->rect());
    }
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j)
            if (meets(rects[i], rects[j])) return 0;
    return 1;
}

// A disabled panel is passed over and hides nothing below it.
int app_win_manager::hint(int x, int y, app_hint& out) {
    int result = 0;
    walk_down([&](app_win_node* n) {
        if (!n->enabled) return true;
        if (n->panel->hint(x, y, out)) {
            result = 1;
            return false;
        }
        // A visible panel under the point hides the ones below it.
        return !(n->panel->visible && n->panel->under(x, y));
    });
    return result;
}

int app_win_manager::down(platform::wb::Window* w, int x, int y) {
    int result = 0;
    int raised_id = -1;
    walk_down([&](app_win_node* n) {
        if (!n->enabled) return true;
        result = n->panel->down(w, x, y);
        if (result == 2 && n->panel->frame()) raised_id = n->panel->frame()->id;
        return result == 0;
    });
    // Raising waits until the walk is over and happens when the frame, not the content, took the
    // press. The raised panel is invalidated because it may now cover others; a negative id is not
    // raised.
    if (raised_id >= 0 && raise(raised_id)) {
        if (app_win_node* n = find(raised_id)) n->panel->frame()->invalidate();
    }
    return result != 0;
}

// No panel stops the walk, so one that is being dragged keeps getting moves even when another lies
// above it.
int app_win_manager::move(platform::wb::Window* w, int x, int y) {
    int result = 0;
    walk_down([&](app_win_node* n) {
        if (n->enabled) result |= n->panel->move(w, x, y);
        return true;
    });
    return result;
}

int app_win_manager::up(platform::wb::Window* w, int x, int y) {
    int result = 0;
    walk_down([&](app_win_node* n) {
        if (n->enabled) result = n->panel->up(w, x, y);
        // The first panel that takes the release ends the walk.
        return result == 0;
    });
    return result;
}

int app_win_manager::dblclk(platform::wb::Window* w, int x, int y) {
    int result = 0;
    walk_down([&](app_win_node* n) {
        if (n->enabled && n->panel->visible) result = n->panel->dblclk(w, x, y);
        return result == 0;
    });
    return result;
}

// Ticks go to each enabled panel in list order, so several slides can run at once.
int app_win_manager::timer(platform::wb::Window* w, std::uint32_t id) {
    int result = 0;
    for (app_win_node* n = m_first; n; n = n->next)
        if (n->enabled) result |= n->panel->timer(w, id);
    return result;
}

void app_win_manager::paint_buffer(const app_rect& update, packed_dib* buffer) {
    // Must agree with the same test in paint_window: if a panel's state or place changes between
    // the two calls, a skin can be drawn twice or not at all.
    if (!skins_in_buffer()) return;
    for (app_win_node* n = m_first; n; n = n->next)
        if (n->enabled) n->panel->paint_buffer(update, buffer);
}

void app_win_manager::paint_window(packed_dib* buffer, packed_dib* window, const app_rect& update) {
    const bool in_buffer = skins_in_buffer() != 0;
    // List order puts the topmost panel last, over the others.
    for (app_win_node* n = m_first; n; n = n->next)
        if (n->enabled) n->panel->paint_window(buffer, window, update, in_buffer);
}
