#pragma once
// Where the calibration targets go on the screen, how a sampled calibration becomes a mapper, and the
// check of a point list read back from the device's memory.

#include <span>

#include "engine/calib/calib_mapper.h"
#include "engine/calib/calib_types.h"

namespace engine {

// One monitor as the platform lists it, in root-window (virtual screen) pixels.
struct MonitorInfo {
    PixelRect rect;
    bool is_primary = false;  // the platform's own idea of the primary screen
};

// The monitor rectangles of the calibration: the primary one (the monitor whose rectangle begins at
// (0, 0)) and the second one (the last other monitor listed).
struct MonitorRects {
    PixelRect primary;
    PixelRect second;
    int count = 0;
};

// Under X11 no monitor need begin at (0, 0); then the platform's primary screen (or the first listed) is the
// primary rectangle.
MonitorRects EnumMonitorRects(std::span<const MonitorInfo> monitors);

// Display mode 2 puts the targets on the second monitor when there is one.
inline constexpr int DISPLAY_MODE_SECOND_MONITOR = 2;

struct CalibTargets {
    std::array<PixelPoint, MAX_CALIB_POINTS> points{};
    int count = 0;
    PixelRect monitor;  // the rectangle the targets were laid out on; also the output's detect rectangle
    std::span<const PixelPoint> list() const { return {points.data(), static_cast<std::size_t>(count)}; }
};

// The target grid for `grid` on the monitor chosen by `mode`, in the order of `layout`. Targets are inset by
// the margins (fractions of the monitor's size) and carry the monitor's origin, so they are root pixels.
CalibTargets MakeTargets(CalibLayout layout, int mode, const MonitorRects& monitors, CalibGrid grid,
                         const CalibParams& params);

// The sampled user area widened by the profile's margin factors.
PixelRect WidenUserArea(const PixelRect& area, const CalibParams& params);

// Builds `mapper` from raw samples (lens-corrected here) and the targets they were sampled for; the widened
// user area becomes the mapper's target rectangle and is returned in `stored_area`. 1 on success, else 0.
int BuildCalibration(CCalibMapper& mapper, CalibLayout layout, std::span<const CalibPoint> samples,
                     std::span<const PixelPoint> targets, const PixelRect& user_area,
                     const CalibParams& params, PixelRect& stored_area);

inline constexpr int ROM_LIST_USABLE = 0;
inline constexpr int ROM_LIST_UNUSABLE = 2;
// Upper bound on the count a sane device memory holds in slot 0.
inline constexpr int ROM_LIST_MAX_STORED_COUNT = 100;

// `slots` is the device memory as read: slot 0 holds (count, 0), slots 1..count the points. `count` becomes
// the stored count corrected to a grid size. ROM_LIST_USABLE or ROM_LIST_UNUSABLE; a corrected count that
// needs more slots than were read is unusable.
int IsRomPointListValid(std::span<const PixelPoint> slots, int width, int height, int& count);

}  // namespace engine
