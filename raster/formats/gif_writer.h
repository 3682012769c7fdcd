#pragma once
// The GIF writer behind img_write_gif, usable frame by frame: open, a frame per call (the header, colour
// table and looping block come with the first), close. The file is put in place only by close, whole.

#include <string>

#include "raster/dib/packed_dib.h"

namespace raster {

class _gifsave {
public:
    _gifsave() = default;
    virtual ~_gifsave();  // an unclosed file is never written
    _gifsave(const _gifsave&) = delete;
    _gifsave& operator=(const _gifsave&) = delete;

    // False for a missing path or a size that does not fit the format's 16-bit fields.
    bool open(int height, const char* path, int width);
    // A 24-bit DIB of the opened size; false otherwise.
    bool write_frame(const packed_dib* dib);
    // Writes the trailer and puts the file in place; false when nothing was written or the write failed.
    bool close();

private:
    std::string m_path;
    int m_width = 0;
    int m_height = 0;
    bool m_loop = true;  // the animation loops for ever
    bool m_header_written = false;
    bool m_open = false;
    std::string m_bytes;
};

}  // namespace raster
