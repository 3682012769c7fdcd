// PSD: the merged image of an 8-bit RGB file, raw or PackBits, as a 24-bit DIB (alpha is not kept).
// All numbers big-endian.
#include <cstring>
#include <vector>

#include "raster/formats/byte_cursor.h"
#include "raster/formats/image_files.h"

namespace raster {
namespace {

// Decodes PackBits from `in` into exactly out_size bytes of `out`; false when the data ends first.
bool unpack_bits(ByteCursor& in, std::uint8_t* out, std::size_t out_size) {
    std::size_t n = 0;
    while (n < out_size) {
        std::uint8_t head = 0;
        if (!in.u8(head)) return false;
        if (head < 128) {
            for (int k = 0; k <= head; ++k) {
                std::uint8_t b = 0;
                if (!in.u8(b)) return false;
                if (n < out_size) out[n++] = b;  // a literal may run past the plane: the rest is dropped
            }
        } else if (head > 128) {
            std::uint8_t b = 0;
            if (!in.u8(b)) return false;
            for (int k = 0; k < 257 - head && n < out_size; ++k) out[n++] = b;
        }
    }
    return true;
}

}  // namespace

packed_dib* img_read_psd(const char* path) {
    std::vector<std::uint8_t> file;
    if (!read_whole_file(path, file)) return nullptr;
    ByteCursor in(file.data(), file.size());
    std::uint8_t sig[4];
    std::uint16_t version = 0, channels = 0, depth = 0, mode = 0, compression = 0;
    std::uint32_t height = 0, width = 0, length = 0;
    if (!in.bytes(sig, 4) || std::memcmp(sig, "8BPS", 4) != 0 || !in.u16be(version) || version != 1 ||
        !in.skip(6) || !in.u16be(channels) || !in.u32be(height) || !in.u32be(width) || !in.u16be(depth) ||
        !in.u16be(mode))
        return nullptr;
    // Fewer than three channels cannot be an RGB picture.
    if (channels < 3 || depth != 8 || mode != 3) return nullptr;
    if (width == 0 || height == 0 || width > std::uint32_t(DIB_MAX_SIDE_PX) ||
        height > std::uint32_t(DIB_MAX_SIDE_PX))
        return nullptr;
    // The planes are gathered into 32-bit pixels, then made 24-bit.
    if (!read_budget_fits(width, height, 4 + 3)) return nullptr;
    for (int section = 0; section < 3; ++section)  // colour-mode data, image resources, layers and masks
        if (!in.u32be(length) || !in.skip(length)) return nullptr;
    if (!in.u16be(compression) || compression > 1) return nullptr;
    if (compression == 1 && !in.skip(std::uint64_t(channels) * height * 2)) return nullptr;

    const std::size_t plane = std::size_t(width) * height;
    if (compression == 0 && !in.has(std::uint64_t(plane) * 3)) return nullptr;
    // A PackBits pair gives at most 128 bytes, so data that cannot fill the planes is refused before they
    // are allocated.
    if (compression == 1 && in.left() * 64 < std::uint64_t(plane) * 3) return nullptr;
    packed_dib* dib = dib_create(int(width), int(height), true, 0);
    if (!dib) return nullptr;
    std::vector<std::uint8_t> planes(plane * 3, 0);
    for (int c = 0; c < 3; ++c) {
        if (compression == 0) {
            in.bytes(&planes[plane * c], plane);
        } else {
            if (!unpack_bits(in, &planes[plane * c], plane)) {
                dib_free(dib);
                return nullptr;
            }
        }
    }
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* row = dib_pixel_ptr(dib, 0, int(y));
        const std::size_t at = std::size_t(y) * width;
        for (std::uint32_t x = 0; x < width; ++x) {
            row[3 * x] = planes[2 * plane + at + x];
            row[3 * x + 1] = planes[plane + at + x];
            row[3 * x + 2] = planes[at + x];
        }
    }
    return dib;
}

}  // namespace raster
