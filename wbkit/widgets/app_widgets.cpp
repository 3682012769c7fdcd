/*
 * Implements the skinned buttons, scroll bar, canvas and movable picture. Each widget loads or
 * adopts a picture with its mask, keeps a position relative to its owner, and adds the owner's
 * offset whenever a rectangle is asked for. Input calls test the point against that rectangle,
 * change state, frame or offset, and return 1 when something changed, so that the caller can
 * react. Painting clips the rectangle to the update area and draws the matching part of the
 * picture. A load starts with clear(), so after a failed one the widget is unloaded and its input
 * and paint calls do nothing.
 */
#include "wbkit/widgets/app_widgets.h"

#include <algorithm>

#include "raster/dib/dib_gdi.h"
#include "wbkit/base/app_fonts.h"
#include "wbkit/base/app_state.h"
#include "wbkit/base/app_system.h"

using raster::packed_dib;

namespace {

app_rect moved(app_rect r, app_point by) {
    return {r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y};
}

// Rectangles that do not meet give a right edge left of the left edge, so callers test empty()
// before using the size. Area 10..18 with update 0..5 gives 10..5.
app_rect intersect(const app_rect& a, const app_rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// The part of `area` to paint: inside the update rectangle when one is given.
app_rect clipped(const app_rect& area, const app_rect* update) {
    return update ? intersect(area, *update) : area;
}

// Draws the part `r` (window coordinates) of a masked picture whose frame `frame` lies at `area`.
void draw_masked_part(packed_dib* target, const app_rect& area, const app_rect& r, const packed_dib* picture,
                      const app_mask* mask, int frame) {
    // The source part starts as far into the frame as clipping cut off: an area from x = 10
    // clipped to 12..14 draws from column 2, two columns wide.
    app_mask_draw_frame_part(target, r.left, r.top, picture, mask, frame, r.left - area.left,
                             r.top - area.top, r.width(), r.height());
}

}  // namespace

// ---- app_common_button

app_common_button::~app_common_button() {
    clear();
}

// The pointers are set to null after freeing, so clearing twice frees nothing twice. The owner is
// left alone, and so is a ward button's look.
void app_common_button::clear() {
    // Every loader makes the button own its skin, so the skin is always freed here.
    m_bitmap.reset();
    raster::dib_free(m_picture);
    app_mask_free(m_mask);
    m_picture = nullptr;
    m_mask = nullptr;
    m_kind = app_skin_kind::bitmap;
    m_frame = m_frame_count = m_x = m_y = m_frame_width = m_frame_height = m_state = 0;
    m_owns = false;
    m_loaded = false;
}

// The frame width is a whole division: 25 pixels in 3 frames give 8, and the last column is never
// shown. This kind has no mask, so hit() accepts the whole rectangle.
int app_common_button::load_hbitmap_strip(int frames, const char* name, int language, int x, int y) {
    clear();
    if (frames < 1) return 0;
    auto bitmap = app_load_skin_hbitmap(name, language);
    if (!bitmap || bitmap->width() / frames < 1 || bitmap->height() < 1) return 0;
    m_frame_width = bitmap->width() / frames;
    m_frame_height = bitmap->height();
    // The sizes are read before this move, which leaves `bitmap` empty.
    m_bitmap = std::move(bitmap);
    m_kind = app_skin_kind::bitmap;
    m_frame_count = frames;
    m_x = x;
    m_y = y;
    m_owns = true;
    m_loaded = true;
    return 1;
}

int app_common_button::load_masked(int frames, int language, const char* picture, const char* mask, int x,
                                   int y) {
    clear();
    if (frames < 1 || frames > APP_MASK_MAX_FRAMES) return 0;
    packed_dib* image = app_load_image(picture, language);
    if (!image) return 0;
    app_mask* m = app_load_mask(mask, frames, language);
    if (!m) {
        raster::dib_free(image);
        return 0;
    }
    // adopt_masked() begins with clear(), which would free a mask already stored in m_mask, so the
    // mask is attached afterwards. On failure it has freed the picture itself, and only the mask
    // is left to free.
    if (!adopt_masked(frames, image, nullptr, x, y)) {
        app_mask_free(m);
        return 0;
    }
    m_mask = m;
    return 1;
}

// Takes over both images whatever the result. A null alpha8 is allowed and gives a button that is
// painted without mixing and hit anywhere in its rectangle.
int app_common_button::adopt_masked(int frames, packed_dib* picture, packed_dib* alpha8, int x, int y) {
    clear();
    app_mask* mask = nullptr;
    if (alpha8) {
        mask = app_mask_from_image(alpha8, frames);
        if (!mask) {
            raster::dib_free(picture);
            return 0;
        }
    }
    // frames is tested before the division, which would otherwise divide by zero. A picture
    // narrower than its frame count is refused, since a frame would be 0 wide.
    if (!picture || frames < 1 || raster::dib_width(picture) / frames < 1) {
        raster::dib_free(picture);
        app_mask_free(mask);
        return 0;
    }
    m_picture = picture;
    m_mask = mask;
    m_frame_width = raster::dib_width(picture) / frames;
    m_frame_height = raster::dib_height(picture);
    m_kind = app_skin_kind::masked;
    m_frame_count = frames;
    m_x = x;
    m_y = y;
    m_owns = true;
    m_loaded = true;
    return 1;
}

// Needs the frame size, so it has to follow a load. The vertical centre is fixed at 160: a 40 x 20
// frame at x = 100 gets its corner at (80, 150).
void app_common_button::centre_at(int x) {
    m_x = x - m_frame_width / 2;
    m_y = 160 - m_frame_height / 2;
}

// The offset is added on each call and never stored, so the button follows a moving owner by
// itself.
app_rect app_common_button::get_rect() const {
    if (!m_loaded) return {};
    return moved({m_x, m_y, m_x + m_frame_width, m_y + m_frame_height}, app_owner_offset(m_owner));
}

int app_common_button::hit(int x, int y) const {
    if (!m_loaded) return 0;
    const app_rect r = get_rect();
    if (!app_point_in_rect(r, x, y)) return 0;
    // The mask is asked in frame coordinates, and always for frame 0, whichever frame is showing;
    // the clickable shape therefore does not change with the state.
    if (m_kind == app_skin_kind::masked && m_mask)
        return app_mask_alpha_at(m_mask, x - r.left, y - r.top, nullptr);
    return 1;
}

void app_common_button::paint_frame(const app_rect* update, packed_dib* target, int n) const {
    // The frame to draw is the caller's n, not m_frame, and a number outside the strip draws
    // nothing.
    if (!m_loaded || !target || n < 0 || n >= m_frame_count) return;
    const app_rect area = get_rect();
    const app_rect r = clipped(area, update);
    if (r.empty()) return;
    if (m_kind == app_skin_kind::masked) {
        if (m_mask) {
            draw_masked_part(target, area, r, m_picture, m_mask, n);
        } else {
            // The frames lie side by side: frame 2 of an 8 pixel strip, clipped 3 columns in,
            // starts at 2 * 8 + 3 = 19. Source and target sizes are equal, so nothing is scaled.
            raster::dib_stretch_blit(target, r.left, r.top, r.width(), r.height(), m_picture,
                                     n * m_frame_width + (r.left - area.left), r.top - area.top, r.width(),
                                     r.height(), raster::Sampling::Nearest);
        }
    } else if (m_bitmap) {
        raster::dib_blit_from_hbitmap(m_bitmap.get(), n * m_frame_width + (r.left - area.left),
                                      r.top - area.top, r.width(), r.height(), target, r.left, r.top);
    }
}

// Works only from state 0 and does not return there by itself, so a second press gives 0 until the
// state is reset. A strip of one frame keeps showing frame 0.
int app_common_button_simple::press(int x, int y) {
    if (!m_loaded || m_state != 0 || !hit(x, y)) return 0;
    m_state = 1;
    m_frame = std::min(1, m_frame_count - 1);
    return 1;
}

// The frame is held inside the strip: look 2 in a strip of six asks for 6 and gets 5, and an
// unloaded button gets 0. The state is not touched.
void app_common_button_ward::set_look(int look) {
    m_look = look;
    m_frame = std::min(std::max(look * 3, 0), std::max(m_frame_count - 1, 0));
}

// Each look owns three frames from look * 3 on; the second is the pressed one. Look 1 goes from 3
// to 4.
int app_common_button_ward::press(int x, int y) {
    if (!m_loaded || m_state != 0 || !hit(x, y)) return 0;
    m_state = 1;
    m_frame = std::min(m_look * 3 + 1, m_frame_count - 1);
    return 1;
}

// Takes no point, so letting go outside the button releases it too.
int app_common_button_ward::release() {
    if (m_state != 1) return 0;
    m_state = 0;
    m_frame = std::min(std::max(m_look * 3, 0), m_frame_count - 1);
    return 1;
}

// A press is accepted in any state from 0 to 3, also in the middle of a hover animation. The
// pressed frame is the last but one: 2 of 4, or 0 when there are fewer than three.
int app_common_button_move::press(int x, int y) {
    if (!m_loaded || !hit(x, y) || m_state < 0 || m_state > 3) return 0;
    m_state = 4;
    m_frame = m_frame_count < 3 ? 0 : m_frame_count - 2;
    return 1;
}

// States are 0 idle, 1 hover coming in, 2 hover held, 3 hover going out and 4 pressed. A pointer
// that returns during state 3 is ignored until step() has reached 0, and state 4 ignores hovering
// altogether.
int app_common_button_move::hover(int x, int y, bool blocked) {
    if (!m_loaded || blocked) return 0;
    const bool inside = hit(x, y) != 0;
    if (m_state == 0 && inside) {
        m_state = 1;
        m_frame = std::min(1, m_frame_count - 1);
        return 1;
    }
    if ((m_state == 1 || m_state == 2) && !inside) {
        // The frame stays as it is, so that step() can walk back from where the animation had got
        // to.
        m_state = 3;
        return 1;
    }
    return 0;
}

// Advances the hover animation by one frame per call, and returns 0 when there is none running.
// The last two frames are kept out of it: with 6 frames the hold frame is 3, so a button entered
// at frame 1 needs two steps to reach state 2.
int app_common_button_move::step() {
    const int hold = std::max(m_frame_count - 3, 0);
    if (m_state == 1) {
        if (m_frame < hold) ++m_frame;
        if (m_frame >= hold) m_state = 2;
        return 1;
    }
    if (m_state == 3) {
        // The state changes in the same call that reaches frame 0, so no extra step is spent
        // there.
        if (m_frame > 0) --m_frame;
        if (m_frame <= 0) m_state = 0;
        return 1;
    }
    return 0;
}

// A held button or a captured pointer blocks hovering, except when the interface is ready and the
// mini bar is shown.
bool app_common_button_move::hover_blocked() {
    const app_ui_state& ui = app_ui();
    return (ui.button_down || ui.panel_capture) && !(ui.ready && ui.mini_bar_shown);
}

// Writes the text into the picture itself, so it stays until the skin is replaced, and a second
// call draws over the first. It needs a masked skin and an installed system; without them it does
// nothing.
void app_common_button_move::draw_captions(const platform::wb::FontSpec* font, const char* text) {
    platform::wb::System* system = app_system();
    if (!m_loaded || m_kind != app_skin_kind::masked || !system || !text || !*text) return;
    struct Look {
        app_colorref colour;
        int down;
    };
    // One entry for each of the first four frames, with the text colour and the rows it is moved
    // down. Frames after the fourth get no caption.
    static constexpr Look looks[4] = {{0x000000, 0}, {0x404040, 0}, {0xFFFFFF, 1}, {0x808080, 1}};
    // `rows` points straight at the pixels of m_picture, so nothing has to be copied back after
    // drawing.
    const platform::wb::MutableRows rows{raster::dib_width(m_picture), raster::dib_height(m_picture),
                                         raster::dib_stride(m_picture), raster::dib_bits(m_picture)};
    const platform::wb::FontSpec f = font ? *font : platform::wb::FontSpec{};
    for (int i = 0; i < std::min(4, m_frame_count); ++i) {
        // Top and bottom move down together, so the cell keeps its height and the centred text
        // moves by exactly one row.
        const platform::wb::Rect cell{i * m_frame_width, looks[i].down, (i + 1) * m_frame_width,
                                      m_frame_height + looks[i].down};
        system->fonts().draw_text(rows, cell, text, f, looks[i].colour, platform::wb::TextAlign::CentreBoth);
    }
}

void app_common_button_radio::set_off() {
    m_state = 0;
    m_frame = 0;
}

void app_common_button_radio::set_on() {
    m_state = 1;
    // The inner max keeps the frame at 0 on a button without frames, where the count less one
    // would be -1.
    m_frame = std::min(1, std::max(m_frame_count - 1, 0));
}

int app_common_button_radio::toggle(int x, int y) {
    if (!m_loaded || !hit(x, y)) return 0;
    // Any state other than 0 counts as on, so the result is 0 or 1 whatever was there before.
    m_state = 1 - (m_state != 0 ? 1 : 0);
    m_frame = std::min(m_state, std::max(m_frame_count - 1, 0));
    return 1;
}

int g_common_button_enum::variant_frame(int step) const {
    // A variant count of zero or less is read as a single variant, which also avoids dividing by
    // zero. The result is not limited to the strip; paint_frame() draws nothing for a number
    // beyond it.
    const int per_variant = variant_count > 0 ? m_frame_count / variant_count : m_frame_count;
    return variant * per_variant + step;
}

// ---- app_common_roll

void app_common_roll::clear() {
    // Leaves the bar unloaded and disabled with no items, so scrollable() is false until a load
    // has finished and items have been set.
    raster::dib_free(m_thumb);
    app_mask_free(m_thumb_mask);
    m_thumb = nullptr;
    m_thumb_mask = nullptr;
    m_loaded = false;
    m_track_x = m_track_y = m_thumb_width = m_thumb_height = m_track_length = m_offset = 0;
    m_dragging = false;
    m_grab_x = m_grab_y = 0;
    m_horizontal = false;
    m_position = m_item_count = m_page_size = 0;
    m_enabled = false;
}

int app_common_roll::load(int end_x, const char* picture, const char* mask, int start_x, int start_y,
                          int end_y, int page) {
    clear();
    // The thumb stays in a local until the mask is there, so a failed load leaves no half of the
    // pair behind.
    packed_dib* thumb = app_load_image(picture, 0);
    if (!thumb) return 0;
    m_thumb_mask = app_load_mask(mask, 1, 0);
    if (!m_thumb_mask) {
        raster::dib_free(thumb);
        return 0;
    }
    m_thumb = thumb;
    return finish_load(end_x, start_x, start_y, end_y, page);
}

// Takes over both images whatever the result. Unlike a button's picture, the thumb must have a
// mask.
int app_common_roll::adopt(packed_dib* thumb, packed_dib* alpha8, int end_x, int start_x, int start_y,
                           int end_y, int page) {
    clear();
    app_mask* mask = app_mask_from_image(alpha8, 1);
    if (!thumb || !mask) {
        raster::dib_free(thumb);
        app_mask_free(mask);
        return 0;
    }
    m_thumb = thumb;
    m_thumb_mask = mask;
    return finish_load(end_x, start_x, start_y, end_y, page);
}

// Expects m_thumb to be set, and sets up the track from its size. The item count is still 0 from
// clear(), so the bar is inert until a count is given.
int app_common_roll::finish_load(int end_x, int start_x, int start_y, int end_y, int page) {
    m_thumb_width = raster::dib_width(m_thumb);
    m_thumb_height = raster::dib_height(m_thumb);
    // Equal x values mean a vertical bar; otherwise it is horizontal and end_y is not used.
    if (start_x == end_x) {
        m_horizontal = false;
        // The travel is the full span less one thumb length, with the half rounded down: 429 - 20
        // - 95 = 314. m_track_x and m_track_y hold the centre of the thumb at offset 0.
        m_track_length = end_y - (m_thumb_height / 2) * 2 - start_y;
        m_track_x = start_x;
        m_track_y = start_y + m_thumb_height / 2;
    } else {
        m_horizontal = true;
        m_track_length = end_x - start_x - (m_thumb_width / 2) * 2;
        m_track_x = start_x + m_thumb_width / 2;
        m_track_y = start_y;
    }
    m_page_size = page;
    m_enabled = true;
    m_loaded = true;
    return 1;
}

bool app_common_roll::scrollable() const {
    // A thumb as long as its track has nowhere to go (and would divide by the track length).
    return m_loaded && m_enabled && m_item_count > 0 && m_item_count - m_page_size - 1 >= 0 &&
           m_track_length > 0;
}

// Sets the position from code and derives the thumb offset from it; drag_to() works the other way
// round. The position is clamped, so 8 with ten items and a page of five becomes 5.
void app_common_roll::set_position(int p) {
    if (m_item_count < 1) {
        m_position = 0;
        m_offset = 0;
        return;
    }
    const int max = std::max(m_item_count - m_page_size, 0);
    m_position = std::clamp(p, 0, max);
    // The ends and the middle are matched first because the division by max + 1 would miss them:
    // with max 100 and a track of 66, position 50 would give 32 instead of 33, and 100 would give
    // 65 instead of 66.
    if (m_track_length <= 0 || m_position == 0)
        m_offset = 0;
    else if (m_position >= max)
        m_offset = m_track_length;
    else if (m_position == (max + 1) / 2)
        m_offset = m_track_length / 2;
    else
        m_offset = std::min(static_cast<int>(static_cast<double>(m_position) / (max + 1) * m_track_length),
                            m_track_length);
}

// Only the distance along the bar's own axis counts. The offset keeps the exact pixel and the
// position is derived from it, so the thumb does not snap while it is dragged.
int app_common_roll::drag_to(int dx, int dy) {
    if (m_item_count < 1) {
        m_position = 0;
        m_offset = 0;
        return 0;
    }
    if (m_track_length <= 0) return 0;
    // The wider type keeps 2 * v * n from overflowing with long lists.
    const long long n = std::max(m_item_count - m_page_size, 0) + 1;
    const long long v = std::clamp(m_horizontal ? dx : dy, 0, m_track_length);
    const long long length = m_track_length;
    // Nearest integer of v * n / length, an exact half going down.
    const long long f = std::clamp<long long>((2 * v * n + length - 1) / (2 * length), 0, n - 1);
    // Several pixels can share one position, so the offset is compared too; otherwise the thumb
    // would stand still between positions.
    if (f == m_position && v == m_offset) return 0;
    m_offset = static_cast<int>(v);
    m_position = static_cast<int>(f);
    return 1;
}

// Counts the items from the position to the end, up to one page: 3 items with a page of 5 give 3.
int app_common_roll::visible_count() const {
    if (!m_loaded) return 0;
    return std::max(0, std::min(m_item_count - m_position, m_page_size));
}

// The position serves as a distance here: position 3 on a vertical bar shows rows 3 to 53 of the
// content in a view 50 high.
app_rect app_common_roll::content_view(int width, int height) const {
    if (m_horizontal) return {m_position, 0, m_position + width, height};
    return {0, m_position, width, m_position + height};
}

app_rect app_common_roll::thumb_rect() const {
    const int cx = m_track_x + (m_horizontal ? m_offset : 0);
    const int cy = m_track_y + (m_horizontal ? 0 : m_offset);
    // The far edges add the full size rather than half of it, so an odd thumb keeps its size: 11
    // wide gives cx - 5 to cx + 6.
    const app_rect r{cx - m_thumb_width / 2, cy - m_thumb_height / 2, cx - m_thumb_width / 2 + m_thumb_width,
                     cy - m_thumb_height / 2 + m_thumb_height};
    return moved(r, app_owner_offset(m_owner));
}

// Begins at the thumb's near edge at offset 0, so a distance from track.left or track.top is
// directly an offset for drag_to().
app_rect app_common_roll::track_rect() const {
    const int hw = m_thumb_width / 2, hh = m_thumb_height / 2;
    const app_rect r =
        m_horizontal
            ? app_rect{m_track_x - hw, m_track_y - hh, m_track_x + hw + m_track_length, m_track_y + hh}
            : app_rect{m_track_x - hw, m_track_y - hh, m_track_x + hw, m_track_y + hh + m_track_length};
    return moved(r, app_owner_offset(m_owner));
}

int app_common_roll::down(int x, int y) {
    if (!scrollable()) return 0;
    m_dragging = false;
    const app_rect thumb = thumb_rect();
    // The thumb lies inside the track, so it is tested first; otherwise a press on it would make
    // it jump instead of starting a drag.
    if (app_point_in_rect(thumb, x, y)) {
        m_dragging = true;
        // Remembering where the thumb was gripped keeps it from jumping to the pointer on the
        // first move().
        m_grab_x = x - thumb.left;
        m_grab_y = y - thumb.top;
        return 1;
    }
    const app_rect track = track_rect();
    // A press beside the thumb brings its near edge to the pointer but does not start a drag, and
    // gives 0 if nothing changed.
    if (app_point_in_rect(track, x, y)) return drag_to(x - track.left, y - track.top);
    return 0;
}

int app_common_roll::move(int x, int y) {
    if (!scrollable() || !m_dragging) return 0;
    const app_rect track = track_rect();
    const app_rect wide{track.left - 20, track.top - 20, track.right + 20, track.bottom + 20};
    // Straying more than 20 pixels from the track only pauses the drag: m_dragging stays set, and
    // moving works again once the pointer is back.
    if (!app_point_in_rect(wide, x, y)) return 0;
    return drag_to(x - m_grab_x - track.left, y - m_grab_y - track.top);
}

// Returns 1 only when a drag was under way, wherever the pointer is by then.
int app_common_roll::up() {
    if (!scrollable() || !m_dragging) return 0;
    m_dragging = false;
    return 1;
}

void app_common_roll::paint(const app_rect* update, packed_dib* target) const {
    // An inert bar shows no thumb at all, in line with down(), which ignores it.
    if (!scrollable() || !target) return;
    const app_rect area = thumb_rect();
    const app_rect r = clipped(area, update);
    if (r.empty()) return;
    draw_masked_part(target, area, r, m_thumb, m_thumb_mask, 0);
}

// ---- app_common_canvas

void app_common_canvas::clear() {
    // Also resets the colour to white and the rectangle to empty, so nothing of an earlier fill or
    // picture carries over.
    m_bitmap.reset();
    raster::dib_free(m_picture);
    app_mask_free(m_mask);
    m_picture = nullptr;
    m_mask = nullptr;
    m_kind = app_canvas_kind::none;
    m_colour = 0xFFFFFF;
    m_has_mask = false;
    m_x = m_y = m_width = m_height = 0;
    m_rect = {};
    m_loaded = false;
}

int app_common_canvas::load_skin(const char* picture, const char* mask) {
    clear();
    packed_dib* image = app_load_image(picture, 0);
    if (!image) return 0;
    app_mask* m = app_load_mask(mask, 1, 0);
    if (!m) {
        raster::dib_free(image);
        return 0;
    }
    // Adopting clears the canvas first, so the loaded mask is attached only after it; on failure
    // the picture is already freed.
    if (!adopt_skin(image, nullptr)) {
        app_mask_free(m);
        return 0;
    }
    m_mask = m;
    m_has_mask = true;
    return 1;
}

// Takes over both images. The mask may be left out, but one that is given and cannot be used fails
// the whole call.
int app_common_canvas::adopt_skin(packed_dib* picture, packed_dib* alpha8) {
    clear();
    app_mask* mask = alpha8 ? app_mask_from_image(alpha8, 1) : nullptr;
    if (!picture || (alpha8 && !mask)) {
        raster::dib_free(picture);
        app_mask_free(mask);
        return 0;
    }
    m_picture = picture;
    m_mask = mask;
    m_has_mask = mask != nullptr;
    m_width = raster::dib_width(picture);
    m_height = raster::dib_height(picture);
    m_kind = app_canvas_kind::picture;
    m_rect = {0, 0, m_width, m_height};
    m_loaded = true;
    return 1;
}

// Swaps the pictures of a loaded canvas without clearing it. The stored size and rectangle stay,
// so the new picture has to match the old one in size. The mask name is used only if the canvas
// already has a mask.
int app_common_canvas::replace_skin(const char* picture, const char* mask) {
    if (!m_loaded) return 0;
    packed_dib* image = app_load_image(picture, 0);
    if (!image) return 0;
    app_mask* m = nullptr;
    if (m_has_mask) {
        m = app_load_mask(mask, 1, 0);
        if (!m) {
            raster::dib_free(image);
            return 0;
        }
    }
    // The old picture is freed only now that everything new has been loaded, so a failure above
    // leaves the canvas as it was.
    raster::dib_free(m_picture);
    m_picture = image;
    if (m_has_mask) {
        app_mask_free(m_mask);
        m_mask = m;
    }
    return 1;
}

// Drops any skin first. The rectangle is relative to the owner, as rect() adds the offset.
void app_common_canvas::set_colour(app_colorref colour, const app_rect& rect) {
    clear();
    m_kind = app_canvas_kind::colour;
    m_colour = colour;
    m_x = rect.left;
    m_y = rect.top;
    m_width = rect.width();
    m_height = rect.height();
    m_rect = rect;
    m_loaded = true;
}

app_rect app_common_canvas::rect() const {
    return moved(m_rect, app_owner_offset(m_owner));
}

int app_common_canvas::hit(int x, int y) const {
    if (!m_loaded) return 0;
    const app_rect r = rect();
    if (!app_point_in_rect(r, x, y)) return 0;
    // Only a masked picture is tested by shape; a colour or a plain picture is hit anywhere in its
    // rectangle.
    if (m_has_mask && m_mask) return app_mask_alpha_at(m_mask, x - r.left, y - r.top, nullptr);
    return 1;
}

void app_common_canvas::paint(const app_rect* update, packed_dib* target) const {
    if (!m_loaded || !target) return;
    const app_rect area = rect();
    const app_rect r = clipped(area, update);
    if (r.empty()) return;
    if (m_kind == app_canvas_kind::colour) {
        // The fill uses the clipped rectangle: a square 20..25 with an update ending at 22 is
        // filled in columns 20 and 21.
        const raster::RECT fill{r.left, r.top, r.right, r.bottom};
        raster::dib_fill(target, m_colour, &fill);
    } else if (m_kind == app_canvas_kind::picture) {
        if (m_has_mask && m_mask) {
            draw_masked_part(target, area, r, m_picture, m_mask, 0);
        } else if (m_picture) {
            // Without a mask the clipped part is copied as it is, pixel for pixel.
            raster::dib_stretch_blit(target, r.left, r.top, r.width(), r.height(), m_picture,
                                     r.left - area.left, r.top - area.top, r.width(), r.height(),
                                     raster::Sampling::Nearest);
        } else if (m_bitmap) {
            raster::dib_blit_from_hbitmap(m_bitmap.get(), r.left - area.left, r.top - area.top, r.width(),
                                          r.height(), target, r.left, r.top);
        }
    }
}

// ---- app_common_moveobj

void app_common_moveobj::clear() {
    raster::dib_free(m_picture);
    app_mask_free(m_mask);
    m_picture = nullptr;
    m_mask = nullptr;
    m_width = m_height = 0;
    // Back to 1 rather than 0, because adopt() does not set the count and paint_at() refuses fewer
    // than one frame.
    m_frames = 1;
    m_loaded = false;
}

int app_common_moveobj::load() {
    return load("Rwin\\layer\\eye.jpg", "Rwin\\layer\\eyea.bmp", 0, 1);
}

// Both files must load; if the mask fails, the picture is freed again and the object stays
// unloaded.
int app_common_moveobj::load(const char* picture, const char* mask, int language, int frames) {
    clear();
    if (frames < 1) return 0;
    packed_dib* image = app_load_image(picture, language);
    if (!image) return 0;
    app_mask* m = app_load_mask(mask, frames, language);
    if (!m) {
        raster::dib_free(image);
        return 0;
    }
    m_picture = image;
    m_mask = m;
    m_width = raster::dib_width(image) / frames;
    m_height = raster::dib_height(image);
    m_frames = frames;
    m_loaded = true;
    return 1;
}

// Takes over both images, needs both, and always makes an object of one frame.
int app_common_moveobj::adopt(packed_dib* picture, packed_dib* alpha8) {
    clear();
    app_mask* m = app_mask_from_image(alpha8, 1);
    if (!picture || !m) {
        raster::dib_free(picture);
        app_mask_free(m);
        return 0;
    }
    m_picture = picture;
    m_mask = m;
    m_width = raster::dib_width(picture);
    m_height = raster::dib_height(picture);
    m_loaded = true;
    return 1;
}

// The object stores no position: the caller passes it each time, relative to the owner, and must
// use the same one for painting and for the rectangle.
app_rect app_common_moveobj::rect_at(int x, int y) const {
    return moved({x, y, x + m_width, y + m_height}, app_owner_offset(m_owner));
}

void app_common_moveobj::paint_at(int x, int y, packed_dib* target, const app_rect* update) const {
    if (!m_loaded || m_frames < 1 || !target) return;
    const app_rect area = rect_at(x, y);
    const app_rect r = clipped(area, update);
    if (r.empty()) return;
    // Frame 0 is drawn however many frames were loaded; the count only sets the width of one
    // frame.
    draw_masked_part(target, area, r, m_picture, m_mask, 0);
}
