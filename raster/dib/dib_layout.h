#pragma once
// Layout arithmetic of packed DIBs in 64 bits, shared by the creators and the readers of stored DIBs.

#include <cstddef>
#include <cstdint>

#include "raster/dib/packed_dib.h"

namespace raster {

std::int64_t dib_layout_stride(std::int64_t width, int bit_count);
std::int64_t dib_layout_palette_bytes(std::uint32_t clr_used, int bit_count);
std::int64_t dib_layout_total(std::int64_t width, std::int64_t height, int bit_count, std::uint32_t clr_used);
// True when the header describes a DIB this library can hold (sizes within the caps, a known depth,
// no compression, a palette no longer than the depth allows) whose total size is exactly `length`.
bool dib_header_is_sound(const packed_dib& header, std::size_t length);
// A counted block like dib_mem_alloc's, but not zero-filled: only for callers that overwrite all of it
// at once (byte copies of whole DIBs), so that a large copy writes its memory once, not twice.
[[nodiscard]] void* dib_mem_alloc_for_copy(std::size_t size);
// The region form of dib_paste; it lives with the compositing code that it needs.
int dib_paste_region(packed_dib* dst, const packed_dib* src, int x, int y, const rgn_region* region);

}  // namespace raster
