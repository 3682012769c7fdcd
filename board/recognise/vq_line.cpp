#include "board/recognise/vq_line.h"

#include <vector>

namespace board {

bool vq_line::add(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    const vq_segment next{x0, y0, x1, y1};
    if (m_count > 0) {
        vq_segment& last = m_segments[static_cast<std::size_t>(m_count - 1)];
        const std::int32_t turn = vq_angle_difference(vq_direction(next.start(), next.end()),
                                                      vq_direction(last.start(), last.end()));
        if (next.length() < MERGE_LENGTH_PX || turn < MERGE_TURN_DEG) {
            last.x1 = x1;
            last.y1 = y1;
            return true;
        }
    }
    if (m_count >= MAX_SEGMENTS) return false;
    m_segments[static_cast<std::size_t>(m_count++)] = next;
    return true;
}

void vq_line::remove(std::int32_t i) {
    if (i < 0 || i >= m_count) return;
    for (std::int32_t k = i; k + 1 < m_count; ++k)
        m_segments[static_cast<std::size_t>(k)] = m_segments[static_cast<std::size_t>(k + 1)];
    --m_count;
}

raster::rgn_region* vq_rline::to_region() const {
    if (count() <= 1) return nullptr;
    std::vector<raster::dib_point> points;
    for (std::int32_t i = 0; i < count(); ++i) points.push_back({(*this)[i].x0, (*this)[i].y0});
    points.push_back({(*this)[count() - 1].x1, (*this)[count() - 1].y1});
    return raster::rgn_from_polygon(points.data(), static_cast<int>(points.size()));
}

}  // namespace board
