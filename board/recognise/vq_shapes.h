#pragma once
// The shapes a segmented stroke is tested for: rectangle (or square), circular arc (or circle) and
// ellipse (or circle). Each test fails softly so that the next one in the order can be tried.

#include <array>
#include <cstdint>
#include <vector>

#include "board/recognise/vq_data.h"
#include "board/recognise/vq_line.h"

namespace board {

class vq_rect {
public:
    static constexpr double CLOSE_DISTANCE_PX = 50;
    static constexpr std::int32_t CORNER_TOLERANCE_DEG = 20;

    virtual ~vq_rect() = default;

    vq_line segments;                   // working copy of the polyline
    std::array<vq_point, 5> corners{};  // the fifth closes the outline
    std::int32_t square = 0;
    std::int32_t usable = 0;
};

class vq_rrect : public vq_rect {
public:
    // The region of the five corners; the caller frees it.
    [[nodiscard]] raster::rgn_region* to_region() const;
};

class vq_arc {
public:
    static constexpr double RADIUS_TOLERANCE = 0.1;
    static constexpr std::int32_t FULL_CIRCLE_GAP_DEG = 4;

    virtual ~vq_arc() = default;

    void reset();
    // The plotted outline: from the start angle, stepping by step, to the end angle, both included.
    std::vector<vq_pointf> outline() const;

    std::int32_t centre_x = 0, centre_y = 0, radius = 0;
    std::int32_t from = 0, to = 360;
    std::int32_t step = 0;  // +1 or -1 for an arc, 0 for a full circle
    std::int32_t recognised = 0;
};

class vq_ellipse {
public:
    static constexpr double RADIUS_TOLERANCE = 0.3;
    static constexpr std::int32_t MAX_OUTLYING_PERCENT = 5;

    virtual ~vq_ellipse() = default;

    void clear() { *this = vq_ellipse{}; }
    // The outline rotated by the angle, as floats; empty when a radius is below 1.
    std::vector<vq_pointf> outline() const;

    std::int32_t centre_x = 0, centre_y = 0, radius_x = 0, radius_y = 0;
    std::int32_t angle = 0;
    std::int32_t percent = 0;
    std::int32_t recognised = 0;
};

class vq_rellipse : public vq_ellipse {
public:
    // The region of the rotated outline (points truncated); null without outline. The caller frees it.
    [[nodiscard]] raster::rgn_region* to_region() const;
};

// 1 for a rectangle, with corners, flags and the stroke's text set.
int vq_rect_test(vq_rect& out, const vq_line& polyline, vq_data& stroke);
// 1 for an arc or a full circle.
int vq_arc_fit(vq_arc& out, vq_data& stroke);
// 1 for an ellipse or circle.
int vq_ellipse_test(vq_data& stroke, vq_ellipse& out);

}  // namespace board
