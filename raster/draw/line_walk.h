#pragma once
// The midpoint walk of an anti-aliased line, shared by the line trace and the region edge walk.

#include <cstdlib>

namespace raster {

// Whether the walk steps along x (the line is flatter than the diagonal) rather than along y.
inline bool line_walk_x_major(int dx, int dy) {
    return std::abs(dy) < std::abs(dx);
}

// Calls visit(x, y, v) for every pixel from (x0, y0) to (x1, y1), both included, one a step along the
// major axis. v is the walk's error term at that pixel, 0 at the start: times 1 / (2 x the line's
// length) it is the pixel's distance from the ideal line.
template <typename Visit>
void line_walk(int x0, int y0, int x1, int y1, Visit&& visit) {
    const int dx = x1 - x0, dy = y1 - y0;
    const int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
    int x = x0, y = y0;
    // `a` runs along the major axis to a_end; `b` follows a step when the error term says so.
    auto walk = [&](int& a, int a_end, int sa, int& b, int sb, int major, int minor) {
        int e = 2 * minor - major, v = 0;
        const int inc_e = 2 * minor, inc_ne = 2 * minor - 2 * major;
        for (;;) {
            visit(x, y, v);
            if (a == a_end) return;
            a += sa;
            if (e < 0) {
                v = e + major;
                e += inc_e;
            } else {
                v = e - major;
                e += inc_ne;
                b += sb;
            }
        }
    };
    if (line_walk_x_major(dx, dy))
        walk(x, x1, sx, y, sy, std::abs(dx), std::abs(dy));
    else
        walk(y, y1, sy, x, sx, std::abs(dy), std::abs(dx));
}

}  // namespace raster
