#include "board/recognise/vq_shapes.h"

#include <algorithm>
#include <cmath>

#include "board/recognise/ellipse_fit.h"

namespace board {

namespace {

double radians(double degrees) {
    return degrees * VQ_PI / 180.0f;
}

vq_point midpoint(vq_point a, vq_point b) {
    return {static_cast<std::int32_t>((static_cast<std::int64_t>(a.x) + b.x) / 2),
            static_cast<std::int32_t>((static_cast<std::int64_t>(a.y) + b.y) / 2)};
}

// An outline longer than this is not plotted: no stroke on a screen needs it, and it bounds the work.
constexpr std::int32_t MAX_OUTLINE_RADIUS_PX = 65536;

}  // namespace

int vq_rect_test(vq_rect& out, const vq_line& polyline, vq_data& stroke) {
    out.segments = polyline;
    out.square = 0;
    out.usable = 0;
    vq_line& segs = out.segments;
    if (segs.count() < 4) return 0;
    while (segs.count() > 4) {
        std::int32_t shortest = 0;
        for (std::int32_t i = 1; i < segs.count(); ++i)
            if (segs[i].length() < segs[shortest].length()) shortest = i;
        segs.remove(shortest);
    }

    std::array<vq_point, 5>& p = out.corners;
    p[0] = segs[0].start();
    p[1] = midpoint(segs[0].end(), segs[1].start());
    p[2] = midpoint(segs[1].end(), segs[2].start());
    p[3] = midpoint(segs[2].end(), segs[3].start());
    p[4] = segs[3].end();
    if (vq_distance(p[4], p[0]) > vq_rect::CLOSE_DISTANCE_PX) return 0;
    p[4] = p[0];

    for (int k = 1; k <= 4; ++k) {
        const vq_point before = p[(k + 3) % 4];
        const vq_point corner = p[k % 4];
        const vq_point after = p[(k + 1) % 4];
        const std::int32_t turn =
            vq_angle_difference(vq_direction(before, corner), vq_direction(corner, after));
        if (std::abs(turn - 90) > vq_rect::CORNER_TOLERANCE_DEG) return 0;
    }

    const double w = vq_distance(p[0], p[1]);
    double h = vq_distance(p[1], p[2]);
    const std::int64_t tw = vq_trunc(w);
    const std::int64_t th = vq_trunc(h);
    if (std::llabs(tw - th) <= vq_trunc(std::max(w, h)) / 8) {
        out.square = 1;
        h = w;
    }

    // Square the outline on its first side: the second side leaves at a right angle, turning the way
    // the stroke turned.
    const std::int32_t u = vq_direction(p[0], p[1]);
    const std::int32_t side = vq_direction(p[1], p[2]);
    const std::int32_t plus = vq_normalise(u + 90);
    const std::int32_t minus = vq_normalise(u - 90);
    const std::int32_t theta =
        vq_angle_difference(plus, side) < vq_angle_difference(minus, side) ? plus : minus;
    p[2] = {vq_trunc(p[1].x + h * std::cos(radians(theta))), vq_trunc(p[1].y - h * std::sin(radians(theta)))};
    p[3] = {vq_trunc(p[2].x + w * std::cos(radians(u - 180))),
            vq_trunc(p[2].y - w * std::sin(radians(u - 180)))};

    if (out.square)
        stroke.set_text(vq_format("Equal Rectangle(width=%d)", vq_trunc(w)).c_str());
    else
        stroke.set_text(
            vq_format("Rectangle(width=%d,height=%d)", vq_trunc(w), vq_trunc(vq_distance(p[1], p[2])))
                .c_str());
    out.usable = 1;
    return 1;
}

void vq_arc::reset() {
    from = 0;
    to = 360;
    step = 0;
    recognised = 0;
}

std::vector<vq_pointf> vq_arc::outline() const {
    std::vector<vq_pointf> out;
    if (step == 0) return out;
    const std::int32_t end = vq_normalise(to);
    std::int32_t alpha = vq_normalise(from);
    for (int i = 0; i <= 360; ++i) {
        out.push_back({static_cast<float>(radius * std::cos(radians(alpha)) + centre_x),
                       static_cast<float>(centre_y - radius * std::sin(radians(alpha)))});
        if (alpha == end) break;
        alpha = vq_normalise(alpha + step);
    }
    return out;
}

int vq_arc_fit(vq_arc& out, vq_data& stroke) {
    out.reset();
    const std::span<const vq_point> pts = stroke.points();
    if (pts.size() <= 5) return 0;
    const vq_screen screen = stroke.screen();
    const double height = screen.height;

    double sx = 0, sy = 0, sxx = 0, syy = 0, sxxx = 0, syyy = 0, sxy = 0, sxyy = 0, sxxy = 0;
    for (const vq_point& p : pts) {
        const double x = p.x;
        const double y = height - p.y;
        sx += x;
        sy += y;
        sxx += x * x;
        syy += y * y;
        sxxx += x * x * x;
        syyy += y * y * y;
        sxy += x * y;
        sxyy += x * y * y;
        sxxy += x * x * y;
    }
    const double n = static_cast<double>(pts.size());
    const double C = n * sxx - sx * sx;
    const double D = n * sxy - sx * sy;
    const double G = n * syy - sy * sy;
    const double E = n * sxxx + n * sxyy - sx * (sxx + syy);
    const double H = n * sxxy + n * syyy - sy * (sxx + syy);
    // Collinear points make the system singular: there is no circle through them.
    const double denominator = G * C - D * D;
    if (!(std::fabs(denominator) > 0) || !std::isfinite(denominator)) return 0;
    const double a = (D * H - E * G) / denominator;
    const double b = (H * C - D * E) / -denominator;
    const double root = a * a + b * b + 4 * (b * sy + a * sx + sxx + syy) / n;
    const double limit = std::max(screen.width, screen.height);
    const double fx = -a / 2;
    const double fy = -b / 2;
    const double fr = std::sqrt(root) / 2;
    // Range-check before converting; the exact bound on the integers follows below.
    if (!(root >= 0) || !(std::fabs(fx) <= 2 * limit + 1) || !(std::fabs(fy) <= 2 * limit + 1) ||
        !(fr <= 2 * limit + 1))
        return 0;
    const std::int32_t cx = vq_trunc(fx);
    const std::int32_t cy = screen.height - vq_trunc(fy);
    const std::int32_t r = vq_trunc(fr);

    const std::int32_t t = vq_trunc(vq_arc::RADIUS_TOLERANCE * r);
    const vq_point centre{cx, cy};
    for (const vq_point& p : pts) {
        const double d = vq_distance(centre, p);
        if (d < r - t || d > r + t) return 0;
    }
    const std::int32_t f = vq_normalise(vq_direction(centre, pts.front()));
    const std::int32_t l = vq_normalise(vq_direction(centre, pts.back()));
    std::int32_t step = 0;
    if (vq_angle_difference(f, l) > vq_arc::FULL_CIRCLE_GAP_DEG) {
        double mean_x = 0, mean_y = 0;
        for (const vq_point& p : pts) {
            mean_x += p.x;
            mean_y += p.y;
        }
        mean_x /= n;
        mean_y /= n;
        // The stroke lies on the side of its centroid: the walk round the circle whose points sit
        // nearer to it is the one drawn.
        auto walk_distance = [&](std::int32_t direction) {
            double wx = 0, wy = 0;
            int count = 0;
            std::int32_t alpha = f;
            for (int i = 0; i <= 360; ++i) {
                wx += vq_trunc(r * std::cos(radians(alpha)) + cx);
                wy += vq_trunc(cy - r * std::sin(radians(alpha)));
                ++count;
                if (alpha == l) break;
                alpha = vq_normalise(alpha + direction);
            }
            return std::hypot(wx / count - mean_x, wy / count - mean_y);
        };
        step = walk_distance(-1) > walk_distance(+1) ? +1 : -1;
    }
    if (std::abs(static_cast<std::int64_t>(cx)) > limit || std::abs(static_cast<std::int64_t>(cy)) > limit ||
        r > limit)
        return 0;

    out.centre_x = cx;
    out.centre_y = cy;
    out.radius = r;
    out.step = step;
    if (step != 0) {
        out.from = f;
        out.to = l;
    }
    out.recognised = 1;
    if (step != 0)
        // The description has carried no closing parenthesis ever since it was first written.
        stroke.set_text(
            vq_format("Arc(cx=%d,cy=%d,r=%d,from=%d,to=%d,step=%d", cx, cy, r, f, l, step).c_str());
    else
        stroke.set_text(vq_format("Arc Circle(cx=%d,cy=%d,r=%d)", cx, cy, r).c_str());
    return 1;
}

std::vector<vq_pointf> vq_ellipse::outline() const {
    std::vector<vq_pointf> out;
    if (radius_x < 1 || radius_y < 1 || radius_x > MAX_OUTLINE_RADIUS_PX || radius_y > MAX_OUTLINE_RADIUS_PX)
        return out;
    const double rx2 = static_cast<double>(radius_x) * radius_x;
    const double ry2 = static_cast<double>(radius_y) * radius_y;
    auto half_width = [&](std::int64_t k, double& n) {
        const double q = rx2 * (1 - static_cast<double>(k) * k / ry2);
        if (q < 0) return false;
        n = std::round(std::sqrt(q));
        return true;
    };
    auto emit = [&](double x, double y) {
        const double dx = x - centre_x;
        const double dy = y - centre_y;
        const double d = std::sqrt(dx * dx + dy * dy);
        const double beta = radians(static_cast<double>(angle) + vq_direction(dx, dy));
        out.push_back({static_cast<float>(centre_x + d * std::cos(beta)),
                       static_cast<float>(centre_y - d * std::sin(beta))});
    };
    out.reserve(static_cast<std::size_t>(4 * radius_y + 2));
    double n = 0;
    for (std::int64_t k = radius_y; k >= -radius_y; --k)
        if (half_width(k, n)) emit(centre_x - n, static_cast<double>(centre_y) + k);
    for (std::int64_t k = -radius_y; k <= radius_y; ++k)
        if (half_width(k, n)) emit(centre_x + n, static_cast<double>(centre_y) + k);
    return out;
}

raster::rgn_region* vq_rrect::to_region() const {
    raster::dib_point points[5];
    for (int i = 0; i < 5; ++i)
        points[i] = {corners[static_cast<std::size_t>(i)].x, corners[static_cast<std::size_t>(i)].y};
    return raster::rgn_from_polygon(points, 5);
}

raster::rgn_region* vq_rellipse::to_region() const {
    const std::vector<vq_pointf> outline_points = outline();
    if (outline_points.empty()) return nullptr;
    std::vector<raster::dib_point> points;
    points.reserve(outline_points.size());
    for (const vq_pointf& p : outline_points) points.push_back({vq_trunc(p.x), vq_trunc(p.y)});
    return raster::rgn_from_polygon(points.data(), static_cast<int>(points.size()));
}

int vq_ellipse_test(vq_data& stroke, vq_ellipse& out) {
    out.clear();
    const std::span<const vq_point> pts = stroke.points();
    ellipse_fit_result fit;
    if (!ellipse_fit(pts, fit)) return 0;
    std::int32_t rx = fit.radius_x;
    std::int32_t ry = fit.radius_y;
    std::int32_t angle = vq_normalise(180 - static_cast<std::int64_t>(fit.angle));
    // A sliver fit has a zero radius, for which the expected radius below is 0 / 0.
    if (rx < 1 || ry < 1) return 0;
    if (vq_distance(pts.front(), pts.back()) > std::max(rx, ry) / 4) return 0;

    const vq_point centre{fit.centre_x, fit.centre_y};
    std::int64_t outlying = 0;
    for (const vq_point& p : pts) {
        const double m = vq_distance(centre, p);
        const double theta = radians(vq_direction(centre, p) - angle);
        const double s = std::sin(theta), c = std::cos(theta);
        const double expected =
            static_cast<double>(rx) * ry / std::sqrt(double(rx) * rx * s * s + double(ry) * ry * c * c);
        if (std::llabs(static_cast<std::int64_t>(vq_trunc(m)) - vq_trunc(expected)) >
            vq_trunc(vq_ellipse::RADIUS_TOLERANCE * m))
            ++outlying;
    }
    const std::int32_t percent =
        static_cast<std::int32_t>(outlying * 100 / static_cast<std::int64_t>(pts.size()));
    if (percent > vq_ellipse::MAX_OUTLYING_PERCENT) return 0;

    if (std::abs(rx - ry) <= std::max(rx, ry) / 10) rx = ry = (rx + ry) / 2;
    if (rx == ry) angle = 0;

    out.centre_x = fit.centre_x;
    out.centre_y = fit.centre_y;
    out.radius_x = rx;
    out.radius_y = ry;
    out.angle = angle;
    out.percent = percent;
    out.recognised = 1;
    if (rx == ry)
        stroke.set_text(vq_format("Ellipse Circle(cx=%d,cy=%d,r=%d,percent=%d%%)", out.centre_x, out.centre_y,
                                  rx, percent)
                            .c_str());
    else
        stroke.set_text(vq_format("Ellipse(cx=%d,cy=%d,rx=%d,ry=%d,angle=%d,percent=%d%%)", out.centre_x,
                                  out.centre_y, rx, ry, angle, percent)
                            .c_str());
    return 1;
}

}  // namespace board
