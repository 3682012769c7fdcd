#pragma once
// What a finished stroke was, tried in a fixed order: line, rectangle, ellipse, arc (shape pen only),
// and finally the polyline.

#include <cstdint>

#include "board/recognise/vq_data.h"
#include "board/recognise/vq_line.h"
#include "board/recognise/vq_shapes.h"

namespace board {

enum class vq_kind : std::uint8_t { None, Line, Rectangle, Ellipse, Arc, Polyline };

const char* to_string(vq_kind kind);

struct vq_shape {
    vq_kind kind = vq_kind::None;
    vq_line line;  // the segmentation; a Line has exactly one segment
    vq_rect rect;
    vq_ellipse ellipse;
    vq_arc arc;
};

// The shape pen's order. None only when the stroke has fewer than 2 points.
vq_shape vq_recognise(vq_data& stroke);
// The area eraser's order: no arcs, and a one-segment outline goes through the closed-shape tests too.
vq_shape vq_recognise_eraser(vq_rdata& stroke);

}  // namespace board
