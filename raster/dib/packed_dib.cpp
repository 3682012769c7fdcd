#include "raster/dib/packed_dib.h"

#include <algorithm>
#include <cstring>

#include "raster/dib/dib_layout.h"

namespace raster {

namespace {

bool is_dib(const packed_dib* dib) {
    return dib != nullptr && dib->biSize == DIB_HEADER_SIZE;
}

}  // namespace

std::int64_t dib_layout_stride(std::int64_t width, int bit_count) {
    return ((width * bit_count + 7) / 8 + 3) & ~std::int64_t(3);
}

std::int64_t dib_layout_palette_bytes(std::uint32_t clr_used, int bit_count) {
    if (clr_used != 0) return std::int64_t(clr_used) * 4;
    switch (bit_count) {
        case 1:
            return 8;
        case 4:
            return 64;
        case 8:
            return 1024;
        default:
            return 0;
    }
}

std::int64_t dib_layout_total(std::int64_t width, std::int64_t height, int bit_count,
                              std::uint32_t clr_used) {
    return DIB_HEADER_SIZE + dib_layout_palette_bytes(clr_used, bit_count) +
           dib_layout_stride(width, bit_count) * height;
}

int dib_width(const packed_dib* dib) {
    return is_dib(dib) ? dib->biWidth : 0;
}
int dib_height(const packed_dib* dib) {
    return is_dib(dib) ? dib->biHeight : 0;
}
int dib_bytes_per_pixel(const packed_dib* dib) {
    return is_dib(dib) ? dib->biBitCount / 8 : 0;
}

int dib_stride(const packed_dib* dib) {
    if (!is_dib(dib)) return 0;
    return int(dib_layout_stride(dib->biWidth, dib->biBitCount));
}

int dib_palette_bytes(const packed_dib* dib) {
    if (!is_dib(dib)) return 0;
    return int(dib_layout_palette_bytes(dib->biClrUsed, dib->biBitCount));
}

std::uint8_t* dib_bits(packed_dib* dib) {
    if (!is_dib(dib)) return nullptr;
    return reinterpret_cast<std::uint8_t*>(dib) + DIB_HEADER_SIZE + dib_palette_bytes(dib);
}

const std::uint8_t* dib_bits(const packed_dib* dib) {
    return dib_bits(const_cast<packed_dib*>(dib));
}

std::uint8_t* dib_palette(packed_dib* dib) {
    if (!is_dib(dib) || dib_palette_bytes(dib) == 0) return nullptr;
    return reinterpret_cast<std::uint8_t*>(dib) + DIB_HEADER_SIZE;
}

std::size_t dib_total_size(const packed_dib* dib) {
    if (!is_dib(dib) || dib->biWidth <= 0 || dib->biHeight <= 0) return 0;
    return std::size_t(dib_layout_total(dib->biWidth, dib->biHeight, dib->biBitCount, dib->biClrUsed));
}

std::uint8_t* dib_pixel_ptr_in(const packed_dib* dib, std::uint8_t* rows, int x, int y) {
    if (!is_dib(dib) || rows == nullptr) return nullptr;
    if (x < 0 || y < 0 || x >= dib->biWidth || y >= dib->biHeight) return nullptr;
    // The byte that holds the pixel: for 1- and 4-bit DIBs several pixels share it.
    const std::int64_t offset =
        std::int64_t(dib_stride(dib)) * (dib->biHeight - 1 - y) + std::int64_t(x) * dib->biBitCount / 8;
    return rows + offset;
}

std::uint8_t* dib_pixel_ptr(packed_dib* dib, int x, int y) {
    return dib_pixel_ptr_in(dib, dib_bits(dib), x, y);
}

const std::uint8_t* dib_pixel_ptr(const packed_dib* dib, int x, int y) {
    return dib_pixel_ptr(const_cast<packed_dib*>(dib), x, y);
}

COLORREF dib_get_pixel(const packed_dib* dib, int x, int y) {
    const std::uint8_t* p = dib_pixel_ptr(dib, x, y);
    if (p == nullptr) return 0;
    switch (dib->biBitCount) {
        case 24:
            return (COLORREF(p[0]) << 16) | (COLORREF(p[1]) << 8) | p[2];
        case 8:
            return p[0];
        case 4:
            return (x % 2 == 0) ? (p[0] >> 4) : (p[0] & 0x0F);
        case 1:
            return (p[0] >> (7 - x % 8)) & 1;
        default:
            return 0;
    }
}

namespace {

packed_dib* allocate_dib(int width, int height, int bit_count, std::uint32_t clr_used, bool cleared = true) {
    if (width <= 0 || height <= 0 || width > DIB_MAX_SIDE_PX || height > DIB_MAX_SIDE_PX) return nullptr;
    const std::int64_t total = dib_layout_total(width, height, bit_count, clr_used);
    if (total > DIB_MAX_BLOCK_BYTES) return nullptr;
    void* block = cleared ? dib_mem_alloc(std::size_t(total)) : dib_mem_alloc_for_copy(std::size_t(total));
    if (block == nullptr) return nullptr;
    // Header and palette are always cleared; only the rows of an unfilled DIB are left as they come.
    if (!cleared)
        std::memset(block, 0,
                    std::size_t(total - dib_layout_stride(width, bit_count) * std::int64_t(height)));
    auto* dib = static_cast<packed_dib*>(block);
    dib->biSize = DIB_HEADER_SIZE;
    dib->biWidth = width;
    dib->biHeight = height;
    dib->biPlanes = 1;
    dib->biBitCount = std::uint16_t(bit_count);
    dib->biClrUsed = clr_used;
    return dib;
}

}  // namespace

packed_dib* dib_create(int width, int height, bool is24, COLORREF fill) {
    packed_dib* dib = allocate_dib(width, height, is24 ? 24 : 8, is24 ? 0 : 256);
    if (dib == nullptr) return nullptr;
    const int stride = dib_stride(dib);
    std::uint8_t* rows = dib_bits(dib);
    if (!is24) {
        std::uint8_t* pal = dib_palette(dib);
        for (int i = 0; i < 256; ++i) {
            pal[4 * i] = pal[4 * i + 1] = pal[4 * i + 2] = std::uint8_t(i);
        }
        if ((fill & 0xFF) != 0) std::memset(rows, int(fill & 0xFF), std::size_t(stride) * height);
        return dib;
    }
    if (fill == 0) return dib;
    const std::uint8_t b = blue_of(fill), g = green_of(fill), r = red_of(fill);
    if (b == g && g == r) {
        std::memset(rows, b, std::size_t(stride) * height);
        return dib;
    }
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = rows + std::size_t(stride) * y;
        for (int x = 0; x < width; ++x, p += 3) {
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    }
    return dib;
}

packed_dib* dib_create_unfilled(int width, int height) {
    return allocate_dib(width, height, 24, 0, false);
}

packed_dib* dib_create_palette(int width, int height, int count, const std::uint8_t* rgb_triplets) {
    count = std::clamp(count, 0, 256);
    if (rgb_triplets == nullptr) count = 0;
    // A count of 0 would read back as "256 entries" and misplace the rows; such a DIB gets 256 zero
    // entries instead, which is what its header then says.
    packed_dib* dib = allocate_dib(width, height, 8, std::uint32_t(count));
    if (dib == nullptr) return nullptr;
    std::uint8_t* pal = dib_palette(dib);
    for (int i = 0; i < count; ++i) {
        pal[4 * i] = rgb_triplets[3 * i + 2];
        pal[4 * i + 1] = rgb_triplets[3 * i + 1];
        pal[4 * i + 2] = rgb_triplets[3 * i];
    }
    return dib;
}

bool dib_header_is_sound(const packed_dib& h, std::size_t length) {
    if (h.biSize != DIB_HEADER_SIZE) return false;
    if (h.biWidth <= 0 || h.biHeight <= 0) return false;
    if (h.biWidth > DIB_MAX_SIDE_PX || h.biHeight > DIB_MAX_SIDE_PX) return false;
    if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24) return false;
    if (h.biCompression != 0) return false;
    const std::uint32_t max_colours = h.biBitCount == 24 ? 256u : (1u << h.biBitCount);
    if (h.biClrUsed > max_colours) return false;
    const std::int64_t total = dib_layout_total(h.biWidth, h.biHeight, h.biBitCount, h.biClrUsed);
    return total <= DIB_MAX_BLOCK_BYTES && std::uint64_t(total) == std::uint64_t(length);
}

packed_dib* Dib_FromBuf(const void* buffer, std::size_t length) {
    if (buffer == nullptr || length < DIB_HEADER_SIZE) return nullptr;
    packed_dib header;
    std::memcpy(&header, buffer, sizeof header);
    if (!dib_header_is_sound(header, length)) return nullptr;
    auto* dib = static_cast<packed_dib*>(dib_mem_alloc_for_copy(length));
    if (dib == nullptr) return nullptr;
    std::memcpy(dib, buffer, length);
    return dib;
}

int dib_free(void* dib) {
    dib_mem_free(dib);
    return 1;
}

packed_dib* dib_clone(const packed_dib* dib) {
    const std::size_t size = dib_total_size(dib);
    if (size == 0) return nullptr;
    auto* copy = static_cast<packed_dib*>(dib_mem_alloc_for_copy(size));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, dib, size);
    return copy;
}

int dib_copy_same(packed_dib* dst, const packed_dib* src) {
    if (!is_dib(dst) || !is_dib(src)) return 0;
    if ((dst->biBitCount == 24) != (src->biBitCount == 24)) return 0;
    if (dst->biWidth != src->biWidth || dst->biHeight != src->biHeight) return 0;
    // Two 8-bit DIBs with different palettes, or 1-bit against 8-bit, differ in total size: copying
    // one over the other would run past the smaller block.
    const std::size_t size = dib_total_size(src);
    if (size != dib_total_size(dst)) return 0;
    if (dst != src) std::memcpy(dst, src, size);
    return 1;
}

}  // namespace raster
