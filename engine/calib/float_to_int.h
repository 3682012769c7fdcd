#pragma once
// Float to int conversions for device and screen coordinates. A plain cast of NaN, infinity or an
// out-of-range value is undefined behaviour, and the lens and perspective formulas can produce all three.

#include <cmath>
#include <limits>

namespace engine {

// Truncation toward zero that saturates to the int range; NaN becomes `nan_value` (the "no point" value).
inline int trunc_to_int(double v, int nan_value = 0xFFFF) {
    if (std::isnan(v)) return nan_value;
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace engine
