#pragma once
// A freehand stroke collected for the recogniser, and its segmentation into a polyline. Every
// recognition step describes its result in the stroke's text.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "board/recognise/vq_line.h"
#include "board/recognise/vq_point.h"
#include "raster/dib/packed_dib.h"

namespace board {

struct vq_bounds {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    friend bool operator==(const vq_bounds&, const vq_bounds&) = default;
};

enum class vq_spacing : std::uint8_t { Checked, Forced };

class vq_data {
public:
    static constexpr std::int32_t MIN_SPACING_PX = 5;
    static constexpr std::size_t TEXT_CAPACITY = 128;
    // Consecutive runs split where the direction turns this much; a closed outline's ends snap within
    // the closing distance.
    static constexpr std::int32_t SPLIT_TURN_DEG = 30;
    static constexpr double CLOSE_DISTANCE_PX = 30;
    static constexpr const char* INITIAL_TEXT = "Auto Detect Ellipse,Circle,Rectangle and Lines...";

    vq_data() { init(); }
    virtual ~vq_data() = default;

    void init();
    void clear();
    // 0 when the point lies closer than the spacing to the last one (unless forced) or there is no room
    // for it, else 1.
    int add_point(std::int32_t x, std::int32_t y, vq_spacing spacing = vq_spacing::Checked);
    // The points' box widened to (min x - 1, min y - 1, max x + 2, max y + 2); empty without points.
    vq_bounds bounds() const;
    // The stroke so far as dotted inverted lines, and the description in a white box at the top left.
    void draw_overlay(raster::packed_dib* dib) const;
    // 1 with the polyline filled in, 0 for fewer than 2 points.
    int segment(vq_line& out);

    std::span<const vq_point> points() const {
        return {m_points.buffer(), static_cast<std::size_t>(m_points.count())};
    }
    const app_zorbpoints& point_list() const { return m_points; }
    const std::string& text() const { return m_text; }
    // Sets the description, cut to the text's 127 characters.
    void set_text(const char* text);
    std::int32_t spacing() const { return m_spacing; }

    vq_screen screen() const { return m_screen; }
    void set_screen(vq_screen screen) { m_screen = screen; }

private:
    // Direction of the run's regression line, measured with y flipped against the screen height.
    std::int32_t run_direction(std::size_t first, std::size_t last) const;

    app_zorbpoints m_points;
    std::string m_text;
    std::int32_t m_spacing = MIN_SPACING_PX;
    vq_screen m_screen;
};

// The eraser's stroke; the same code, kept as its own type for its own outputs.
class vq_rdata : public vq_data {};

// printf into a description of the stroke's text size.
std::string vq_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace board
