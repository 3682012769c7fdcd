#include "engine/calib/calib_targets.h"

#include <algorithm>
#include <limits>

#include "engine/calib/float_to_int.h"
#include "engine/calib/lens.h"

namespace engine {
namespace {

int saturated(long long v) {
    return static_cast<int>(
        std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

MonitorRects EnumMonitorRects(std::span<const MonitorInfo> monitors) {
    MonitorRects out;
    out.count = static_cast<int>(monitors.size());
    int primary = -1;
    for (int i = 0; i < out.count; ++i)
        if (monitors[i].rect.left == 0 && monitors[i].rect.top == 0) primary = i;
    if (primary < 0)
        for (int i = 0; i < out.count && primary < 0; ++i)
            if (monitors[i].is_primary) primary = i;
    if (primary < 0 && out.count > 0) primary = 0;
    for (int i = 0; i < out.count; ++i) {
        if (i == primary)
            out.primary = monitors[i].rect;
        else
            out.second = monitors[i].rect;
    }
    return out;
}

CalibTargets MakeTargets(CalibLayout layout, int mode, const MonitorRects& monitors, CalibGrid grid,
                         const CalibParams& params) {
    CalibTargets t;
    t.monitor =
        (monitors.count > 1 && mode == DISPLAY_MODE_SECOND_MONITOR) ? monitors.second : monitors.primary;
    // In 64 bits: margins from the profile may be anything, and a target that lands beyond the int range
    // is held at its end (the build then refuses such a grid) instead of overflowing.
    const long long w = t.monitor.width(), h = t.monitor.height();
    const long long mx = trunc_to_int(static_cast<double>(w) * params.target_margin_x, 0);
    const long long my = trunc_to_int(static_cast<double>(h) * params.target_margin_y, 0);
    auto column_x = [&](long long c) {
        return c == grid.columns - 1 ? w - mx : mx + c * (w - 2 * mx) / (grid.columns - 1);
    };
    auto row_y = [&](long long r) {
        return r == grid.rows - 1 ? h - my : my + r * (h - 2 * my) / (grid.rows - 1);
    };
    t.count = grid.count();
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < grid.columns; ++c)
            t.points[calib_point_index(layout, grid, r, c)] = {saturated(t.monitor.left + column_x(c)),
                                                               saturated(t.monitor.top + row_y(r))};
    return t;
}

PixelRect WidenUserArea(const PixelRect& a, const CalibParams& p) {
    auto grow = [](long long span, float factor) -> long long {
        return trunc_to_int(static_cast<double>(span) * (static_cast<double>(factor) - 1.0) / 2.0, 0);
    };
    const long long w = static_cast<long long>(a.right) - a.left,
                    h = static_cast<long long>(a.bottom) - a.top;
    return PixelRect{saturated(a.left - grow(w, p.area_factor_left)),
                     saturated(a.top - grow(h, p.area_factor_top)),
                     saturated(a.right + grow(w, p.area_factor_right)),
                     saturated(a.bottom + grow(h, p.area_factor_bottom))};
}

int BuildCalibration(CCalibMapper& mapper, CalibLayout layout, std::span<const CalibPoint> samples,
                     std::span<const PixelPoint> targets, const PixelRect& user_area,
                     const CalibParams& params, PixelRect& stored_area) {
    std::array<CalibPoint, MAX_CALIB_POINTS> corrected{};
    const std::size_t n = samples.size() < corrected.size() ? samples.size() : corrected.size();
    for (std::size_t i = 0; i < n; ++i)
        RadialCorrect(params.lens, params.lens_centre_x, params.lens_centre_y, samples[i].x, samples[i].y,
                      corrected[i].x, corrected[i].y);
    stored_area = WidenUserArea(user_area, params);
    mapper.set_device_size(params.device_width, params.device_height);
    mapper.set_target_rect(stored_area);
    return mapper.Build(layout, std::span<const CalibPoint>(corrected.data(), n), targets);
}

int IsRomPointListValid(std::span<const PixelPoint> slots, int width, int height, int& count) {
    if (slots.empty()) {
        count = calib_grid_for(0).count();
        return ROM_LIST_UNUSABLE;
    }
    const int stored = slots[0].x;
    count = calib_grid_for(stored).count();
    if (stored > ROM_LIST_MAX_STORED_COUNT || static_cast<std::size_t>(count) >= slots.size())
        return ROM_LIST_UNUSABLE;
    long long sum = 0;
    for (int i = 1; i <= count; ++i) {
        const PixelPoint& p = slots[i];
        if (p.x < 0 || p.x > width || p.y < 0 || p.y > height) return ROM_LIST_UNUSABLE;
        sum += static_cast<long long>(p.x) + p.y;
    }
    const long long span = static_cast<long long>(width) + height;
    return (sum >= span && sum <= count * span) ? ROM_LIST_USABLE : ROM_LIST_UNUSABLE;
}

}  // namespace engine
