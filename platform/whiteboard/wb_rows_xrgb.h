#pragma once
// 24-bit blue-green-red pixels widened to the 32-bit words Qt blits without converting (0xFFRRGGBB,
// bytes B, G, R, 255 in memory). The vector paths are picked at run time from what the processor
// has; each gives the same words as the scalar one.

#include <cstdint>

namespace platform::wb {

enum class XrgbPath { Scalar, Ssse3, Avx2 };

bool xrgb_path_available(XrgbPath path);
// The fastest path this processor has.
XrgbPath xrgb_best_path();

void bgr_to_xrgb(const std::uint8_t* src, std::uint32_t* dst, int count, XrgbPath path);
inline void bgr_to_xrgb(const std::uint8_t* src, std::uint32_t* dst, int count) {
    static const XrgbPath best = xrgb_best_path();
    bgr_to_xrgb(src, dst, count, best);
}

}  // namespace platform::wb
