#include "raster/formats/image_files.h"

namespace raster {
packed_dib* img_read_pcx(const char*) {
    return nullptr;
}
packed_dib* img_read_tga(const char*) {
    return nullptr;
}
packed_dib* img_read_psd(const char*) {
    return nullptr;
}
packed_dib* img_read_tiff(const char*) {
    return nullptr;
}
packed_dib* img_read_gif(const char*, packed_dib** alpha) {
    if (alpha) *alpha = nullptr;
    return nullptr;
}
}  // namespace raster
