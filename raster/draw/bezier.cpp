#include "raster/draw/bezier.h"

#include <algorithm>
#include <cmath>

#include "raster/draw/geometry.h"

namespace raster {

namespace {

struct PointF {
    float x, y;
};

PointF bezier_at(const dib_point p[4], float t) {
    const float u = 1.0f - t;
    const float a = u * u * u, b = 3.0f * t * u * u, c = 3.0f * t * t * u, d = t * t * t;
    return {a * float(p[0].x) + b * float(p[1].x) + c * float(p[2].x) + d * float(p[3].x),
            a * float(p[0].y) + b * float(p[1].y) + c * float(p[2].y) + d * float(p[3].y)};
}

}  // namespace

std::unique_ptr<dib_zorb_ipoint> dib_bezier_points(const dib_point p[4]) {
    auto list = std::make_unique<dib_zorb_ipoint>();
    list->reserve(dib_zorb_ipoint::GROWTH_STEP);
    list->push(p[0].x, p[0].y);
    PointF previous{float(p[0].x), float(p[0].y)};
    // Single-precision accumulation: the tenth sum exceeds 1, so t runs 0.1 .. 0.9.
    for (float t = 0.1f; t <= 1.0f; t += 0.1f) {
        const PointF b = bezier_at(p, t);
        const float length =
            std::sqrt((b.x - previous.x) * (b.x - previous.x) + (b.y - previous.y) * (b.y - previous.y));
        if (length > 9.0f) {
            const float s = std::min(0.9f / length, 0.5f);
            for (float u = t - 0.1f + s; u < t; u += s) {
                const PointF m = bezier_at(p, u);
                list->push(geo_round(m.x), geo_round(m.y));
            }
        }
        list->push(geo_round(b.x), geo_round(b.y));
        previous = b;
    }
    list->push(p[3].x, p[3].y);
    return list;
}

std::unique_ptr<dib_zorb_ipoint> dib_polybezier_points(int count, const dib_point* points,
                                                       BezierLayout layout) {
    if (points == nullptr) return nullptr;
    int segments = 0, stride = 0;
    if (layout == BezierLayout::Shared) {
        if (count < 4 || (count - 1) % 3 != 0) return nullptr;
        segments = (count - 1) / 3;
        stride = 3;
    } else {
        if (count < 4 || count % 4 != 0) return nullptr;
        segments = count / 4;
        stride = 4;
    }
    auto list = std::make_unique<dib_zorb_ipoint>();
    list->reserve(dib_zorb_ipoint::GROWTH_STEP);
    for (int i = 0; i < segments; ++i) {
        const std::unique_ptr<dib_zorb_ipoint> part = dib_bezier_points(points + std::size_t(i) * stride);
        for (const dib_point& q : *part) list->push(q.x, q.y);
    }
    return list;
}

}  // namespace raster
