#pragma once
// A filled quadrilateral on the integer grid, the cell lookup of the calibration mapper. Vertices are
// truncated to integers; cell (x, y) is inside when its centre (x + 0.5, y + 0.5) lies inside the polygon by
// the even-odd rule. Because no centre can share a vertex's y, two quadrilaterals with a common edge split
// the cells along it exactly: none is in both, none in neither.

#include <array>

#include "engine/calib/calib_types.h"

namespace engine {

class QuadRegion {
public:
    // False (and an empty region) when a vertex is not finite or lies beyond +-MAX_COORDINATE.
    [[nodiscard]] bool set(const std::array<CalibPoint, 4>& corners);
    void clear() { *this = QuadRegion{}; }
    bool contains(int x, int y) const;
    bool empty() const { return m_empty; }

    static constexpr int MAX_COORDINATE = 1 << 20;

private:
    // Doubled coordinates, so that cell centres are odd integers and every test is exact.
    std::array<long long, 4> m_x2{};
    std::array<long long, 4> m_y2{};
    int m_left = 0, m_top = 0, m_right = -1, m_bottom = -1;  // cell bounds, inclusive
    bool m_empty = true;
};

}  // namespace engine
