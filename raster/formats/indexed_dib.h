#pragma once
// Palette DIBs of 1, 4 or 8 bits with a given palette, for the readers of formats that store them.

#include <cstdint>

#include "raster/dib/packed_dib.h"

namespace raster {

// `entries` (at most 2^bits) palette entries from `bgr0` (4 bytes each: blue, green, red, 0); rows zeroed.
[[nodiscard]] packed_dib* make_indexed_dib(int width, int height, int bits, int entries,
                                           const std::uint8_t* bgr0);

}  // namespace raster
