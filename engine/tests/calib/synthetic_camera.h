#pragma once
// A synthetic camera for the calibration tests: a homography from screen pixels to upright device units,
// then one of the four mounting orientations, then optionally a radial lens. Everything here is computed in
// double precision without the code under test, so the expected values are independent of it.

#include <array>
#include <cmath>
#include <utility>

#include "engine/calib/calib_types.h"

namespace calibtest {

struct P2 {
    double x, y;
};

// Row-major 3x3 homography acting on column vectors [x y 1].
using H3 = std::array<double, 9>;

// Solves the homography taking src[i] to dst[i] (8 unknowns, h33 = 1) by Gaussian elimination.
inline H3 homography(const std::array<P2, 4>& src, const std::array<P2, 4>& dst) {
    double a[8][9] = {};
    for (int i = 0; i < 4; ++i) {
        const double x = src[i].x, y = src[i].y, u = dst[i].x, v = dst[i].y;
        double r1[9] = {x, y, 1, 0, 0, 0, -u * x, -u * y, u};
        double r2[9] = {0, 0, 0, x, y, 1, -v * x, -v * y, v};
        for (int k = 0; k < 9; ++k) {
            a[2 * i][k] = r1[k];
            a[2 * i + 1][k] = r2[k];
        }
    }
    for (int c = 0; c < 8; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 8; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        for (int k = 0; k < 9; ++k) std::swap(a[c][k], a[pivot][k]);
        for (int r = 0; r < 8; ++r) {
            if (r == c) continue;
            const double f = a[r][c] / a[c][c];
            for (int k = c; k < 9; ++k) a[r][k] -= f * a[c][k];
        }
    }
    H3 h;
    for (int i = 0; i < 8; ++i) h[i] = a[i][8] / a[i][i];
    h[8] = 1;
    return h;
}

inline P2 map_h(const H3& h, P2 p) {
    const double w = h[6] * p.x + h[7] * p.y + h[8];
    return {(h[0] * p.x + h[1] * p.y + h[2]) / w, (h[3] * p.x + h[4] * p.y + h[5]) / w};
}

inline H3 inverse(const H3& m) {
    const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7], i = m[8];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    return {(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det,
            (f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det,
            (d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det};
}

struct Camera {
    H3 screen_to_upright;  // screen pixels to upright (oriented) device units
    int orientation = 0;   // how the device is mounted: the code the mapper should detect
    double width = 800, height = 600;
    engine::LensCoefficients lens = engine::IDENTITY_LENS;
    double cx = 413, cy = 59;

    // The device's raw report for an upright position: the mounting undone.
    P2 raw_from_upright(P2 u) const {
        switch (orientation) {
            case 1:
                return {width - u.x, u.y};
            case 2:
                return {u.y, height - u.x};
            case 3:
                return {width - u.x, height - u.y};
            default:
                return u;
        }
    }
    P2 upright_from_raw(P2 r) const {
        switch (orientation) {
            case 1:
                return {width - r.x, r.y};
            case 2:
                return {height - r.y, r.x};
            case 3:
                return {width - r.x, height - r.y};
            default:
                return r;
        }
    }
    double lens_factor(double r) const {
        if (r <= 0) return 1;
        double g = lens[0] / r;
        for (int k = 1; k < 10; ++k) g += lens[k] * std::pow(r, k - 1);
        return g;
    }
    // The lens correction as the engine applies it to raw reports.
    P2 corrected(P2 raw) const {
        const double dx = raw.x - cx, dy = raw.y - cy, g = lens_factor(std::hypot(dx, dy));
        return {cx + dx * g, cy + dy * g};
    }
    // The raw report whose correction is `target` (bisection on the radius; the test lenses are monotone).
    P2 distorted(P2 target) const {
        const double dx = target.x - cx, dy = target.y - cy, want = std::hypot(dx, dy);
        if (want == 0) return target;
        double lo = 0, hi = 4 * want + 10;
        for (int i = 0; i < 200; ++i) {
            const double mid = (lo + hi) / 2;
            (mid * lens_factor(mid) < want ? lo : hi) = mid;
        }
        const double r = (lo + hi) / 2;
        return {cx + dx * r / want, cy + dy * r / want};
    }

    // What the device reports for a touch at a screen pixel.
    P2 sample(P2 screen) const { return distorted_raw(map_h(screen_to_upright, screen)); }
    P2 distorted_raw(P2 upright) const { return distorted(raw_from_upright(upright)); }
    // Where a corrected device position truly is on the screen.
    P2 screen_of_corrected(P2 corrected_raw) const {
        return map_h(inverse(screen_to_upright), upright_from_raw(corrected_raw));
    }
};

// A mildly tilted camera over a 1920 x 1080 screen. Rotated mounts (code 2) see an H x W upright space.
inline Camera tilted_camera(int orientation) {
    const std::array<P2, 4> screen = {P2{0, 0}, P2{1920, 0}, P2{1920, 1080}, P2{0, 1080}};
    std::array<P2, 4> dev = {P2{40, 30}, P2{770, 52}, P2{748, 585}, P2{58, 560}};
    if (orientation == 2) dev = {P2{30, 40}, P2{570, 62}, P2{555, 770}, P2{45, 748}};
    Camera c;
    c.screen_to_upright = homography(screen, dev);
    c.orientation = orientation;
    return c;
}

}  // namespace calibtest
