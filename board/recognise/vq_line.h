#pragma once
// The polyline a stroke is segmented into.

#include <array>
#include <cstdint>

#include "board/recognise/vq_point.h"
#include "raster/region/region.h"

namespace board {

struct vq_segment {
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    vq_point start() const { return {x0, y0}; }
    vq_point end() const { return {x1, y1}; }
    double length() const { return vq_distance(start(), end()); }
};

class vq_line {
public:
    static constexpr std::int32_t MAX_SEGMENTS = 100;
    // A new segment this short, or turning less than this from the last one, extends the last one.
    static constexpr double MERGE_LENGTH_PX = 10;
    static constexpr std::int32_t MERGE_TURN_DEG = 30;

    virtual ~vq_line() = default;

    // Appends (x0, y0) -> (x1, y1), or merges it into the previous segment; false when 100 are held.
    bool add(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);
    // Drops segment i, closing the gap in the list.
    void remove(std::int32_t i);
    void clear() { m_count = 0; }

    std::int32_t count() const { return m_count; }
    const vq_segment& operator[](std::int32_t i) const { return m_segments[static_cast<std::size_t>(i)]; }
    vq_segment& operator[](std::int32_t i) { return m_segments[static_cast<std::size_t>(i)]; }

private:
    std::int32_t m_count = 0;
    std::array<vq_segment, MAX_SEGMENTS> m_segments{};
};

// The eraser's polyline.
class vq_rline : public vq_line {
public:
    // The polygon of the segment starts and the last end; null for a single segment. The caller frees it
    // (rgn_free).
    [[nodiscard]] raster::rgn_region* to_region() const;
};

}  // namespace board
