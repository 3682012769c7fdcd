#include "engine/calib/perspective.h"

#include <cmath>

namespace engine {
namespace {

// A homogeneous weight at or below this (after scaling the weight to 1 at the cell's centre) lies on or
// beyond the vanishing line.
constexpr double MIN_WEIGHT = 1e-6;

void set_identity(Matrix4& m) {
    m = Matrix4{};
    for (int i = 0; i < 4; ++i) m[i][i] = 1.0f;
}

// The 3x3 part of the embedding: rows and columns 0, 1 and 3 (z stays untouched).
constexpr int AXIS[3] = {0, 1, 3};

void adjugate3(const Matrix4& in, Matrix4& out) {
    double a[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) a[r][c] = in[AXIS[r]][AXIS[c]];
    double adj[3][3];
    adj[0][0] = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    adj[0][1] = a[0][2] * a[2][1] - a[0][1] * a[2][2];
    adj[0][2] = a[0][1] * a[1][2] - a[0][2] * a[1][1];
    adj[1][0] = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    adj[1][1] = a[0][0] * a[2][2] - a[0][2] * a[2][0];
    adj[1][2] = a[0][2] * a[1][0] - a[0][0] * a[1][2];
    adj[2][0] = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    adj[2][1] = a[0][1] * a[2][0] - a[0][0] * a[2][1];
    adj[2][2] = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    set_identity(out);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[AXIS[r]][AXIS[c]] = static_cast<float>(adj[r][c]);
}

double weight(const Matrix4& m, double x, double y) {
    return x * m[0][3] + y * m[1][3] + m[3][3];
}

// Scales the homogeneous matrix so that the weight at (x, y) is 1; projectively the same transform, but
// points on the cell's side of the vanishing line then have a positive weight.
bool normalise_at(Matrix4& m, const CalibPoint& at) {
    const double w = weight(m, at.x, at.y);
    if (!std::isfinite(w) || std::fabs(w) < 1e-30) return false;
    for (auto& row : m)
        for (float& v : row) v = static_cast<float>(v / w);
    for (const auto& row : m)
        for (float v : row)
            if (!std::isfinite(v)) return false;
    return true;
}

CalibPoint centre_of(const Quad& q) {
    return {(q[0].x + q[1].x + q[2].x + q[3].x) / 4, (q[0].y + q[1].y + q[2].y + q[3].y) / 4};
}

bool apply_matrix(const Matrix4& m, float x, float y, float& out_x, float& out_y) {
    const double w = weight(m, x, y);
    if (!(w > MIN_WEIGHT)) return false;
    const double px = (x * static_cast<double>(m[0][0]) + y * static_cast<double>(m[1][0]) + m[3][0]) / w;
    const double py = (x * static_cast<double>(m[0][1]) + y * static_cast<double>(m[1][1]) + m[3][1]) / w;
    if (!std::isfinite(px) || !std::isfinite(py)) return false;
    out_x = static_cast<float>(px);
    out_y = static_cast<float>(py);
    return true;
}

}  // namespace

void CPerspective::SquareToQuad(const Quad& q, Matrix4& m) {
    const double x0 = q[0].x, y0 = q[0].y, x1 = q[1].x, y1 = q[1].y;
    const double x2 = q[2].x, y2 = q[2].y, x3 = q[3].x, y3 = q[3].y;
    const double sx = x0 - x1 + x2 - x3;
    const double sy = y0 - y1 + y2 - y3;
    const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
    const double det = dx1 * dy2 - dx2 * dy1;
    // The projective form is used even for parallelograms (sx = sy = 0 gives g = h = 0).
    const double g = (sx * dy2 - dx2 * sy) / det;
    const double h = (dx1 * sy - sx * dy1) / det;
    const double a = x1 - x0 + g * x1, d = y1 - y0 + g * y1;
    const double b = x3 - x0 + h * x3, e = y3 - y0 + h * y3;
    m = Matrix4{{{static_cast<float>(a), static_cast<float>(d), 0, static_cast<float>(g)},
                 {static_cast<float>(b), static_cast<float>(e), 0, static_cast<float>(h)},
                 {0, 0, 1, 0},
                 {static_cast<float>(x0), static_cast<float>(y0), 0, 1}}};
}

void CPerspective::QuadToSquare(const Quad& q, Matrix4& m) {
    Matrix4 s;
    SquareToQuad(q, s);
    adjugate3(s, m);
}

void CPerspective::Multiply(const Matrix4& a, const Matrix4& b, Matrix4& m) {
    Matrix4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += static_cast<double>(a[i][k]) * b[k][j];
            r[i][j] = static_cast<float>(sum);
        }
    m = r;
}

bool CPerspective::SetQuads(const Quad& src, const Quad& dst) {
    m_source = src;
    m_destination = dst;
    QuadToSquare(src, m_quad_to_square);
    SquareToQuad(dst, m_square_to_quad);
    Multiply(m_quad_to_square, m_square_to_quad, m_cell);
    adjugate3(m_cell, m_inverse);
    const bool ok = normalise_at(m_cell, centre_of(src)) && normalise_at(m_inverse, centre_of(dst));
    if (!ok) {
        // A zero matrix maps nothing: every weight is 0.
        m_cell = Matrix4{};
        m_inverse = Matrix4{};
    }
    return ok;
}

bool CPerspective::Apply(float x, float y, float& out_x, float& out_y) const {
    return apply_matrix(m_cell, x, y, out_x, out_y);
}

bool CPerspective::ApplyInverse(float x, float y, float& out_x, float& out_y) const {
    return apply_matrix(m_inverse, x, y, out_x, out_y);
}

}  // namespace engine
