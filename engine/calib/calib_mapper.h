#pragma once
// The calibration grid: R x C calibration points (device positions sampled for a grid of screen targets)
// form x (C-1) cells, each mapping its device quadrilateral onto its screen quadrilateral with a
// projective transform. The outer ring of cells is widened for the lookup only, so that a touch outside
// the sampled grid still finds its outer cell and extrapolates through that cell's transform.
//
// Built on the UI thread while the device threads are stopped; afterwards DeviceToScreen and
// ScreenToDevice only read, allocate nothing, and may run on any one thread.

#include <array>
#include <span>

#include "engine/calib/calib_types.h"
#include "engine/calib/perspective.h"
#include "engine/calib/quad_region.h"

namespace engine {

// Order of the calibration points: column by column, downwards in even columns and upwards in odd ones;
// or row by row, left to right.
enum class CalibLayout { ColumnSnake, Rows };

inline constexpr int MAX_CALIB_ROWS = 7;
inline constexpr int MAX_CALIB_POINTS = 49;
inline constexpr int MAX_CALIB_CELLS = 36;

// Rows and columns of the grid for a point count; a count that is no grid size is 9 (3 x 3).
struct CalibGrid {
    int rows = 3;
    int columns = 3;
    int count() const { return rows * columns; }
};
CalibGrid calib_grid_for(int point_count);
// True when `point_count` is one of 4, 6, 8, 9, 12, 15, 16, 20, 24, 25, 30, 35, 36, 42, 49.
bool is_calib_grid_size(int point_count);

// Why the last build failed (0 when it did not).
enum class CalibBuildError : int {
    None = 0,
    TooFewPoints = -1,  // fewer points or targets than the grid needs
    NoRegion = -4,      // a cell's lookup region could not be made
    NotConvex = -5,     // a cell is not convex or not ordered
};

class CCalibMapper {
public:
    CCalibMapper();
    virtual ~CCalibMapper() = default;

    void SetGridSize(int point_count);
    CalibGrid grid() const { return m_grid; }

    // Device size in device units: the orientation flips and the widening use it.
    void set_device_size(int width, int height);
    void set_target_rect(const PixelRect& r) { m_target_rect = r; }
    const PixelRect& target_rect() const { return m_target_rect; }

    // 1 on success, 0 on failure (last_error() says why); the valid flag keeps the result.
    int BuildSnake(std::span<const CalibPoint> device_points, std::span<const PixelPoint> targets);
    int BuildRows(std::span<const CalibPoint> device_points, std::span<const PixelPoint> targets);
    int Build(CalibLayout layout, std::span<const CalibPoint> device_points,
              std::span<const PixelPoint> targets);

    // NO_MAPPING_F in both when there is no mapping for the point.
    void DeviceToScreen(float x, float y, float& sx, float& sy) const;
    // (NO_MAPPING, NO_MAPPING) when there is no mapping for the point.
    PixelPoint ScreenToDevice(int x, int y) const;

    bool valid() const { return m_valid; }
    int orientation() const { return m_orientation; }
    CalibBuildError last_error() const { return m_last_error; }
    void invalidate() { m_valid = false; }

private:
    int DetectOrientation(CalibLayout layout, std::span<const CalibPoint> points) const;
    CalibPoint orient(float x, float y) const;
    PixelPoint unorient(int x, int y) const;
    int fail(CalibBuildError e);

    CalibGrid m_grid;
    int m_orientation = 0;
    bool m_valid = false;
    CalibBuildError m_last_error = CalibBuildError::None;
    int m_device_width = 800;
    int m_device_height = 600;
    PixelRect m_target_rect;
    int m_cell_count = 0;
    std::array<CPerspective, MAX_CALIB_CELLS> m_cells;
    std::array<QuadRegion, MAX_CALIB_CELLS> m_device_regions;
    std::array<QuadRegion, MAX_CALIB_CELLS> m_screen_regions;
};

// Index of grid point (row, column) in a point list of the given layout.
int calib_point_index(CalibLayout layout, CalibGrid grid, int row, int column);

}  // namespace engine
