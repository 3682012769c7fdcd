#include "board/recognise/vq_line.h"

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

}  // namespace board
