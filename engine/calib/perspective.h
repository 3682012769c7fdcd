#pragma once
// Projective transform of one calibration cell: maps a source quadrilateral onto a destination
// quadrilateral through the unit square (Heckbert's square-to-quad construction). Row-vector convention:
// a point is [u v 0 1] and is multiplied from the left.

#include <array>

#include "engine/calib/calib_types.h"

namespace engine {

using Matrix4 = std::array<std::array<float, 4>, 4>;

// Corners in the order that the unit square's (0,0), (1,0), (1,1), (0,1) map to: top-left, top-right,
// bottom-right, bottom-left.
using Quad = std::array<CalibPoint, 4>;

class CPerspective {
public:
    // The matrix taking the unit square onto `quad`.
    static void SquareToQuad(const Quad& quad, Matrix4& m);
    // The adjugate of SquareToQuad's 3x3 part: takes `quad` onto the unit square (up to scale).
    static void QuadToSquare(const Quad& quad, Matrix4& m);
    static void Multiply(const Matrix4& a, const Matrix4& b, Matrix4& m);

    // Builds the cell transform src -> dst. False when either quadrilateral is degenerate (the
    // construction would divide by zero), in which case the transform is left unusable.
    [[nodiscard]] bool SetQuads(const Quad& src, const Quad& dst);

    // Source to destination, and back. Both give false, and leave the outputs untouched, for a point on or
    // beyond the transform's vanishing line, where the result would be infinite or mirrored.
    bool Apply(float x, float y, float& out_x, float& out_y) const;
    bool ApplyInverse(float x, float y, float& out_x, float& out_y) const;

    const Matrix4& cell() const { return m_cell; }
    const Quad& source() const { return m_source; }
    const Quad& destination() const { return m_destination; }

private:
    Matrix4 m_quad_to_square{};
    Matrix4 m_square_to_quad{};
    Matrix4 m_cell{};
    // Adjugate of the cell transform, kept so that the inverse costs no more than the forward map.
    Matrix4 m_inverse{};
    Quad m_source{};
    Quad m_destination{};
};

}  // namespace engine
