#include "board/curtain/kest_fun_spot1.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "board/curtain/kest_fun_mask.h"
#include "raster/region/region.h"
#include "wbkit/widgets/app_skin.h"

namespace board {

namespace {

constexpr int BUTTON_OFFSETS[4][2] = {{21, 17}, {95, 14}, {168, 16}, {235, 13}};
// The radius strip runs along the top of the bar, clear of the buttons below and of the close button.
constexpr int STRIP_START_X = 21, STRIP_END_X = 230, STRIP_Y = 7;

double distance(int x0, int y0, int x1, int y1) {
    const double dx = x1 - x0, dy = y1 - y0;
    return std::sqrt(dx * dx + dy * dy);
}

// Copies the rectangle, cut to both images, from one image to another of the same depth.
void copy_rect(raster::packed_dib* dst, const raster::packed_dib* src, const raster::RECT& r) {
    if (!dst || !src) return;
    const int left = std::max(r.left, 0), top = std::max(r.top, 0);
    const int right = std::min({r.right, raster::dib_width(dst), raster::dib_width(src)});
    const int bottom = std::min({r.bottom, raster::dib_height(dst), raster::dib_height(src)});
    if (left >= right || top >= bottom) return;
    raster::dib_stretch_blit(dst, left, top, right - left, bottom - top, src, left, top, right - left,
                             bottom - top, raster::Sampling::Nearest);
}

}  // namespace

kest_fun_spot1::~kest_fun_spot1() {
    raster::dib_free(m_lens);
    raster::dib_free(m_snapshot);
}

int kest_fun_spot1::activate() {
    const screen_size screen = presentation_screen();
    m_radius = std::max(std::max(screen.width, screen.height) / 8, SPOT_MIN_RADIUS);
    m_cx = screen.width / 2;
    m_cy = screen.height / 2;
    m_magnification = 1;
    if (!m_bar.load_masked(1, 0, "Rfun\\spot\\back.jpg", "Rfun\\spot\\backa.bmp", 0, 0)) return 0;
    for (int i = 0; i < 4; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "Rfun\\spot\\but%d.jpg", i);
        if (!m_buttons[static_cast<std::size_t>(i)].adopt_masked(3, app_load_image(name, 0), nullptr, 0, 0))
            return 0;
    }
    if (m_with_strip && !place_strip(0, 0)) return 0;
    m_ready = true;
    clamp();
    layout();
    button_states();
    take_board();
    return 1;
}

void kest_fun_spot1::set_spot(int cx, int cy, int radius, int magnification) {
    m_cx = cx;
    m_cy = cy;
    m_radius = std::max(radius, SPOT_MIN_RADIUS);
    m_magnification = std::clamp(magnification, 1, SPOT_MAX_MAGNIFICATION);
    clamp();
    layout();
    button_states();
}

int kest_fun_spot1::strip_range() const {
    const screen_size screen = presentation_screen();
    return std::max(screen.width, screen.height) / 4;
}

int kest_fun_spot1::place_strip(int bar_x, int bar_y) {
    if (!m_with_strip) return 0;
    // A strip's track is fixed when it loads, so it loads again wherever the bar goes.
    if (!m_strip.load(bar_x + STRIP_END_X, "Rfun\\spot\\roll.jpg", "Rfun\\spot\\rolla.bmp",
                      bar_x + STRIP_START_X, bar_y + STRIP_Y, bar_y + STRIP_Y, 1))
        return 0;
    m_strip.set_item_count(strip_range() + 1);
    m_strip.set_position(m_radius);
    return 1;
}

void kest_fun_spot1::radius_from_strip() {
    m_radius = std::max(m_strip.position(), SPOT_MIN_RADIUS);
    drop_lens();
}

void kest_fun_spot1::drop_lens() {
    raster::dib_free(m_lens);
    m_lens = nullptr;
}

void kest_fun_spot1::clamp() {
    const screen_size screen = presentation_screen();
    m_cx = std::clamp(m_cx, 0, std::max(screen.width, 0));
    m_cy = std::clamp(m_cy, 0, std::max(screen.height, 0));
    drop_lens();
}

void kest_fun_spot1::layout() {
    const screen_size screen = presentation_screen();
    const int w = m_bar.frame_width(), h = m_bar.frame_height();
    const int x = std::clamp(m_cx - w / 2, 0, std::max(screen.width - w, 0));
    int y = m_cy + m_radius;
    if (y >= screen.height - h) {
        y = m_cy - m_radius - h;
        if (y < 0) y = std::max(screen.height - h, 0);
    }
    m_bar.set_position(x, y);
    for (std::size_t i = 0; i < 4; ++i)
        m_buttons[i].set_position(x + BUTTON_OFFSETS[i][0], y + BUTTON_OFFSETS[i][1]);
    place_strip(x, y);
}

void kest_fun_spot1::button_states() {
    auto set = [&](int i, bool enabled) {
        app_common_button_simple& b = m_buttons[static_cast<std::size_t>(i)];
        b.set_state(enabled ? NORMAL : DISABLED);
        b.set_frame(enabled ? 0 : std::min(2, b.frame_count() - 1));
    };
    set(ONE, true);
    set(MAGNIFY, m_magnification < SPOT_MAX_MAGNIFICATION);
    set(REDUCE, m_magnification >= 2);
    set(CLOSE, true);
}

int kest_fun_spot1::hint_at(int x, int y, app_hint& out) {
    if (!m_ready) return 0;
    for (int i = 0; i < 4; ++i) {
        const app_common_button_simple& b = m_buttons[static_cast<std::size_t>(i)];
        if (!b.loaded() || !app_point_in_rect(b.get_rect(), x, y)) continue;
        char key[16];
        std::snprintf(key, sizeof key, "spot_but%d", i);
        hint_below(b.get_rect(), key, out);
        // The caller learns that the button cannot be pressed now.
        return b.state() == DISABLED ? 2 : 1;
    }
    return 0;
}

int kest_fun_spot1::on_button_down(tool_window* w, int x, int y, int) {
    m_drag = 0;
    if (!m_ready) return 0;
    for (auto& b : m_buttons) {
        if (b.press(x, y)) {
            invalidate_rect(w, b.get_rect());
            return 1;
        }
    }
    if (m_strip.scrollable() && app_point_in_rect(m_strip.track_rect(), x, y)) {
        // A press beside the thumb moves it there at once; one on it starts a drag.
        if (m_strip.down(x, y) && !m_strip.dragging()) {
            radius_from_strip();
            clamp();
            layout();
        }
        invalidate_all(w);
        return 1;
    }
    // The whole board at once, so that the snapshot holds the spotlight as it stands.
    invalidate_all(w);
    if (w) w->update_now();
    const double d = distance(m_cx, m_cy, x, y);
    if (d >= m_radius - SPOT_RIM_WIDTH && d <= m_radius) {
        m_drag = 2;
        m_drag_x = x;
        m_drag_y = y;
    } else {
        m_drag = 1;
        m_drag_x = m_cx;
        m_drag_y = m_cy;
        m_grab_x = x - m_cx;
        m_grab_y = y - m_cy;
    }
    return 1;
}

int kest_fun_spot1::drag_radius() const {
    return m_drag == 2 ? static_cast<int>(distance(m_cx, m_cy, m_drag_x, m_drag_y)) : m_radius;
}

app_rect kest_fun_spot1::drag_square() const {
    const int r = drag_radius() + 1;
    const int cx = m_drag == 2 ? m_cx : m_drag_x, cy = m_drag == 2 ? m_cy : m_drag_y;
    return app_rect{cx - r, cy - r, cx + r + 1, cy + r + 1};
}

int kest_fun_spot1::on_move(tool_window* w, int x, int y, int) {
    if (!m_ready) return 0;
    if (m_strip.dragging()) {
        // The bar stays where it is until the drag ends, so that the strip stays under the pointer.
        if (!m_strip.move(x, y)) return 0;
        radius_from_strip();
        invalidate_all(w);
        return 1;
    }
    if (m_drag == 0) return 0;
    const int nx = m_drag == 1 ? x - m_grab_x : x, ny = m_drag == 1 ? y - m_grab_y : y;
    if (nx == m_drag_x && ny == m_drag_y) return 0;
    // The new point first: the repaint of the old square must already draw the new circle, or it
    // brings the old one back and its arcs outside the new square stay.
    const app_rect old = drag_square();
    m_drag_x = nx;
    m_drag_y = ny;
    invalidate_rect(w, old);
    if (w) w->update_now();
    invalidate_rect(w, drag_square());
    return 1;
}

int kest_fun_spot1::on_button_up(tool_window* w, int, int, int) {
    if (!m_ready) return 0;
    if (m_strip.dragging()) {
        m_strip.up();
        clamp();
        layout();
        invalidate_all(w);
        return 1;
    }
    if (m_drag != 0) {
        if (m_drag == 1) {
            m_cx = m_drag_x;
            m_cy = m_drag_y;
        } else {
            m_radius = std::max(drag_radius(), SPOT_MIN_RADIUS);
        }
        m_drag = 0;
        clamp();
        layout();
        invalidate_all(w);
        return 1;
    }
    for (int i = 0; i < 4; ++i) {
        if (m_buttons[static_cast<std::size_t>(i)].state() != PRESSED) continue;
        switch (i) {
            case ONE:
                m_magnification = 1;
                break;
            case MAGNIFY:
                m_magnification = std::min(m_magnification * 2, SPOT_MAX_MAGNIFICATION);
                break;
            case REDUCE:
                if (m_magnification >= 2) m_magnification /= 2;
                break;
            default:
                request_drop();
                break;
        }
        drop_lens();
    }
    button_states();
    invalidate_all(w);
    return 1;
}

void kest_fun_spot1::build_lens(const raster::packed_dib* buffer) {
    drop_lens();
    if (m_radius < 1 || !buffer) return;
    const int r = m_radius, n = 2 * r, m = std::max(m_magnification, 1);
    m_lens = raster::dib_create(n, n, true, 0x000000);
    if (!m_lens) return;
    const int bw = raster::dib_width(buffer), bh = raster::dib_height(buffer);
    const double half = n / 2.0, inner = half - SPOT_RIM_WIDTH;
    const int rim[3] = {int(SPOT_RIM_COLOUR & 0xFF), int((SPOT_RIM_COLOUR >> 8) & 0xFF),
                        int((SPOT_RIM_COLOUR >> 16) & 0xFF)};
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const int dx = j - r, dy = i - r;
            if (dx * dx + dy * dy > r * r) continue;
            const int sx = m_cx + dx / m, sy = m_cy + dy / m;
            // Near an edge of the board part of the spot lies off it: that part stays black.
            if (sx >= 0 && sy >= 0 && sx < bw && sy < bh) {
                const raster::COLORREF c = raster::dib_get_pixel(buffer, sx, sy);
                std::uint8_t* p = raster::dib_pixel_ptr(m_lens, j, i);
                p[0] = std::uint8_t((c >> 16) & 0xFF);
                p[1] = std::uint8_t((c >> 8) & 0xFF);
                p[2] = std::uint8_t(c & 0xFF);
            }
            const double d = std::sqrt(double(dx) * dx + double(dy) * dy);
            if (d >= inner && d <= half) {
                const double g = std::sqrt((d - inner) / SPOT_RIM_WIDTH);
                std::uint8_t* p = raster::dib_pixel_ptr(m_lens, j, i);
                p[0] = std::uint8_t(g * rim[2]);
                p[1] = std::uint8_t(g * rim[1]);
                p[2] = std::uint8_t(g * rim[0]);
            }
        }
    }
}

void kest_fun_spot1::paint_overlay(raster::packed_dib* buffer, const raster::RECT& clip) {
    if (!m_ready || !buffer) return;
    if (m_drag != 0) {
        copy_rect(buffer, m_snapshot, clip);
        const int r = drag_radius();
        const int cx = m_drag == 2 ? m_cx : m_drag_x, cy = m_drag == 2 ? m_cy : m_drag_y;
        if (raster::rgn_region* band = raster::rgn_ellipse(cx, cy, r, r)) {
            raster::rgn_draw_cells(buffer, band, 0, 1.0f, true);
            raster::rgn_free(band);
        }
        return;
    }
    if (!m_lens) build_lens(buffer);
    raster::dib_fill(buffer, 0x000000, &clip);
    if (m_lens) raster::dib_paste(buffer, m_lens, m_cx - m_radius, m_cy - m_radius);
    if (raster::rgn_region* edge = raster::rgn_ellipse(m_cx, m_cy, m_radius, m_radius)) {
        raster::rgn_draw_cells(buffer, edge, SPOT_RIM_COLOUR, 1.0f, false);
        raster::rgn_free(edge);
    }
    const app_rect update = to_app_rect(clip);
    m_bar.paint(&update, buffer);
    m_strip.paint(&update, buffer);
    for (const auto& b : m_buttons) b.paint(&update, buffer);
    // The snapshot follows the back buffer's size, so that a copy never runs past either.
    if (m_snapshot && (raster::dib_width(m_snapshot) != raster::dib_width(buffer) ||
                       raster::dib_height(m_snapshot) != raster::dib_height(buffer))) {
        raster::dib_free(m_snapshot);
        m_snapshot = nullptr;
    }
    if (!m_snapshot)
        m_snapshot = raster::dib_clone(buffer);
    else
        copy_rect(m_snapshot, buffer, clip);
}

std::unique_ptr<kest_enum_class> make_spotlight_tool(int) {
    return std::make_unique<kest_fun_spot1>();
}

void install_presentation_tools() {
    set_tool_maker(tool_class::Curtain, make_curtain_tool);
    set_tool_maker(tool_class::Spotlight, make_spotlight_tool);
}

}  // namespace board
