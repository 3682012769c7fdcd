#pragma once
// The picture readers and writers the page list opens and exports pictures with. The application
// wires in the raster library's image files; a list without them opens and exports no pictures.

#include "raster/dib/packed_dib.h"

namespace board {

struct picture_codecs {
    // A new 24-bit picture, and a new 8-bit alpha DIB or null, or false when the file gives none.
    bool (*load)(const char* path, raster::packed_dib** picture, raster::packed_dib** alpha) = nullptr;
    int (*write_bmp)(const char* path, const raster::packed_dib* picture) = nullptr;
    int (*write_jpeg)(const char* path, const raster::packed_dib* picture) = nullptr;
    int (*write_gif)(const char* path, const raster::packed_dib* picture) = nullptr;
};

// The raster library's image files: every reader it has, and the BMP, JPEG and GIF writers.
picture_codecs raster_picture_codecs();

}  // namespace board
