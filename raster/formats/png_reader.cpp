// PNG through libpng: 8-bit palette or grey, 24-bit RGB and 32-bit RGBA pictures (the alpha samples go to
// an 8-bit alpha DIB). 16-bit samples, depths below 8 and grey with alpha are refused. Rows are decoded
// straight into the DIB and their red and blue swapped here, faster than the library's own transform.
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "raster/formats/image_files.h"
#include "raster/formats/rgb_rows.h"

namespace raster {
namespace {

// What the decode has made so far; freed by the caller when the decode fails.
struct PngRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    packed_dib* dib = nullptr;
    packed_dib* mask = nullptr;
    std::uint8_t* rows = nullptr;  // RGBA rows before they are split (32-bit only)
    ~PngRead() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        dib_mem_free(rows);
    }
};

constexpr png_alloc_size_t PNG_CHUNK_MAX_BYTES = 8u << 20;
constexpr png_uint_32 PNG_CHUNK_CACHE_MAX = 1000;  // ancillary chunks kept per file

// The library's blocks: its row buffers and the chunk it is reading. A text or palette-suggestion chunk
// is read whole into one block of its stated length, which no limit setting bounds, so a block larger
// than any chunk a real picture holds is refused here; the library then skips the chunk or fails.
png_voidp png_block_alloc(png_structp, png_alloc_size_t size) {
    return size <= PNG_CHUNK_MAX_BYTES ? std::malloc(size) : nullptr;
}
void png_block_free(png_structp, png_voidp block) {
    std::free(block);
}

void on_png_error(png_structp png, png_const_charp) {
    std::longjmp(png_jmpbuf(png), 1);
}
void on_png_warning(png_structp, png_const_charp) {}

// The part that libpng may jump out of: only plain data is live here, so the jump skips no destructor.
bool decode_png(std::FILE* f, PngRead& r, bool want_mask) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_init_io(r.png, f);
    // The library's own limits as well: no side past what a DIB holds, no chunk or decompressed
    // profile past the block limit, and no endless run of ancillary chunks.
    png_set_user_limits(r.png, png_uint_32(DIB_MAX_SIDE_PX), png_uint_32(DIB_MAX_SIDE_PX));
    png_set_chunk_malloc_max(r.png, PNG_CHUNK_MAX_BYTES);
    png_set_chunk_cache_max(r.png, PNG_CHUNK_CACHE_MAX);
    png_read_info(r.png, r.info);
    png_uint_32 w = 0, h = 0;
    int bit_depth = 0, colour_type = 0, interlace = 0;
    png_get_IHDR(r.png, r.info, &w, &h, &bit_depth, &colour_type, &interlace, nullptr, nullptr);
    const int channels = png_get_channels(r.png, r.info);
    const int pixel_bits = bit_depth * channels;
    if (bit_depth != 8 || (pixel_bits != 8 && pixel_bits != 24 && pixel_bits != 32)) return false;
    // 32-bit pictures cost their picture, their alpha and, interlaced, the rows kept between passes.
    const std::int64_t cost = pixel_bits == 32 ? 3 + 1 + (interlace != PNG_INTERLACE_NONE ? 4 : 0)
                                               : read_cost_per_pixel(pixel_bits);
    if (!read_budget_fits(w, h, cost)) return false;
    const int width = int(w), height = int(h);

    if (pixel_bits == 8) {
        if (colour_type == PNG_COLOR_TYPE_PALETTE) {
            png_colorp palette = nullptr;
            int count = 0;
            png_get_PLTE(r.png, r.info, &palette, &count);
            std::uint8_t rgb3[256 * 3] = {};
            count = count < 0 ? 0 : (count > 256 ? 256 : count);
            for (int i = 0; i < count; ++i) {
                rgb3[3 * i] = palette[i].red;
                rgb3[3 * i + 1] = palette[i].green;
                rgb3[3 * i + 2] = palette[i].blue;
            }
            r.dib = dib_create_palette(width, height, count, rgb3);
        } else {
            r.dib = dib_create(width, height, false, 0);
        }
    } else {
        // Every pixel is written below; only the row padding keeps the white a filled DIB would have.
        r.dib = dib_create_unfilled(width, height);
    }
    if (!r.dib) return false;
    // Interlaced files are put together by the library; read rows as they come they would be scrambled.
    const int passes = png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    const std::size_t row_bytes = png_get_rowbytes(r.png, r.info);
    if (row_bytes != std::size_t(width) * std::size_t(channels)) return false;

    const std::size_t padding = std::size_t(dib_stride(r.dib)) - std::size_t(width) * 3;
    if (pixel_bits == 24) {
        for (int pass = 0; pass < passes; ++pass) {
            for (int y = 0; y < height; ++y) {
                std::uint8_t* row = dib_pixel_ptr(r.dib, 0, y);
                png_read_row(r.png, row, nullptr);
                if (pass + 1 < passes) continue;  // a row is swapped once, when its last pass is in
                swap_red_blue(row, width);
                std::memset(row + row_bytes, 0xFF, padding);
            }
        }
    } else if (pixel_bits == 8) {
        for (int pass = 0; pass < passes; ++pass)
            for (int y = 0; y < height; ++y) png_read_row(r.png, dib_pixel_ptr(r.dib, 0, y), nullptr);
    } else {
        if (want_mask && !(r.mask = dib_create(width, height, false, 0))) return false;
        const int kept_rows = passes > 1 ? height : 1;  // passes fill rows in turn: keep them all
        r.rows = static_cast<std::uint8_t*>(dib_mem_alloc(row_bytes * std::size_t(kept_rows)));
        if (!r.rows) return false;
        for (int pass = 0; pass < passes; ++pass) {
            for (int y = 0; y < height; ++y) {
                std::uint8_t* row = r.rows + row_bytes * std::size_t(kept_rows > 1 ? y : 0);
                png_read_row(r.png, row, nullptr);
                if (pass + 1 < passes) continue;
                std::uint8_t* d = dib_pixel_ptr(r.dib, 0, y);
                std::uint8_t* a = r.mask ? dib_pixel_ptr(r.mask, 0, y) : nullptr;
                for (int x = 0; x < width; ++x, d += 3, row += 4) {
                    d[0] = row[2], d[1] = row[1], d[2] = row[0];
                    if (a) a[x] = row[3];
                }
                std::memset(d, 0xFF, padding);
            }
        }
    }
    png_read_end(r.png, nullptr);
    return true;
}

}  // namespace

packed_dib* img_read_png(const char* path, packed_dib** alpha) {
    if (alpha) *alpha = nullptr;
    if (!path) return nullptr;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return nullptr;
    PngRead r;
    r.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning, nullptr,
                                     png_block_alloc, png_block_free);
    if (r.png) r.info = png_create_info_struct(r.png);
    const bool ok = r.png && r.info && decode_png(f, r, alpha != nullptr);
    std::fclose(f);
    if (!ok) {
        dib_free(r.dib);
        dib_free(r.mask);
        return nullptr;
    }
    if (alpha) *alpha = r.mask;
    return r.dib;
}

}  // namespace raster
