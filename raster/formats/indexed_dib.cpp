#include "raster/formats/indexed_dib.h"

#include <cstring>

#include "raster/dib/dib_layout.h"

namespace raster {

packed_dib* make_indexed_dib(int width, int height, int bits, int entries, const std::uint8_t* bgr0) {
    if (width <= 0 || height <= 0 || width > DIB_MAX_SIDE_PX || height > DIB_MAX_SIDE_PX) return nullptr;
    if ((bits != 1 && bits != 4 && bits != 8) || entries < 1 || entries > (1 << bits)) return nullptr;
    const std::int64_t total = dib_layout_total(width, height, bits, std::uint32_t(entries));
    if (total > DIB_MAX_BLOCK_BYTES) return nullptr;
    auto* dib = static_cast<packed_dib*>(dib_mem_alloc(std::size_t(total)));
    if (!dib) return nullptr;
    dib->biSize = DIB_HEADER_SIZE;
    dib->biWidth = width;
    dib->biHeight = height;
    dib->biPlanes = 1;
    dib->biBitCount = std::uint16_t(bits);
    dib->biClrUsed = std::uint32_t(entries);
    if (bgr0)
        std::memcpy(reinterpret_cast<std::uint8_t*>(dib) + DIB_HEADER_SIZE, bgr0, std::size_t(entries) * 4);
    return dib;
}

}  // namespace raster
