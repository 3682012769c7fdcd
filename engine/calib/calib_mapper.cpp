#include "engine/calib/calib_mapper.h"

#include <algorithm>
#include <cmath>

#include "engine/calib/float_to_int.h"

namespace engine {
namespace {

// How far the outer ring of cells reaches beyond the sampled grid, for the lookup only.
constexpr float DEVICE_WIDEN_UNITS = 500.0f;
constexpr float SCREEN_WIDEN_PX = 50.0f;

double cross(const CalibPoint& o, const CalibPoint& a, const CalibPoint& b) {
    return (static_cast<double>(a.x) - o.x) * (static_cast<double>(b.y) - o.y) -
           (static_cast<double>(a.y) - o.y) * (static_cast<double>(b.x) - o.x);
}

// The quad (top-left, top-right, bottom-right, bottom-left) must run left to right and top to bottom and
// be strictly convex. For such a quad every corner lies outside the triangle of the other three, and the
// square-to-quad construction never divides by zero.
bool ValidateCell(const Quad& q) {
    for (const CalibPoint& p : q)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    const CalibPoint &tl = q[0], &tr = q[1], &br = q[2], &bl = q[3];
    if (!(tl.x < tr.x && bl.x < br.x && tl.y < bl.y && tr.y < br.y)) return false;
    int positive = 0, negative = 0;
    for (int i = 0; i < 4; ++i) {
        const double c = cross(q[i], q[(i + 1) % 4], q[(i + 2) % 4]);
        if (c > 0)
            ++positive;
        else if (c < 0)
            ++negative;
        else
            return false;
    }
    return positive == 4 || negative == 4;
}

bool in_grid_range(int n) {
    return n >= 1 && n <= MAX_CALIB_POINTS;
}

}  // namespace

CalibGrid calib_grid_for(int n) {
    if (in_grid_range(n))
        for (int r = 2; r <= MAX_CALIB_ROWS; ++r)
            for (int k = 0; k <= 2; ++k)
                if (8 - k > r && r * (r + k) == n) return CalibGrid{r, r + k};
    return CalibGrid{3, 3};
}

bool is_calib_grid_size(int n) {
    return calib_grid_for(n).count() == n;
}

int calib_point_index(CalibLayout layout, CalibGrid grid, int row, int column) {
    if (layout == CalibLayout::Rows) return row * grid.columns + column;
    const int along = (column % 2 == 0) ? row : grid.rows - 1 - row;
    return column * grid.rows + along;
}

CCalibMapper::CCalibMapper() {
    SetGridSize(9);
}

void CCalibMapper::SetGridSize(int point_count) {
    m_grid = calib_grid_for(point_count);
}

void CCalibMapper::set_device_size(int width, int height) {
    m_device_width = width;
    m_device_height = height;
}

int CCalibMapper::fail(CalibBuildError e) {
    m_last_error = e;
    m_valid = false;
    m_cell_count = 0;
    return 0;
}

int CCalibMapper::BuildSnake(std::span<const CalibPoint> d, std::span<const PixelPoint> t) {
    return Build(CalibLayout::ColumnSnake, d, t);
}

int CCalibMapper::BuildRows(std::span<const CalibPoint> d, std::span<const PixelPoint> t) {
    return Build(CalibLayout::Rows, d, t);
}

int CCalibMapper::DetectOrientation(CalibLayout layout, std::span<const CalibPoint> points) const {
    // P is the top-left target's sample, Q the bottom-right target's.
    const int n = m_grid.count();
    int q_index = n - 1;
    if (layout == CalibLayout::ColumnSnake && m_grid.columns % 2 == 0)
        q_index = m_grid.rows * (m_grid.columns - 1);
    const CalibPoint& p = points[0];
    const CalibPoint& q = points[q_index];
    return (p.y >= q.y ? 2 : 0) | (p.x >= q.x ? 1 : 0);
}

CalibPoint CCalibMapper::orient(float x, float y) const {
    const float w = static_cast<float>(m_device_width), h = static_cast<float>(m_device_height);
    switch (m_orientation) {
        case 1:
            return {w - x, y};
        case 2:
            return {h - y, x};  // the camera turned a quarter: a rotation, not a flip
        case 3:
            return {w - x, h - y};
        default:
            return {x, y};
    }
}

PixelPoint CCalibMapper::unorient(int x, int y) const {
    switch (m_orientation) {
        case 1:
            return {m_device_width - x, y};
        case 2:
            return {y, m_device_height - x};
        case 3:
            return {m_device_width - x, m_device_height - y};
        default:
            return {x, y};
    }
}

int CCalibMapper::Build(CalibLayout layout, std::span<const CalibPoint> device_points,
                        std::span<const PixelPoint> targets) {
    m_valid = false;
    m_last_error = CalibBuildError::None;
    const CalibGrid g = m_grid;
    const int n = g.count();
    if (static_cast<int>(device_points.size()) < n || static_cast<int>(targets.size()) < n)
        return fail(CalibBuildError::TooFewPoints);

    m_orientation = DetectOrientation(layout, device_points);

    // Measured (oriented) device points and targets, and their widened copies, on the grid. The screen
    // side widens from the target rectangle, but never inwards past an outer target: a rectangle that does
    // not enclose the targets (a user area not yet known is all zeros) would otherwise fold the outer cells'
    // lookup regions over and fail the build.
    const float left = static_cast<float>(m_target_rect.left),
                right = static_cast<float>(m_target_rect.right);
    const float top = static_cast<float>(m_target_rect.top),
                bottom = static_cast<float>(m_target_rect.bottom);
    CalibPoint dev[MAX_CALIB_ROWS][MAX_CALIB_ROWS], tgt[MAX_CALIB_ROWS][MAX_CALIB_ROWS];
    CalibPoint wdev[MAX_CALIB_ROWS][MAX_CALIB_ROWS], wtgt[MAX_CALIB_ROWS][MAX_CALIB_ROWS];
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.columns; ++c) {
            const int i = calib_point_index(layout, g, r, c);
            dev[r][c] = orient(device_points[i].x, device_points[i].y);
            tgt[r][c] = {static_cast<float>(targets[i].x), static_cast<float>(targets[i].y)};
            wdev[r][c] = dev[r][c];
            wtgt[r][c] = tgt[r][c];
            if (c == 0) {
                wdev[r][c].x = -DEVICE_WIDEN_UNITS;
                wtgt[r][c].x = std::min(left, tgt[r][c].x) - SCREEN_WIDEN_PX;
            }
            if (c == g.columns - 1) {
                wdev[r][c].x = static_cast<float>(m_device_width) + DEVICE_WIDEN_UNITS;
                wtgt[r][c].x = std::max(right, tgt[r][c].x) + SCREEN_WIDEN_PX;
            }
            if (r == 0) {
                wdev[r][c].y = -DEVICE_WIDEN_UNITS;
                wtgt[r][c].y = std::min(top, tgt[r][c].y) - SCREEN_WIDEN_PX;
            }
            if (r == g.rows - 1) {
                wdev[r][c].y = static_cast<float>(m_device_height) + DEVICE_WIDEN_UNITS;
                wtgt[r][c].y = std::max(bottom, tgt[r][c].y) + SCREEN_WIDEN_PX;
            }
        }

    int cell = 0;
    for (int r = 0; r + 1 < g.rows; ++r)
        for (int c = 0; c + 1 < g.columns; ++c, ++cell) {
            auto quad = [&](CalibPoint(&a)[MAX_CALIB_ROWS][MAX_CALIB_ROWS]) {
                return Quad{a[r][c], a[r][c + 1], a[r + 1][c + 1], a[r + 1][c]};
            };
            const Quad device = quad(dev), screen = quad(tgt);
            const Quad wide_device = quad(wdev), wide_screen = quad(wtgt);
            if (!ValidateCell(device) || !ValidateCell(wide_device) || !ValidateCell(screen) ||
                !ValidateCell(wide_screen))
                return fail(CalibBuildError::NotConvex);
            // The transform comes from the measured corners and the targets themselves, so that a touch on
            // a target lands on it; the widened corners only decide which cell a point belongs to.
            if (!m_cells[cell].SetQuads(device, screen)) return fail(CalibBuildError::NotConvex);
            if (!m_device_regions[cell].set(wide_device) || !m_screen_regions[cell].set(wide_screen))
                return fail(CalibBuildError::NoRegion);
        }
    m_cell_count = cell;
    m_valid = true;
    return 1;
}

void CCalibMapper::DeviceToScreen(float x, float y, float& sx, float& sy) const {
    sx = sy = NO_MAPPING_F;
    if (!m_valid || !std::isfinite(x) || !std::isfinite(y)) return;
    const CalibPoint p = orient(x, y);
    const int ix = trunc_to_int(p.x), iy = trunc_to_int(p.y);
    for (int i = 0; i < m_cell_count; ++i)
        if (m_device_regions[i].contains(ix, iy)) {
            float ox, oy;
            if (m_cells[i].Apply(p.x, p.y, ox, oy)) {
                sx = ox;
                sy = oy;
            }
            return;
        }
}

PixelPoint CCalibMapper::ScreenToDevice(int x, int y) const {
    const PixelPoint none{NO_MAPPING, NO_MAPPING};
    if (!m_valid) return none;
    for (int i = 0; i < m_cell_count; ++i)
        if (m_screen_regions[i].contains(x, y)) {
            float dx, dy;
            if (!m_cells[i].ApplyInverse(static_cast<float>(x), static_cast<float>(y), dx, dy)) return none;
            // Far beyond the device the result means nothing (and would overflow the flips).
            if (std::fabs(dx) > QuadRegion::MAX_COORDINATE || std::fabs(dy) > QuadRegion::MAX_COORDINATE)
                return none;
            return unorient(trunc_to_int(dx), trunc_to_int(dy));
        }
    return none;
}

}  // namespace engine
