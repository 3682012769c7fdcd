#include "board/recognise/vq_recognise.h"

namespace board {

const char* to_string(vq_kind kind) {
    switch (kind) {
        case vq_kind::None:
            return "none";
        case vq_kind::Line:
            return "line";
        case vq_kind::Rectangle:
            return "rectangle";
        case vq_kind::Ellipse:
            return "ellipse";
        case vq_kind::Arc:
            return "arc";
        case vq_kind::Polyline:
            return "polyline";
    }
    return "?";
}

vq_shape vq_recognise(vq_data& stroke) {
    vq_shape shape;
    if (!stroke.segment(shape.line)) return shape;
    if (shape.line.count() == 1)
        shape.kind = vq_kind::Line;
    else if (vq_rect_test(shape.rect, shape.line, stroke))
        shape.kind = vq_kind::Rectangle;
    else if (vq_ellipse_test(stroke, shape.ellipse))
        shape.kind = vq_kind::Ellipse;
    else if (vq_arc_fit(shape.arc, stroke))
        shape.kind = vq_kind::Arc;
    else
        shape.kind = vq_kind::Polyline;
    return shape;
}

vq_shape vq_recognise_eraser(vq_rdata& stroke) {
    vq_shape shape;
    if (!stroke.segment(shape.line)) return shape;
    if (vq_rect_test(shape.rect, shape.line, stroke))
        shape.kind = vq_kind::Rectangle;
    else if (vq_ellipse_test(stroke, shape.ellipse))
        shape.kind = vq_kind::Ellipse;
    else
        shape.kind = shape.line.count() == 1 ? vq_kind::Line : vq_kind::Polyline;
    return shape;
}

}  // namespace board
