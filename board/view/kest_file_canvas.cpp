#include "board/view/kest_file_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "wbkit/base/app_geometry.h"

namespace board {

namespace {

constexpr double VIEW_PI = 3.1415925;

raster::RECT intersect(const raster::RECT& a, const raster::RECT& b) {
    raster::RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
    if (r.left >= r.right || r.top >= r.bottom) return {};
    return r;
}

bool is_empty(const raster::RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

// Row r (from the top) of a 24-bit DIB.
std::uint8_t* row_of(raster::packed_dib* dib, int y) {
    return raster::dib_pixel_ptr(dib, 0, y);
}

// The rows of a 24-bit DIB as a base and a step, worked out once for a render instead of once a row.
// Only for rows inside the DIB.
class row_walk {
public:
    explicit row_walk(raster::packed_dib* dib)
        : m_top(row_of(dib, 0)), m_step(-static_cast<std::ptrdiff_t>(raster::dib_stride(dib))) {}
    std::uint8_t* operator()(std::int64_t y) const { return m_top + static_cast<std::ptrdiff_t>(y) * m_step; }

private:
    std::uint8_t* m_top;
    std::ptrdiff_t m_step;
};

void put_pixel(raster::packed_dib* dib, int x, int y, raster::COLORREF colour) {
    std::uint8_t* p = raster::dib_pixel_ptr(dib, x, y);
    p[0] = raster::blue_of(colour);
    p[1] = raster::green_of(colour);
    p[2] = raster::red_of(colour);
}

// Aligns a page edge, counted with the pan, outward onto the sampling grid of step a.
std::int64_t align_low(std::int64_t edge, std::int64_t pan, std::int64_t a) {
    const std::int64_t v = edge + pan;
    return v % a == 0 ? edge : (v / a - 1) * a - pan;
}
std::int64_t align_high(std::int64_t edge, std::int64_t pan, std::int64_t a) {
    const std::int64_t v = edge + pan;
    return v % a == 0 ? edge : (v / a + 1) * a - pan;
}

}  // namespace

std::int32_t view_round(double v) {
    const double r = std::round(v);
    if (!(r >= static_cast<double>(INT32_MIN) && r <= static_cast<double>(INT32_MAX)))
        return kest_file_canvas::OUT_OF_RANGE;
    return static_cast<std::int32_t>(r);
}

kest_file_canvas::~kest_file_canvas() {
    raster::dib_free(m_image);
}

std::unique_ptr<document_view> make_file_canvas(const kest_desktop* desktop, app_notify* notify) {
    return std::make_unique<kest_file_canvas>(desktop, notify);
}

void kest_file_canvas::buffer_origin(int& x, int& y) const {
    const raster::RECT r = m_desktop ? m_desktop->rect() : raster::RECT{};
    x = r.left;
    y = r.top;
}

int kest_file_canvas::buffer_width() const {
    return m_desktop ? m_desktop->width() : 0;
}
int kest_file_canvas::buffer_height() const {
    return m_desktop ? m_desktop->height() : 0;
}

void kest_file_canvas::post_view() {
    if (m_notify) m_notify->post(NOTIFY_VIEW, 0);
}

void kest_file_canvas::set_page_size(int width, int height) {
    raster::dib_free(m_image);
    m_image = nullptr;
    m_pan_x = m_pan_y = 0;
    m_zoom = 1;
    m_rotation = 0;
    m_has_image = false;
    m_page_width = width;
    m_page_height = height;
    if (width <= 0) return;
    m_image = raster::dib_create(width, height, true, 0);
    if (!m_image) return;
    m_has_image = true;
    if (m_window != platform::NO_WINDOW) {
        clamp_pan();
        post_view();
    }
}

void kest_file_canvas::reset_view() {
    m_pan_x = m_pan_y = 0;
    m_zoom = 1;
    m_rotation = 0;
    if (usable()) {
        clamp_pan();
        post_view();
    }
}

void kest_file_canvas::attach(platform::WindowId window) {
    m_window = window;
    reset_view();
}

void kest_file_canvas::set_view(int zoom, int pan_x, int pan_y, int rotation) {
    m_zoom = zoom == 0 || zoom == -1 ? 1 : zoom;
    m_pan_x = pan_x;
    m_pan_y = pan_y;
    m_rotation = rotation;
}

void kest_file_canvas::rotate(double& x, double& y, int degrees) const {
    if (degrees == 0) return;
    const double cx = m_page_width / 2.0f;
    const double cy = m_page_height / 2.0f;
    const double dx = x - cx, dy = y - cy;
    const double d = std::sqrt(dx * dx + dy * dy);
    const double a = app_vector_angle(static_cast<float>(dx), static_cast<float>(-dy));
    const double t = degrees * VIEW_PI / 180;
    x = cx + d * std::cos(a + t);
    y = cy - d * std::sin(a + t);
}

void kest_file_canvas::to_screen(double& x, double& y, int pan_x, int pan_y) const {
    rotate(x, y, m_rotation);
    x += pan_x;
    y += pan_y;
    if (m_zoom > 0) {
        x *= m_zoom;
        y *= m_zoom;
    } else {
        x /= -m_zoom;
        y /= -m_zoom;
    }
}

void kest_file_canvas::to_page(double& x, double& y) const {
    if (m_zoom > 0) {
        x /= m_zoom;
        y /= m_zoom;
    } else {
        x *= -m_zoom;
        y *= -m_zoom;
    }
    x -= m_pan_x;
    y -= m_pan_y;
    rotate(x, y, -m_rotation);
}

void kest_file_canvas::page_to_screen(int& x, int& y) const {
    double fx = x, fy = y;
    to_screen(fx, fy, m_pan_x, m_pan_y);
    x = view_round(fx);
    y = view_round(fy);
}

void kest_file_canvas::screen_to_page(int& x, int& y) const {
    double fx = x, fy = y;
    to_page(fx, fy);
    x = view_round(fx);
    y = view_round(fy);
}

void kest_file_canvas::screen_to_page_float(float& x, float& y) const {
    double fx = x, fy = y;
    to_page(fx, fy);
    x = static_cast<float>(fx);
    y = static_cast<float>(fy);
}

namespace {

template <class Map>
void map_rect(raster::RECT& rect, Map map) {
    int xs[4] = {rect.left, rect.right, rect.right, rect.left};
    int ys[4] = {rect.top, rect.top, rect.bottom, rect.bottom};
    for (int i = 0; i < 4; ++i) map(xs[i], ys[i]);
    rect = {*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4), *std::max_element(xs, xs + 4),
            *std::max_element(ys, ys + 4)};
}

}  // namespace

void kest_file_canvas::page_rect_to_screen(raster::RECT& rect) const {
    map_rect(rect, [this](int& x, int& y) { page_to_screen(x, y); });
}

void kest_file_canvas::screen_rect_to_page(raster::RECT& rect) const {
    map_rect(rect, [this](int& x, int& y) { screen_to_page(x, y); });
}

float kest_file_canvas::scale_to_screen(float length) const {
    return m_zoom > 0 ? length * static_cast<float>(m_zoom) : length / static_cast<float>(-m_zoom);
}

float kest_file_canvas::scale_to_page(float length) const {
    return m_zoom > 0 ? length / static_cast<float>(m_zoom) : length * static_cast<float>(-m_zoom);
}

int kest_file_canvas::hit_page(int client_x, int client_y) const {
    if (!usable() || !m_desktop || !m_desktop->hit(client_x, client_y)) return 0;
    int x = client_x, y = client_y;
    m_desktop->client_to_buffer_point(x, y);
    screen_to_page(x, y);
    return x >= 0 && x < m_page_width && y >= 0 && y < m_page_height;
}

int kest_file_canvas::is_rotated() const {
    return usable() && m_rotation != 0;
}

raster::RECT kest_file_canvas::page_on_screen(int pan_x, int pan_y) const {
    int xs[4] = {0, m_page_width, m_page_width, 0};
    int ys[4] = {0, 0, m_page_height, m_page_height};
    for (int i = 0; i < 4; ++i) {
        double fx = xs[i], fy = ys[i];
        to_screen(fx, fy, pan_x, pan_y);
        xs[i] = view_round(fx);
        ys[i] = view_round(fy);
    }
    return {*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4), *std::max_element(xs, xs + 4),
            *std::max_element(ys, ys + 4)};
}

// The page covers the window on this axis, its far edge strictly beyond the window's.
bool kest_file_canvas::acceptable_x(int pan_x) const {
    const raster::RECT s = page_on_screen(pan_x, m_pan_y);
    const int w = buffer_width();
    return s.right > 0 && s.left < w && s.left <= 0 && s.right > w;
}

bool kest_file_canvas::acceptable_y(int pan_y) const {
    const raster::RECT s = page_on_screen(m_pan_x, pan_y);
    const int h = buffer_height();
    return s.bottom > 0 && s.top < h && s.top <= 0 && s.bottom > h;
}

void kest_file_canvas::clamp_pan() {
    if (!usable()) return;
    if (!acceptable_x(m_pan_x)) m_pan_x = 0;
    if (!acceptable_y(m_pan_y)) m_pan_y = 0;
    const raster::RECT s = page_on_screen(m_pan_x, m_pan_y);
    const int w = buffer_width(), h = buffer_height();
    double cx = m_page_width / 2.0f, cy = m_page_height / 2.0f;
    rotate(cx, cy, m_rotation);
    if (!(s.left < 0 && s.right >= w)) m_pan_x = view_round(scale_to_page(w / 2.0f) - cx);
    if (!(s.top < 0 && s.bottom >= h)) m_pan_y = view_round(scale_to_page(h / 2.0f) - cy);
}

int kest_file_canvas::pan_by(int start_pan_x, int start_pan_y, int& screen_dx, int& screen_dy) {
    if (!usable()) return 0;
    const int candidate_x = static_cast<int>(std::clamp<std::int64_t>(
        static_cast<std::int64_t>(start_pan_x) + view_round(scale_to_page(static_cast<float>(screen_dx))),
        INT32_MIN + 1, INT32_MAX));
    const int candidate_y = static_cast<int>(std::clamp<std::int64_t>(
        static_cast<std::int64_t>(start_pan_y) + view_round(scale_to_page(static_cast<float>(screen_dy))),
        INT32_MIN + 1, INT32_MAX));
    if (candidate_x == m_pan_x && candidate_y == m_pan_y) return 0;
    bool moved = false;
    if (acceptable_x(candidate_x)) {
        moved |= candidate_x != m_pan_x;
        m_pan_x = candidate_x;
    } else {
        screen_dx = 0;
    }
    if (acceptable_y(candidate_y)) {
        moved |= candidate_y != m_pan_y;
        m_pan_y = candidate_y;
    } else {
        screen_dy = 0;
    }
    post_view();
    return moved ? 1 : 0;
}

void kest_file_canvas::zoom_at(int client_x, int client_y, zoom_direction direction) {
    if (!usable()) return;
    int bx = client_x, by = client_y;
    if (m_desktop) m_desktop->client_to_buffer_point(bx, by);
    int px = bx, py = by;
    screen_to_page(px, py);
    if (direction == zoom_direction::In) {
        m_zoom = m_zoom + 1 == -1 ? 1 : m_zoom + 1;
    } else {
        m_zoom = m_zoom == 1 ? -2 : m_zoom - 1;
    }
    double rx = px, ry = py;
    rotate(rx, ry, m_rotation);
    if (m_zoom > 0) {
        m_pan_x = view_round(static_cast<float>(bx) / static_cast<float>(m_zoom) - rx);
        m_pan_y = view_round(static_cast<float>(by) / static_cast<float>(m_zoom) - ry);
    } else {
        m_pan_x = view_round(static_cast<double>(bx) * -m_zoom - rx);
        m_pan_y = view_round(static_cast<double>(by) * -m_zoom - ry);
    }
    clamp_pan();
    post_view();
}

int kest_file_canvas::visible_rects(raster::RECT& buffer_rect, raster::RECT& page_rect,
                                    const raster::RECT* client_rect) const {
    raster::RECT t{0, 0, buffer_width(), buffer_height()};
    if (client_rect) {
        t = *client_rect;
        int x = t.left, y = t.top;
        if (m_desktop) m_desktop->client_to_buffer_point(x, y);
        const int dx = x - t.left, dy = y - t.top;
        t = {t.left + dx, t.top + dy, t.right + dx, t.bottom + dy};
    }
    t = intersect(t, {0, 0, buffer_width(), buffer_height()});
    if (is_empty(t)) return 0;
    buffer_rect = t;
    page_rect = t;
    screen_rect_to_page(page_rect);
    return 1;
}

void kest_file_canvas::render_rect(const raster::RECT* client_rect) {
    if (!usable() || !m_desktop) return;
    // The back buffer is the platform's to present; the view only writes pixels into it.
    raster::packed_dib* buffer = const_cast<kest_desktop*>(m_desktop)->dib();
    if (!buffer) return;
    raster::RECT t, p;
    if (!visible_rects(t, p, client_rect)) return;

    const int w = buffer_width(), h = buffer_height();
    bool outside = false;
    const int corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (const auto& c : corners) {
        int x = c[0], y = c[1];
        screen_to_page(x, y);
        if (x < 0 || x >= m_page_width || y < 0 || y >= m_page_height) outside = true;
    }
    if (outside) fill_around_page(t, buffer);

    if (m_rotation == 0)
        render_straight(t, buffer);
    else
        render_rotated(t, buffer);
    if (outside) draw_border(t, buffer);
}

// The white of the area outside the page. Unrotated and unshrunk, the page copy that follows covers
// exactly the page's blocks, so only the rest of the target is filled instead of all of it twice.
void kest_file_canvas::fill_around_page(const raster::RECT& target, raster::packed_dib* buffer) const {
    if (m_rotation != 0 || m_zoom <= -2) {
        raster::dib_fill(buffer, 0xFFFFFF, &target);
        return;
    }
    const std::int64_t z = m_zoom;
    auto limit = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    const raster::RECT page{limit(z * m_pan_x), limit(z * m_pan_y),
                            limit(z * (std::int64_t(m_pan_x) + m_page_width)),
                            limit(z * (std::int64_t(m_pan_y) + m_page_height))};
    const raster::RECT c = intersect(target, page);
    if (is_empty(c)) {
        raster::dib_fill(buffer, 0xFFFFFF, &target);
        return;
    }
    const raster::RECT bands[4] = {{target.left, target.top, target.right, c.top},
                                   {target.left, c.bottom, target.right, target.bottom},
                                   {target.left, c.top, c.left, c.bottom},
                                   {c.right, c.top, target.right, c.bottom}};
    for (const raster::RECT& band : bands)
        if (!is_empty(band)) raster::dib_fill(buffer, 0xFFFFFF, &band);
}

void kest_file_canvas::render_straight(const raster::RECT& target, raster::packed_dib* buffer) {
    const std::int64_t page_w = m_page_width, page_h = m_page_height;
    const std::int64_t buf_w = raster::dib_width(buffer), buf_h = raster::dib_height(buffer);
    const std::int64_t pan_x = m_pan_x, pan_y = m_pan_y;

    if (m_zoom == 1) {
        const std::int64_t left = std::max<std::int64_t>({target.left - pan_x, 0, -pan_x});
        const std::int64_t top = std::max<std::int64_t>({target.top - pan_y, 0, -pan_y});
        const std::int64_t right = std::min<std::int64_t>({target.right - pan_x, page_w, buf_w - pan_x});
        const std::int64_t bottom = std::min<std::int64_t>({target.bottom - pan_y, page_h, buf_h - pan_y});
        if (left >= right || top >= bottom) return;
        const row_walk dst(buffer), src(m_image);
        const std::int64_t bytes = 3 * (right - left);
        if (left == 0 && left + pan_x == 0 && bytes == raster::dib_stride(buffer) &&
            bytes == raster::dib_stride(m_image)) {
            // Whole unpadded rows on both sides: the rows are one block of memory, copied at once.
            std::memcpy(dst(bottom - 1 + pan_y), src(bottom - 1),
                        static_cast<std::size_t>(bytes * (bottom - top)));
            return;
        }
        for (std::int64_t y = top; y < bottom; ++y)
            std::memcpy(dst(y + pan_y) + 3 * (left + pan_x), src(y) + 3 * left,
                        static_cast<std::size_t>(3 * (right - left)));
        return;
    }

    if (m_zoom <= -2) {
        const std::int64_t a = -static_cast<std::int64_t>(m_zoom);
        raster::RECT mapped = target;
        screen_rect_to_page(mapped);
        raster::RECT q = intersect({0, 0, m_page_width, m_page_height}, mapped);
        if (is_empty(q)) return;
        const std::int64_t left = align_low(q.left, pan_x, a), top = align_low(q.top, pan_y, a);
        const std::int64_t right = align_high(q.right, pan_x, a), bottom = align_high(q.bottom, pan_y, a);
        const std::int64_t cols = (right - left) / a, rows = (bottom - top) / a;
        const std::int64_t dst_x = (left + pan_x) / a, dst_y = (top + pan_y) / a;
        const bool inside = left >= 0 && top >= 0 && left + a * (cols - 1) < page_w &&
                            top + a * (rows - 1) < page_h && dst_x >= 0 && dst_y >= 0 &&
                            dst_x + cols <= buf_w && dst_y + rows <= buf_h;
        const row_walk dst_rows(buffer), src_rows(m_image);
        for (std::int64_t i = 0; i < rows; ++i) {
            const std::int64_t sy = top + a * i, dy = dst_y + i;
            if (!inside && (sy < 0 || sy >= page_h || dy < 0 || dy >= buf_h)) continue;
            const std::uint8_t* src = src_rows(sy);
            std::uint8_t* dst = dst_rows(dy);
            for (std::int64_t j = 0; j < cols; ++j) {
                const std::int64_t sx = left + a * j, dx = dst_x + j;
                if (!inside && (sx < 0 || sx >= page_w || dx < 0 || dx >= buf_w)) continue;
                std::memcpy(dst + 3 * dx, src + 3 * sx, 3);
            }
        }
        return;
    }

    // Magnified: the rectangle grows outward to whole z x z blocks, so no block is left half-stale.
    const std::int64_t z = m_zoom;
    std::int64_t tl = target.left, tt = target.top, tr = target.right, tb = target.bottom;
    if (tl % z) tl = z * (tl / z - 1);
    if (tt % z) tt = z * (tt / z - 1);
    if (tr % z) tr = z * (tr / z + 1);
    if (tb % z) tb = z * (tb / z + 1);
    const std::int64_t page_left = tl / z - pan_x, page_top = tt / z - pan_y;
    const std::int64_t cols = (tr - tl) / z, rows = (tb - tt) / z;
    const bool inside = page_left >= 0 && page_top >= 0 && page_left + cols <= page_w &&
                        page_top + rows <= page_h && tl >= 0 && tt >= 0 && tr <= buf_w && tb <= buf_h;
    if (inside) {
        // Each source row is widened once into its first target row; the other z - 1 rows copy it.
        const std::size_t row_bytes = static_cast<std::size_t>(3 * z * cols);
        const row_walk dst_rows(buffer), src_rows(m_image);
        for (std::int64_t i = 0; i < rows; ++i) {
            const std::int64_t sy = page_top + i;
            const std::uint8_t* src = src_rows(sy) + 3 * page_left;
            const std::int64_t dy = z * (sy + pan_y);
            std::uint8_t* first = dst_rows(dy) + 3 * z * (page_left + pan_x);
            std::uint8_t* d = first;
            for (std::int64_t j = 0; j < cols; ++j, src += 3)
                for (std::int64_t m = 0; m < z; ++m, d += 3) {
                    d[0] = src[0];
                    d[1] = src[1];
                    d[2] = src[2];
                }
            for (std::int64_t k = 1; k < z; ++k)
                std::memcpy(dst_rows(dy + k) + 3 * z * (page_left + pan_x), first, row_bytes);
        }
        return;
    }
    for (std::int64_t i = 0; i < rows; ++i) {
        const std::int64_t sy = page_top + i;
        if (sy < 0 || sy >= page_h) continue;
        const std::uint8_t* src = row_of(m_image, static_cast<int>(sy));
        for (std::int64_t k = 0; k < z; ++k) {
            const std::int64_t dy = z * (sy + pan_y) + k;
            if (dy < 0 || dy >= buf_h) continue;
            std::uint8_t* dst = row_of(buffer, static_cast<int>(dy));
            for (std::int64_t j = 0; j < cols; ++j) {
                const std::int64_t sx = page_left + j;
                if (sx < 0 || sx >= page_w) continue;
                const std::uint8_t* s = src + 3 * sx;
                std::int64_t dx = z * (sx + pan_x);
                for (std::int64_t m = 0; m < z; ++m, ++dx) {
                    if (dx < 0 || dx >= buf_w) continue;
                    std::memcpy(dst + 3 * dx, s, 3);
                }
            }
        }
    }
}

void kest_file_canvas::render_rotated(const raster::RECT& target, raster::packed_dib* buffer) {
    raster::RECT s{0, 0, m_page_width, m_page_height};
    page_rect_to_screen(s);
    const raster::RECT r = intersect(s, target);
    if (is_empty(r)) return;
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint8_t* dst = row_of(buffer, y);
        bool copied = false;
        for (int x = r.left; x < r.right; ++x) {
            int px = x, py = y;
            screen_to_page(px, py);
            if (px < 0 || px >= m_page_width || py < 0 || py >= m_page_height) {
                if (copied) break;
                continue;
            }
            std::memcpy(dst + 3 * x, row_of(m_image, py) + 3 * px, 3);
            copied = true;
        }
    }
}

void kest_file_canvas::draw_border(const raster::RECT& target, raster::packed_dib* buffer) const {
    auto plot = [&](std::int64_t x, std::int64_t y) {
        if (x >= target.left && x < target.right && y >= target.top && y < target.bottom)
            put_pixel(buffer, static_cast<int>(x), static_cast<int>(y), BORDER_COLOUR);
    };
    if (m_rotation == 0) {
        raster::RECT s{0, 0, m_page_width, m_page_height};
        page_rect_to_screen(s);
        // Tested against the outline's own box rather than the page's, so that a partial render that
        // holds only border pixels draws them as the full render does.
        auto widen = [](std::int32_t v, int by) {
            return static_cast<std::int32_t>(
                std::clamp<std::int64_t>(std::int64_t(v) + by, INT32_MIN, INT32_MAX));
        };
        if (is_empty(intersect({widen(s.left, -2), widen(s.top, -2), widen(s.right, 2), widen(s.bottom, 2)},
                               target)))
            return;
        // The outline of (left - 2, top - 2, right + 2, bottom + 2), its far edges on right + 1 and
        // bottom + 1: two pixels clear of the page on every side.
        const std::int64_t l = std::int64_t(s.left) - 2, t = std::int64_t(s.top) - 2;
        const std::int64_t r = std::int64_t(s.right) + 1, b = std::int64_t(s.bottom) + 1;
        // Only the lines that cross the target are walked.
        const std::int64_t x0 = std::max<std::int64_t>(l, target.left),
                           x1 = std::min<std::int64_t>(r, target.right - 1);
        for (const std::int64_t y : {t, b})
            if (y >= target.top && y < target.bottom)
                for (std::int64_t x = x0; x <= x1; ++x) plot(x, y);
        const std::int64_t y0 = std::max<std::int64_t>(t, target.top),
                           y1 = std::min<std::int64_t>(b, target.bottom - 1);
        for (const std::int64_t x : {l, r})
            if (x >= target.left && x < target.right)
                for (std::int64_t y = y0; y <= y1; ++y) plot(x, y);
        return;
    }
    const int xs[4] = {-1, m_page_width, m_page_width, -1};
    const int ys[4] = {-1, -1, m_page_height, m_page_height};
    for (int e = 0; e < 4; ++e) {
        int ax = xs[e], ay = ys[e], bx = xs[(e + 1) % 4], by = ys[(e + 1) % 4];
        page_to_screen(ax, ay);
        page_to_screen(bx, by);
        const raster::RECT box{std::min(ax, bx), std::min(ay, by), std::max(ax, bx) + 1,
                               std::max(ay, by) + 1};
        if (is_empty(intersect(box, target))) continue;
        const std::int64_t steps =
            std::max<std::int64_t>(std::llabs(std::int64_t(bx) - ax), std::llabs(std::int64_t(by) - ay));
        if (steps > 4 * (std::int64_t(target.right) + target.bottom)) continue;  // far off-screen mapping
        for (std::int64_t k = 0; k <= steps; ++k) {
            const double f = steps ? static_cast<double>(k) / steps : 0;
            plot(std::llround(ax + f * (bx - static_cast<double>(ax))),
                 std::llround(ay + f * (by - static_cast<double>(ay))));
        }
    }
}

raster::RECT view_repaint_rect(const document_view* view, const raster::RECT& client) {
    const auto* canvas = dynamic_cast<const kest_file_canvas*>(view);
    const int zoom = view ? view->zoom() : 1;
    if (zoom == 1 && !(canvas && canvas->is_rotated())) return client;
    const int grow = std::max(1, zoom < 0 ? -zoom : zoom);
    return {client.left - grow, client.top - grow, client.right + grow, client.bottom + grow};
}

}  // namespace board
