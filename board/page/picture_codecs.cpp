#include "board/page/picture_codecs.h"

#include "raster/formats/image_files.h"

namespace board {

picture_codecs raster_picture_codecs() {
    picture_codecs c;
    c.load = [](const char* path, raster::packed_dib** picture, raster::packed_dib** alpha) {
        *alpha = nullptr;
        *picture = raster::img_load_file_alpha(path, alpha);
        return *picture != nullptr;
    };
    c.write_bmp = [](const char* path, const raster::packed_dib* dib) {
        return raster::img_write_bmp(path, dib);
    };
    c.write_jpeg = [](const char* path, const raster::packed_dib* dib) {
        return raster::img_write_jpeg(path, dib);
    };
    c.write_gif = [](const char* path, const raster::packed_dib* dib) {
        return raster::img_write_gif(dib, path);
    };
    return c;
}

}  // namespace board
