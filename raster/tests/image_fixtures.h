#pragma once
// Small picture files for the reader tests, made here: BMP headers by hand, PNG and JPEG through the
// libraries directly (independent of our readers and writers).

#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
// clang-format off
#include <jpeglib.h>
// clang-format on

namespace fixtures {

inline std::filesystem::path dir() {
    const auto d = std::filesystem::current_path() / "raster_files_tmp";
    std::filesystem::create_directories(d);
    return d;
}

inline std::string path(const std::string& name) {
    return (dir() / name).string();
}

inline void save(const std::string& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

inline std::string load(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void le16(std::string& s, unsigned v) {
    s.push_back(char(v & 0xFF));
    s.push_back(char((v >> 8) & 0xFF));
}
inline void le32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}

// A BMP: file header, 40-byte info header, palette bytes (B,G,R,0 each) and the data as given.
inline std::string bmp(int w, int h, int bits, std::uint32_t compression, std::uint32_t clr_used,
                       const std::string& palette, const std::string& data) {
    std::string s = "BM";
    le32(s, std::uint32_t(54 + palette.size() + data.size()));
    le32(s, 0);
    le32(s, std::uint32_t(54 + palette.size()));
    le32(s, 40);
    le32(s, std::uint32_t(w));
    le32(s, std::uint32_t(h));
    le16(s, 1);
    le16(s, unsigned(bits));
    le32(s, compression);
    le32(s, 0);
    le32(s, 0);
    le32(s, 0);
    le32(s, clr_used);
    le32(s, 0);
    return s + palette + data;
}

// PNG through libpng: `rows` are top-down, `channels` samples of `bit_depth` bits per pixel.
inline bool png(const std::string& p, int w, int h, int colour_type, int bit_depth,
                const std::vector<std::string>& rows, const std::vector<png_color>& palette = {},
                bool interlaced = false) {
    std::FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), bit_depth, colour_type,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    std::vector<png_bytep> ptrs;
    for (const std::string& r : rows)
        ptrs.push_back(reinterpret_cast<png_bytep>(const_cast<char*>(r.data())));
    png_set_rows(png, info, ptrs.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}

// A JPEG through libjpeg from top-down rows in the library's own order (R,G,B or grey).
inline bool jpeg(const std::string& p, int w, int h, int components, const std::string& pixels,
                 bool progressive = false) {
    std::FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) return false;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = components;
    c.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<char*>(pixels.data())) +
                       std::size_t(c.next_scanline) * w * components;
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
    return true;
}

}  // namespace fixtures
