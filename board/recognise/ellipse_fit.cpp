#include "board/recognise/ellipse_fit.h"

#include <cmath>
#include <memory>
#include <new>

namespace board {

namespace {

// A well-behaved matrix needs a handful of sweeps; the caps only bound the work on NaN or runaway input.
constexpr int JACOBI_MAX_SERIES = 50;
constexpr int JACOBI_MAX_SWEEPS = 50;
constexpr float JACOBI_MIN_TOLERANCE = 1e-7f;
// Fitted centres and radii beyond this many pixels come from degenerate strokes, never from a drawing.
constexpr float FIT_LIMIT_PX = 16777216.0f;

bool finite(float v) {
    return std::isfinite(v);
}

bool all_finite(const float* v, int count) {
    for (int i = 0; i < count; ++i)
        if (!finite(v[i])) return false;
    return true;
}

// Zeroes a[p][q] by the rotation in the (p, q) plane, applied on both sides of a and accumulated into v
// (whose columns are the eigenvectors so far).
void jacobi_rotate(float* a, float* v, int n, int p, int q) {
    const float apq = a[p * n + q];
    const float theta = (a[q * n + q] - a[p * n + p]) / (2.0f * apq);
    float t = 1.0f / (std::fabs(theta) + std::sqrt(theta * theta + 1.0f));
    if (!finite(t)) t = 0.5f / std::fabs(theta);  // theta * theta overflowed: tan(phi) ~ 1 / (2 theta)
    if (theta < 0) t = -t;
    const float c = 1.0f / std::sqrt(t * t + 1.0f);
    const float s = t * c;
    for (int k = 0; k < n; ++k) {
        const float akp = a[k * n + p];
        const float akq = a[k * n + q];
        a[k * n + p] = c * akp - s * akq;
        a[k * n + q] = s * akp + c * akq;
    }
    for (int k = 0; k < n; ++k) {
        const float apk = a[p * n + k];
        const float aqk = a[q * n + k];
        a[p * n + k] = c * apk - s * aqk;
        a[q * n + k] = s * apk + c * aqk;
    }
    a[p * n + q] = 0;
    a[q * n + p] = 0;
    for (int k = 0; k < n; ++k) {
        const float vkp = v[k * n + p];
        const float vkq = v[k * n + q];
        v[k * n + p] = c * vkp - s * vkq;
        v[k * n + q] = s * vkp + c * vkq;
    }
}

// Angle in degrees (0..360) of (ex, ey) by the octant polynomial for atan, without a library call.
float octant_angle(float ex, float ey) {
    const float ax = std::fabs(ex);
    const float ay = std::fabs(ey);
    if (ax == 0 && ay == 0) return 0;
    const bool steep = ay > ax;
    const float ratio = steep ? ax / ay : ay / ax;
    float base = 0;
    float sign = 1;
    if (ey >= 0) {
        if (ex >= 0)
            steep ? (base = 90, sign = -1) : (base = 0, sign = 1);
        else
            steep ? (base = 90, sign = 1) : (base = 180, sign = -1);
    } else {
        if (ex >= 0)
            steep ? (base = 270, sign = 1) : (base = 360, sign = -1);
        else
            steep ? (base = 270, sign = -1) : (base = 180, sign = 1);
    }
    const float r = sign * ratio;
    return base + r * (61.094196f - 15.8131895f * std::fabs(r));
}

}  // namespace

bool ellipse_gram(const float* a, float* out, int n, int m) {
    std::unique_ptr<float[]> column(new (std::nothrow) float[m > 0 ? m : 1]);
    if (!column) return false;
    for (int i = 0; i < n; ++i) {
        for (int r = 0; r < m; ++r) column[r] = a[r * n + i];
        for (int k = i; k < n; ++k) {
            long double sum = 0;
            for (int r = 0; r < m; ++r) sum += static_cast<long double>(column[r]) * a[r * n + k];
            out[i * n + k] = static_cast<float>(sum);
        }
    }
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < i; ++k) out[i * n + k] = out[k * n + i];
    return true;
}

void ellipse_jacobi(float* a, float* vectors, float* values, int n, float tolerance) {
    if (!(tolerance >= JACOBI_MIN_TOLERANCE)) tolerance = JACOBI_MIN_TOLERANCE;
    std::unique_ptr<float[]> v(new (std::nothrow) float[n * n]);
    float local[36];
    float* rot = v ? v.get() : (n <= 6 ? local : nullptr);
    if (rot == nullptr) return;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) rot[i * n + j] = i == j ? 1.0f : 0.0f;

    double off_sq = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j) off_sq += static_cast<double>(a[i * n + j]) * a[i * n + j];
    const float off = static_cast<float>(std::sqrt(off_sq));
    // An already diagonal matrix (off = 0) would meet a zero threshold everywhere and never settle.
    if (off > 0 && finite(off)) {
        const float end = tolerance * off / static_cast<float>(n);
        float threshold = off;
        int series = 0;
        do {
            threshold /= static_cast<float>(n);
            int sweeps = 0;
            bool rotated = false;
            do {
                rotated = false;
                for (int p = 0; p < n; ++p)
                    for (int q = p + 1; q < n; ++q) {
                        const float apq = a[p * n + q];
                        if (apq != 0 && std::fabs(apq) >= threshold) {
                            jacobi_rotate(a, rot, n, p, q);
                            rotated = true;
                        }
                    }
            } while (rotated && ++sweeps < JACOBI_MAX_SWEEPS);
        } while (threshold > end && ++series < JACOBI_MAX_SERIES);
    }

    for (int i = 0; i < n; ++i) {
        values[i] = a[i * n + i];
        for (int k = 0; k < n; ++k) vectors[i * n + k] = rot[k * n + i];
    }
    // Selection sort by decreasing magnitude; a vector row moves with its value.
    for (int i = 0; i < n; ++i) {
        int best = i;
        for (int j = i + 1; j < n; ++j)
            if (std::fabs(values[j]) > std::fabs(values[best])) best = j;
        if (best == i) continue;
        std::swap(values[i], values[best]);
        for (int k = 0; k < n; ++k) std::swap(vectors[i * n + k], vectors[best * n + k]);
    }
}

void ellipse_sqrt6(float* out, const float* in) {
    for (int i = 0; i < 6; ++i) out[i] = std::sqrt(in[i]);
}

void ellipse_rsqrt6(float* out, const float* in) {
    for (int i = 0; i < 6; ++i) out[i] = 1.0f / std::sqrt(in[i]);
}

void ellipse_mul6(const float* p, int n, const float* v, float* out) {
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < n; ++j) {
            long double sum = 0;
            for (int k = 0; k < 6; ++k) sum += static_cast<long double>(p[i * 6 + k]) * v[k * n + j];
            out[i * n + j] = static_cast<float>(sum);
        }
}

bool ellipse_fit(std::span<const vq_point> points, ellipse_fit_result& out) {
    const std::size_t count = points.size();
    if (count < 6 || count > static_cast<std::size_t>(INT32_MAX / 6)) return false;
    const int m = static_cast<int>(count);

    float sum_x = 0;
    float sum_y = 0;
    for (const vq_point& p : points) {
        sum_x += static_cast<float>(p.x);
        sum_y += static_cast<float>(p.y);
    }
    const float mean_x = sum_x / static_cast<float>(m);
    const float mean_y = sum_y / static_cast<float>(m);

    std::unique_ptr<float[]> design(new (std::nothrow) float[count * 6]);
    if (!design) return false;
    for (int i = 0; i < m; ++i) {
        const float u = static_cast<float>(points[i].x) - mean_x;
        const float v = static_cast<float>(points[i].y) - mean_y;
        float* row = &design[static_cast<std::size_t>(i) * 6];
        row[0] = u * u;
        row[1] = u * v;
        row[2] = v * v;
        row[3] = u;
        row[4] = v;
        row[5] = 1;
    }

    float scatter[36];
    if (!ellipse_gram(design.get(), scatter, 6, m)) return false;
    design.reset();
    if (!all_finite(scatter, 36)) return false;

    // R = S^(-1/2) from the eigen-decomposition of S, each row weighted by |lambda|^(-1/4).
    float rows[36];
    float values[6];
    ellipse_jacobi(scatter, rows, values, 6, 0);
    for (float& l : values) l = std::fabs(l);
    float roots[6];
    ellipse_sqrt6(roots, values);
    float weights[6];
    ellipse_rsqrt6(weights, roots);
    // A zero eigenvalue (collinear points, a back-and-forth stroke) has no inverse root.
    if (!all_finite(weights, 6)) return false;
    for (int k = 0; k < 6; ++k)
        for (int j = 0; j < 6; ++j) rows[k * 6 + j] *= weights[k];
    float root_inverse[36];
    if (!ellipse_gram(rows, root_inverse, 6, 6)) return false;

    float constraint[36] = {};
    constraint[0 * 6 + 2] = 2;
    constraint[1 * 6 + 1] = -1;
    constraint[2 * 6 + 0] = 2;
    float product[36];
    ellipse_mul6(root_inverse, 6, constraint, product);
    float reduced[36];
    ellipse_mul6(product, 6, root_inverse, reduced);
    if (!all_finite(reduced, 36)) return false;

    float z_rows[36];
    float mu[6];
    ellipse_jacobi(reduced, z_rows, mu, 6, 0);
    int chosen = -1;
    for (int k = 0; k < 3; ++k)
        if (mu[k] > 0 && finite(mu[k])) {
            chosen = k;
            break;
        }
    if (chosen < 0) return false;

    float conic[6];
    ellipse_mul6(root_inverse, 1, &z_rows[chosen * 6], conic);
    if (!all_finite(conic, 6)) return false;

    // Scale so that 4AC - B^2 = 1. Only a positive finite scale describes an ellipse.
    const float scale = 1.0f / (conic[0] * conic[2] - conic[1] * conic[1] / 4.0f);
    if (!(scale > 0) || !finite(scale)) return false;
    const float o = std::sqrt(scale / 4.0f);
    if (!(o > 0) || !finite(o)) return false;
    for (float& c : conic) c *= o;
    const float A = conic[0], B = conic[1], C = conic[2], D = conic[3], E = conic[4], F = conic[5];

    const float x0 = B * E - 2 * C * D;
    const float y0 = B * D - 2 * A * E;
    float g = B * x0 * y0 + A * x0 * x0 + C * y0 * y0 + D * x0 + E * y0 + F;
    if (g == 0 || !finite(g)) return false;
    g = -1.0f / g;

    float axes[4] = {A * g, B * g / 2, B * g / 2, C * g};
    float axis_rows[4];
    float lambda[2];
    ellipse_jacobi(axes, axis_rows, lambda, 2, 0);
    if (!(lambda[0] > 0) || !(lambda[1] > 0) || !finite(lambda[0]) || !finite(lambda[1])) return false;
    const float p = 2.0f / std::sqrt(lambda[0]);
    const float q = 2.0f / std::sqrt(lambda[1]);
    if (!(p > 0) || !(q > 0) || !(p < FIT_LIMIT_PX) || !(q < FIT_LIMIT_PX)) return false;

    const float alpha = octant_angle(axis_rows[2], axis_rows[3]);
    const float cx = x0 + mean_x;
    const float cy = y0 + mean_y;
    if (!(std::fabs(cx) < FIT_LIMIT_PX) || !(std::fabs(cy) < FIT_LIMIT_PX) || !finite(alpha)) return false;

    out.centre_x = static_cast<std::int32_t>(cx);
    out.centre_y = static_cast<std::int32_t>(cy);
    out.radius_x = static_cast<std::int32_t>(q) / 2;
    out.radius_y = static_cast<std::int32_t>(p) / 2;
    out.angle = static_cast<std::int32_t>(alpha);
    return true;
}

}  // namespace board
