#include "engine/calib/quad_region.h"

#include <algorithm>
#include <cmath>

#include "engine/calib/float_to_int.h"

namespace engine {

bool QuadRegion::set(const std::array<CalibPoint, 4>& corners) {
    clear();
    int xs[4], ys[4];
    for (int i = 0; i < 4; ++i) {
        const float x = corners[i].x, y = corners[i].y;
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > MAX_COORDINATE ||
            std::fabs(y) > MAX_COORDINATE)
            return false;
        xs[i] = trunc_to_int(x);
        ys[i] = trunc_to_int(y);
        m_x2[i] = 2LL * xs[i];
        m_y2[i] = 2LL * ys[i];
    }
    m_left = *std::min_element(xs, xs + 4);
    m_right = *std::max_element(xs, xs + 4) - 1;
    m_top = *std::min_element(ys, ys + 4);
    m_bottom = *std::max_element(ys, ys + 4) - 1;
    m_empty = m_left > m_right || m_top > m_bottom;
    return true;
}

bool QuadRegion::contains(int x, int y) const {
    if (m_empty || x < m_left || x > m_right || y < m_top || y > m_bottom) return false;
    const long long px = 2LL * x + 1, py = 2LL * y + 1;
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++) {
        const long long yi = m_y2[i], yj = m_y2[j];
        if ((yi > py) == (yj > py)) continue;
        // The edge crosses the horizontal line through the centre; count it when the crossing lies to
        // the right: px < xi + (xj - xi) (py - yi) / (yj - yi), compared without division.
        const long long lhs = (px - m_x2[i]) * (yj - yi);
        const long long rhs = (m_x2[j] - m_x2[i]) * (py - yi);
        if (yj > yi ? lhs < rhs : lhs > rhs) inside = !inside;
    }
    return inside;
}

}  // namespace engine
