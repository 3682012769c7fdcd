#pragma once
// Rows of 3-byte pixels with their first and third bytes swapped in place: the R,G,B rows decoders hand
// over become the B,G,R rows of a DIB, and back.

#include <cstdint>

namespace raster {

enum class swap_path { scalar, ssse3 };

bool swap_path_available(swap_path path);
swap_path swap_best_path();

void swap_red_blue(std::uint8_t* row, int pixels, swap_path path);

inline void swap_red_blue(std::uint8_t* row, int pixels) {
    static const swap_path best = swap_best_path();
    swap_red_blue(row, pixels, best);
}

}  // namespace raster
