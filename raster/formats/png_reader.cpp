// PNG through libpng: 8-bit palette or grey, 24-bit RGB and 32-bit RGBA pictures (the alpha samples go to
// an 8-bit alpha DIB). 16-bit samples, depths below 8 and grey with alpha are refused.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "raster/formats/image_files.h"

namespace raster {
namespace {

struct PngRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngRead() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

void on_png_error(png_structp png, png_const_charp) {
    std::longjmp(png_jmpbuf(png), 1);
}
void on_png_warning(png_structp, png_const_charp) {}

// The part that libpng may jump out of: only plain data is live here, so the jump skips no destructor.
// Fills `pixels` (top row first) and the header facts; false on any library error or refused variant.
bool decode_png(std::FILE* f, PngRead& r, png_uint_32& w, png_uint_32& h, int& pixel_bits, int& colour_type,
                std::uint8_t*& pixels, std::size_t& row_bytes, png_colorp& palette, int& palette_count) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_init_io(r.png, f);
    png_read_info(r.png, r.info);
    int bit_depth = 0, interlace = 0;
    png_get_IHDR(r.png, r.info, &w, &h, &bit_depth, &colour_type, &interlace, nullptr, nullptr);
    const int channels = png_get_channels(r.png, r.info);
    pixel_bits = bit_depth * channels;
    if (bit_depth != 8 || (pixel_bits != 8 && pixel_bits != 24 && pixel_bits != 32)) return false;
    if (w == 0 || h == 0 || w > png_uint_32(DIB_MAX_SIDE_PX) || h > png_uint_32(DIB_MAX_SIDE_PX))
        return false;
    // Interlaced files are put together by the library; read rows as they come they would be scrambled.
    const int passes = png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    row_bytes = png_get_rowbytes(r.png, r.info);
    if (row_bytes < std::size_t(w) * std::size_t(channels)) return false;
    if (std::uint64_t(row_bytes) * h > std::uint64_t(DIB_MAX_BLOCK_BYTES)) return false;
    pixels = static_cast<std::uint8_t*>(dib_mem_alloc(row_bytes * h));
    if (!pixels) return false;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < h; ++y) png_read_row(r.png, pixels + row_bytes * y, nullptr);
    png_read_end(r.png, nullptr);
    palette = nullptr;
    palette_count = 0;
    if (colour_type == PNG_COLOR_TYPE_PALETTE) png_get_PLTE(r.png, r.info, &palette, &palette_count);
    return true;
}

}  // namespace

packed_dib* img_read_png(const char* path, packed_dib** alpha) {
    if (alpha) *alpha = nullptr;
    if (!path) return nullptr;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return nullptr;
    PngRead r;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
    if (r.png) r.info = png_create_info_struct(r.png);
    png_uint_32 w = 0, h = 0;
    int pixel_bits = 0, colour_type = 0, palette_count = 0;
    std::uint8_t* pixels = nullptr;
    std::size_t row_bytes = 0;
    png_colorp palette = nullptr;
    const bool ok =
        r.png && r.info &&
        decode_png(f, r, w, h, pixel_bits, colour_type, pixels, row_bytes, palette, palette_count);
    std::fclose(f);
    if (!ok) {
        dib_mem_free(pixels);
        return nullptr;
    }

    packed_dib* dib = nullptr;
    packed_dib* mask = nullptr;
    const int width = int(w), height = int(h);
    if (pixel_bits == 8) {
        if (colour_type == PNG_COLOR_TYPE_PALETTE) {
            std::uint8_t rgb3[256 * 3] = {};
            const int count = palette_count < 0 ? 0 : (palette_count > 256 ? 256 : palette_count);
            for (int i = 0; i < count; ++i) {
                rgb3[3 * i] = palette[i].red;
                rgb3[3 * i + 1] = palette[i].green;
                rgb3[3 * i + 2] = palette[i].blue;
            }
            dib = dib_create_palette(width, height, count, rgb3);
        } else {
            dib = dib_create(width, height, false, 0);
        }
        if (dib)
            for (int y = 0; y < height; ++y) std::memcpy(dib_pixel_ptr(dib, 0, y), pixels + row_bytes * y, w);
    } else {
        dib = dib_create(width, height, true, rgb(255, 255, 255));
        const bool has_alpha = pixel_bits == 32;
        if (dib && has_alpha) mask = dib_create(width, height, false, 0);
        if (dib && (!has_alpha || mask)) {
            const int step = has_alpha ? 4 : 3;
            for (int y = 0; y < height; ++y) {
                const std::uint8_t* s = pixels + row_bytes * y;
                std::uint8_t* d = dib_pixel_ptr(dib, 0, y);
                std::uint8_t* a = mask ? dib_pixel_ptr(mask, 0, y) : nullptr;
                for (int x = 0; x < width; ++x, s += step, d += 3) {
                    d[0] = s[2];
                    d[1] = s[1];
                    d[2] = s[0];
                    if (a) a[x] = s[3];
                }
            }
        } else {
            dib_free(dib);
            dib = nullptr;
        }
    }
    dib_mem_free(pixels);
    if (alpha)
        *alpha = mask;
    else
        dib_free(mask);
    return dib;
}

}  // namespace raster
