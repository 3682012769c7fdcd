#include <cstring>

#include "raster/dib/dib_layout.h"
#include "raster/formats/image_files.h"

namespace raster {

packed_dib* dib_to_24bit(const packed_dib* dib) {
    const int w = dib_width(dib), h = dib_height(dib);
    if (w <= 0 || h <= 0) return nullptr;
    const int bits = dib->biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return nullptr;
    if (bits == 24) return dib_clone(dib);
    packed_dib* out = dib_create(w, h, true, 0);
    if (!out) return nullptr;
    const std::uint8_t* src_rows = reinterpret_cast<const std::uint8_t*>(dib) + DIB_HEADER_SIZE +
                                   dib_layout_palette_bytes(dib->biClrUsed, bits);
    const std::uint8_t* palette = reinterpret_cast<const std::uint8_t*>(dib) + DIB_HEADER_SIZE;
    const std::int64_t entries = bits <= 8 ? dib_layout_palette_bytes(dib->biClrUsed, bits) / 4 : 0;
    const std::int64_t src_stride = dib_layout_stride(w, bits);
    const int dst_stride = dib_stride(out);
    std::uint8_t* dst_rows = dib_bits(out);
    for (int row = 0; row < h; ++row) {
        const std::uint8_t* s = src_rows + src_stride * row;
        std::uint8_t* d = dst_rows + std::int64_t(dst_stride) * row;
        for (int x = 0; x < w; ++x, d += 3) {
            if (bits <= 8) {
                unsigned index;
                if (bits == 8)
                    index = s[x];
                else if (bits == 4)
                    index = (x & 1) ? (s[x >> 1] & 0x0F) : (s[x >> 1] >> 4);
                else
                    index = (s[x >> 3] >> (7 - (x & 7))) & 1;
                // An index past the palette shows as black, as a display with that palette does.
                if (index < entries) std::memcpy(d, palette + 4 * index, 3);
            } else if (bits == 16) {
                const unsigned v = s[2 * x] | (s[2 * x + 1] << 8);
                d[0] = std::uint8_t((v & 0x1F) << 3);
                d[1] = std::uint8_t(((v >> 5) & 0x1F) << 3);
                d[2] = std::uint8_t(((v >> 10) & 0x1F) << 3);
            } else {
                std::memcpy(d, s + 4 * x, 3);
            }
        }
    }
    return out;
}

}  // namespace raster
