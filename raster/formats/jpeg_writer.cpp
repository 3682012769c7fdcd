// JPEG at quality 100 through libjpeg. The rows are handed over in B,G,R order where the library takes
// it, else with the first and third byte of each pixel exchanged. A library error gives 0 instead of
// ending the process.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/registry.h"
#include "raster/formats/image_files.h"
#include "raster/formats/jpeg_common.h"

namespace raster {
namespace {

struct Encode {
    jpeg_compress_struct cinfo;
    JpegErrorManager err;
    unsigned char* mem;
    unsigned long mem_size;
};

bool encode_jpeg(const packed_dib* dib, Encode& e, std::uint8_t* swap_row) {
    e.cinfo.err = jpeg_std_error(&e.err.pub);
    e.err.pub.error_exit = jpeg_error_return;
    e.err.pub.output_message = jpeg_message_quiet;
    if (setjmp(e.err.jump)) return false;
    jpeg_create_compress(&e.cinfo);
    e.err.created = true;
    jpeg_mem_dest(&e.cinfo, &e.mem, &e.mem_size);
    e.cinfo.image_width = JDIMENSION(dib_width(dib));
    e.cinfo.image_height = JDIMENSION(dib_height(dib));
    e.cinfo.input_components = 3;
    e.cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&e.cinfo);
#ifdef JCS_EXTENSIONS
    e.cinfo.in_color_space = JCS_EXT_BGR;
    swap_row = nullptr;
#endif
    jpeg_set_quality(&e.cinfo, 100, TRUE);
    jpeg_start_compress(&e.cinfo, TRUE);
    const int w = dib_width(dib);
    while (e.cinfo.next_scanline < e.cinfo.image_height) {
        const std::uint8_t* src = dib_pixel_ptr(dib, 0, int(e.cinfo.next_scanline));
        JSAMPROW row = const_cast<JSAMPROW>(src);
        if (swap_row) {
            for (int x = 0; x < w; ++x) {
                swap_row[3 * x] = src[3 * x + 2];
                swap_row[3 * x + 1] = src[3 * x + 1];
                swap_row[3 * x + 2] = src[3 * x];
            }
            row = swap_row;
        }
        jpeg_write_scanlines(&e.cinfo, &row, 1);
    }
    jpeg_finish_compress(&e.cinfo);
    return true;
}

}  // namespace

bool img_encode_jpeg(const packed_dib* dib, std::string& out) {
    if (dib_width(dib) <= 0 || dib_bytes_per_pixel(dib) != 3 || dib->biBitCount != 24) return false;
    std::vector<std::uint8_t> swap_row(std::size_t(dib_width(dib)) * 3);
    Encode e{};
    const bool ok = encode_jpeg(dib, e, swap_row.data());
    if (e.err.created) jpeg_destroy_compress(&e.cinfo);
    if (ok && e.mem) out.assign(reinterpret_cast<const char*>(e.mem), e.mem_size);
    std::free(e.mem);
    return ok && !out.empty();
}

int img_write_jpeg(const char* path, const packed_dib* dib) {
    std::string bytes;
    if (!path || !img_encode_jpeg(dib, bytes)) return 0;
    return platform::write_file_atomically(path, bytes) ? 1 : 0;
}

}  // namespace raster
