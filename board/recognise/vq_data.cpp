#include "board/recognise/vq_data.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "raster/draw/draw.h"
#include "raster/text/text_draw.h"

namespace board {

std::string vq_format(const char* format, ...) {
    char buffer[vq_data::TEXT_CAPACITY];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

void vq_data::init() {
    m_points.reset();
    m_spacing = MIN_SPACING_PX;
    set_text(INITIAL_TEXT);
}

void vq_data::clear() {
    m_points.reset();
    m_text.clear();
}

void vq_data::set_text(const char* text) {
    m_text.assign(text, std::min(std::strlen(text), TEXT_CAPACITY - 1));
}

int vq_data::add_point(std::int32_t x, std::int32_t y, vq_spacing spacing) {
    const vq_point p{x, y};
    const std::span<const vq_point> held = points();
    if (spacing == vq_spacing::Checked && !held.empty() && vq_distance(held.back(), p) < m_spacing) return 0;
    return m_points.append(x, y);
}

vq_bounds vq_data::bounds() const {
    const std::span<const vq_point> pts = points();
    if (pts.empty()) return {};
    std::int64_t left = pts[0].x, right = left, top = pts[0].y, bottom = top;
    for (const vq_point& p : pts) {
        left = std::min<std::int64_t>(left, p.x);
        right = std::max<std::int64_t>(right, p.x);
        top = std::min<std::int64_t>(top, p.y);
        bottom = std::max<std::int64_t>(bottom, p.y);
    }
    auto clamp32 = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return {clamp32(left - 1), clamp32(top - 1), clamp32(right + 2), clamp32(bottom + 2)};
}

void vq_data::draw_overlay(raster::packed_dib* dib) const {
    const std::span<const vq_point> pts = points();
    for (std::size_t i = 1; i < pts.size(); ++i)
        raster::dib_draw_line(dib, pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y, 0, 1.0f, true,
                              raster::Dotted::Yes);
    if (m_text.empty()) return;
    const raster::RECT box{0, 0, 200, 20};
    raster::dib_fill(dib, 0xFFFFFF, &box);
    raster::dib_draw_text_blue(dib, m_text);
}

std::int32_t vq_data::run_direction(std::size_t first, std::size_t last) const {
    const std::span<const vq_point> pts = points();
    const double height = m_screen.height;
    const double n = static_cast<double>(last - first + 1);
    double sum_x = 0, sum_y = 0, sum_xx = 0, sum_xy = 0;
    for (std::size_t i = first; i <= last; ++i) {
        const double x = pts[i].x;
        const double y = height - pts[i].y;
        sum_x += x;
        sum_y += y;
        sum_xx += x * x;
        sum_xy += x * y;
    }
    const double mean_x = sum_x / n;
    const double sxx = sum_xx - n * mean_x * mean_x;
    const vq_point start = pts[first];
    const vq_point end = pts[last];
    // A vertical run has no slope: its line is simply first point to last point.
    if (std::fabs(sxx) <= 0.01) return vq_direction(start, end);
    const double slope = (sum_xy - mean_x * sum_y) / sxx;
    const double at_end = sum_y / n - slope * mean_x + slope * end.x;
    const double end_y = height - static_cast<double>(vq_trunc(at_end));
    return vq_direction(static_cast<double>(end.x) - start.x, end_y - start.y);
}

int vq_data::segment(vq_line& out) {
    out.clear();
    const std::span<const vq_point> pts = points();
    const std::size_t n = pts.size();
    if (n < 2) return 0;
    std::size_t run = 0;
    for (std::size_t i = 1; i < n; ++i) {
        const std::int32_t a = vq_direction(pts[i - 1], pts[i]);
        const std::int32_t b = i - run > 1 ? run_direction(run, i - 1) : a;
        if (vq_angle_difference(a, b) >= SPLIT_TURN_DEG) {
            if (i - run > 1) out.add(pts[run].x, pts[run].y, pts[i - 1].x, pts[i - 1].y);
            // The run restarts at the corner; point i then joins a one-point run and never splits again.
            run = i - 1;
        }
    }
    out.add(pts[run].x, pts[run].y, pts[n - 1].x, pts[n - 1].y);

    if (out.count() > 1) {
        vq_segment& last = out[out.count() - 1];
        const vq_segment& first = out[0];
        if (vq_distance(last.end(), first.start()) <= CLOSE_DISTANCE_PX) {
            last.x1 = first.x0;
            last.y1 = first.y0;
        }
    }
    m_text = vq_format("Line(line=%d)", out.count());
    return 1;
}

}  // namespace board
