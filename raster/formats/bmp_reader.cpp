// BMP files: a 14-byte file header ("BM"), a 40-byte BITMAPINFOHEADER, the palette, then the rows, stored
// as they are or run-length coded (RLE8, RLE4).
#include <cstring>
#include <memory>
#include <vector>

#include "raster/dib/dib_layout.h"
#include "raster/formats/image_files.h"
#include "raster/records/file_io.h"

namespace raster {
namespace {

constexpr std::uint16_t BMP_TYPE = 19778;  // "BM"
constexpr std::uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2;

struct BlockFree {
    void operator()(void* p) const { dib_mem_free(p); }
};

// Expands RLE8 (nibbles = false) or RLE4 data into 8-bit rows of `stride` bytes. Every write is bounded by
// the rows; delta moves and literal runs are clipped like plain runs.
void decode_rle(const std::uint8_t* in, std::size_t n, std::uint8_t* rows, std::size_t size,
                std::size_t stride, bool nibbles) {
    std::size_t pos = 0, i = 0;
    auto put = [&](std::uint8_t v) {
        if (pos < size) rows[pos] = v;
        ++pos;
    };
    while (i + 1 < n && pos < size) {
        const std::uint8_t count = in[i], value = in[i + 1];
        i += 2;
        if (count > 0) {
            for (int k = 0; k < count && pos < size; ++k)
                put(nibbles ? ((k & 1) ? value & 0x0F : value >> 4) : value);
            continue;
        }
        if (value == 0) {  // end of line
            if (pos % stride != 0) pos = (pos / stride + 1) * stride;
        } else if (value == 1) {  // end of bitmap
            break;
        } else if (value == 2) {  // delta
            if (i + 1 >= n) break;
            pos += in[i] + std::size_t(in[i + 1]) * stride;
            i += 2;
        } else {  // literal run of `value` pixels, padded to 16 bits
            const std::size_t bytes = nibbles ? (value + 1) / 2 : value;
            for (int k = 0; k < value && pos < size; ++k) {
                const std::size_t at = i + (nibbles ? k / 2 : k);
                if (at >= n) break;
                put(nibbles ? ((k & 1) ? in[at] & 0x0F : in[at] >> 4) : in[at]);
            }
            i += (bytes + 1) & ~std::size_t(1);
        }
    }
}

}  // namespace

packed_dib* img_read_bmp(std::FILE* f) {
    std::uint8_t file_header[14];
    packed_dib h;
    if (!io::read_bytes(f, file_header, sizeof file_header) || !io::read_bytes(f, &h, sizeof h))
        return nullptr;
    if ((file_header[0] | (file_header[1] << 8)) != BMP_TYPE || h.biSize != DIB_HEADER_SIZE) return nullptr;

    const int bits = h.biBitCount;
    const bool top_down = h.biHeight < 0;
    const std::int64_t width = h.biWidth;
    const std::int64_t height = top_down ? -std::int64_t(h.biHeight) : h.biHeight;
    if (width <= 0 || height <= 0 || width > DIB_MAX_SIDE_PX || height > DIB_MAX_SIDE_PX) return nullptr;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return nullptr;
    const std::uint32_t compression = h.biCompression;
    if (compression == BI_RLE8 && bits != 8) return nullptr;
    if (compression == BI_RLE4 && bits != 4) return nullptr;
    // Bit-field masks, embedded JPEG or PNG and other codings are not rows we could read as they stand.
    if (compression > BI_RLE4) return nullptr;
    if (compression != BI_RGB && top_down) return nullptr;  // coded rows are always bottom-up
    if (bits <= 8 && h.biClrUsed > (1u << bits)) return nullptr;
    if (bits > 8 && h.biClrUsed > 256) return nullptr;

    const std::int64_t file_palette = dib_layout_palette_bytes(h.biClrUsed, bits);
    const int out_bits = compression == BI_RLE4 ? 8 : bits;
    const std::uint32_t out_clr = compression == BI_RLE4 ? 0 : h.biClrUsed;
    const std::int64_t out_palette = dib_layout_palette_bytes(out_clr, out_bits);
    const std::int64_t stride = dib_layout_stride(width, out_bits);
    const std::int64_t total = DIB_HEADER_SIZE + out_palette + stride * height;
    if (total <= DIB_HEADER_SIZE || total > DIB_MAX_BLOCK_BYTES) return nullptr;
    if (!read_budget_fits(width, height, read_cost_per_pixel(out_bits))) return nullptr;
    if (compression == BI_RGB && !io::fits(f, std::uint64_t(file_palette + stride * height))) return nullptr;

    std::unique_ptr<std::uint8_t, BlockFree> block(
        static_cast<std::uint8_t*>(dib_mem_alloc(std::size_t(total))));
    if (!block) return nullptr;
    auto* dib = reinterpret_cast<packed_dib*>(block.get());
    *dib = h;
    dib->biHeight = std::int32_t(height);
    std::uint8_t* palette = block.get() + DIB_HEADER_SIZE;
    if (!io::read_bytes(f, palette, std::size_t(file_palette))) return nullptr;
    std::uint8_t* rows = palette + out_palette;
    const std::size_t rows_size = std::size_t(stride * height);

    if (compression == BI_RGB) {
        if (!io::read_bytes(f, rows, rows_size)) return nullptr;
        if (top_down) {
            std::vector<std::uint8_t> tmp(static_cast<std::size_t>(stride));
            for (std::int64_t a = 0, b = height - 1; a < b; ++a, --b) {
                std::memcpy(tmp.data(), rows + a * stride, tmp.size());
                std::memcpy(rows + a * stride, rows + b * stride, tmp.size());
                std::memcpy(rows + b * stride, tmp.data(), tmp.size());
            }
        }
        return reinterpret_cast<packed_dib*>(block.release());
    }

    // Coded rows: the rest of the stream, up to what the picture could need at the worst coding.
    std::vector<std::uint8_t> coded;
    const std::size_t limit = rows_size * 2 + 4096;
    std::uint8_t chunk[65536];
    while (coded.size() < limit) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, f);
        if (got == 0) break;
        coded.insert(coded.end(), chunk, chunk + got);
    }
    decode_rle(coded.data(), coded.size(), rows, rows_size, std::size_t(stride), compression == BI_RLE4);
    dib->biBitCount = std::uint16_t(out_bits);
    dib->biClrUsed = out_clr;
    dib->biCompression = BI_RGB;
    dib->biSizeImage = std::uint32_t(rows_size);
    return reinterpret_cast<packed_dib*>(block.release());
}

}  // namespace raster
