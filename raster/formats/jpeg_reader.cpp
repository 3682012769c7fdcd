// JPEG through libjpeg: three-component pictures only, rows handed over in B,G,R order (the library is
// asked for B,G,R output where it can give it; otherwise the first and third byte of every pixel are
// exchanged here). A file that ends before its picture does gives null, not the grey the library pads it
// with.
#include <cstdio>
#include <cstring>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>

#include "raster/dib/dib_layout.h"
#include "raster/formats/image_files.h"
#include "raster/formats/jpeg_common.h"

namespace raster {
namespace {

// A 24-bit DIB of this size can be made.
bool jpeg_size_fits(JDIMENSION w, JDIMENSION h) {
    if (w == 0 || h == 0 || w > JDIMENSION(DIB_MAX_SIDE_PX) || h > JDIMENSION(DIB_MAX_SIDE_PX)) return false;
    return DIB_HEADER_SIZE + dib_layout_stride(w, 24) * std::int64_t(h) <= DIB_MAX_BLOCK_BYTES &&
           read_budget_fits(w, h, 3);
}

// Sound progressive files have a few dozen scans at most. Each scan costs a pass over the whole
// picture, so a file of repeated scans could keep the reader busy for minutes.
constexpr int MAX_SCANS = 500;

void limit_scans(j_common_ptr cinfo) {
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > MAX_SCANS) jpeg_error_return(cinfo);
}

struct Decode {
    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    jpeg_progress_mgr progress;
};

// Everything libjpeg may jump out of; only plain data is live.
bool decode_jpeg(std::FILE* f, Decode& d, std::uint8_t*& block, int& width, int& height) {
    d.cinfo.err = jpeg_std_error(&d.err.pub);
    d.err.pub.error_exit = jpeg_error_return;
    d.err.pub.output_message = jpeg_message_quiet;
    d.err.pub.emit_message = jpeg_note_warning;
    if (setjmp(d.err.jump)) return false;
    jpeg_create_decompress(&d.cinfo);
    d.err.created = true;
    d.progress.progress_monitor = limit_scans;
    d.cinfo.progress = &d.progress;
    jpeg_stdio_src(&d.cinfo, f);
    jpeg_read_header(&d.cinfo, TRUE);
    // The default output of a three-component file is RGB; grey and four-component files are refused
    // before asking for B,G,R, which would otherwise expand grey to colour.
    if (d.cinfo.num_components != 3 || d.cinfo.out_color_space != JCS_RGB) return false;
    // The stated size is checked before decompression starts: for a progressive file the library
    // would first make and fill a buffer of the whole picture, gigabytes for a header of a few bytes.
    if (!jpeg_size_fits(d.cinfo.image_width, d.cinfo.image_height)) return false;
    // What the library allocates (the whole-picture coefficients of a progressive file) and the DIB
    // share the budget; past it the library fails instead of growing.
    d.cinfo.mem->max_memory_to_use =
        long(READ_BUDGET_BYTES - std::int64_t(d.cinfo.image_width) * d.cinfo.image_height * 3);
#ifdef JCS_EXTENSIONS
    d.cinfo.out_color_space = JCS_EXT_BGR;
    const bool swap = false;
#else
    const bool swap = true;
#endif
    jpeg_start_decompress(&d.cinfo);
    if (d.cinfo.output_components != 3) return false;
    if (!jpeg_size_fits(d.cinfo.output_width, d.cinfo.output_height)) return false;
    width = int(d.cinfo.output_width);
    height = int(d.cinfo.output_height);
    const std::int64_t stride = dib_layout_stride(width, 24);
    const std::int64_t total = DIB_HEADER_SIZE + stride * height;
    block = static_cast<std::uint8_t*>(dib_mem_alloc(std::size_t(total)));
    if (!block) return false;
    std::uint8_t* rows = block + DIB_HEADER_SIZE;
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        // Scanline n is the top-based row n, stored bottom-up.
        JSAMPROW row = rows + stride * (height - 1 - std::int64_t(d.cinfo.output_scanline));
        if (jpeg_read_scanlines(&d.cinfo, &row, 1) != 1 || d.err.data_ended) return false;
        if (swap)
            for (int x = 0; x < width; ++x) std::swap(row[3 * x], row[3 * x + 2]);
    }
    jpeg_finish_decompress(&d.cinfo);
    return !d.err.data_ended;
}

}  // namespace

void* img_read_jpeg(const char* path, int* width, int* height, int* components) {
    if (!path) return nullptr;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return nullptr;
    Decode d{};
    std::uint8_t* block = nullptr;
    int w = 0, h = 0;
    const bool ok = decode_jpeg(f, d, block, w, h);
    if (d.err.created) jpeg_destroy_decompress(&d.cinfo);
    std::fclose(f);
    if (!ok) {
        dib_mem_free(block);
        return nullptr;
    }
    if (width) *width = w;
    if (height) *height = h;
    if (components) *components = 3;
    return block;
}

}  // namespace raster
