#pragma once
// A resource folder of generated skin files in a temporary directory, installed as the install root
// for the lifetime of the object.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "raster/dib/packed_dib.h"
#include "raster/formats/image_files.h"
#include "wbkit/base/app_config.h"

namespace board::testing {

class SkinFolder {
public:
    SkinFolder() {
        char pattern[] = "/tmp/board_skin_XXXXXX";
        const char* made = mkdtemp(pattern);
        root = made ? made : "/tmp";
        root += "/";
        std::snprintf(app_paths().install_root, APP_PATH_CHARS, "%s", root.c_str());
        std::snprintf(app_paths().fallback_root, APP_PATH_CHARS, "%s", root.c_str());
    }
    ~SkinFolder() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
        app_paths().install_root[0] = 0;
        app_paths().fallback_root[0] = 0;
    }
    SkinFolder(const SkinFolder&) = delete;
    SkinFolder& operator=(const SkinFolder&) = delete;

    // `relative` under the root, e.g. "RES/cursor/pen.jpg"; the DIB is freed.
    bool write(const std::string& relative, raster::packed_dib* dib) {
        const std::filesystem::path path = root + relative;
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        const std::string ext = path.extension().string();
        const int ok = ext == ".jpg" ? raster::img_write_jpeg(path.c_str(), dib)
                                     : raster::img_write_bmp(path.c_str(), dib);
        raster::dib_free(dib);
        return ok != 0;
    }

    // A strip of `frames` frames of w x h (frame i filled with colour + i) and its 8-bit mask, opaque
    // (255) over the rectangle `solid` of every frame and 0 elsewhere.
    bool write_strip(const std::string& picture, const std::string& mask, int frames, int w, int h,
                     raster::RECT solid, raster::COLORREF colour = 0x2040C0) {
        raster::packed_dib* strip = raster::dib_create(w * frames, h, true, colour);
        raster::packed_dib* alpha = raster::dib_create(w * frames, h, false, 0);
        for (int f = 0; f < frames; ++f) {
            const raster::RECT frame{f * w, 0, f * w + w, h};
            raster::dib_fill(strip, colour + static_cast<raster::COLORREF>(f) * 0x20, &frame);
            const raster::RECT s{solid.left + f * w, solid.top, solid.right + f * w, solid.bottom};
            raster::dib_fill(alpha, 255, &s);
        }
        return write(picture, strip) && write(mask, alpha);
    }

    std::string root;
};

}  // namespace board::testing
