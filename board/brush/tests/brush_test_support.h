#pragma once
// Small fixtures of the brush tests: grey images, a temporary brush data folder and layer comparison.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "board/page/draw_layer.h"
#include "raster/dib/packed_dib.h"
#include "raster/formats/image_files.h"

namespace board::testing {

inline raster::packed_dib* grey_dib(int w, int h, std::uint8_t (*value)(int x, int y)) {
    std::uint8_t palette[256 * 3];
    for (int i = 0; i < 256; ++i) palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = std::uint8_t(i);
    raster::packed_dib* dib = raster::dib_create_palette(w, h, 256, palette);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) *raster::dib_pixel_ptr(dib, x, y) = value(x, y);
    return dib;
}

class temp_folder {
public:
    explicit temp_folder(const std::string& tag) {
        m_path = std::filesystem::temp_directory_path() /
                 ("brush_" + tag + "_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path / "bmp");
    }
    ~temp_folder() {
        std::error_code e;
        std::filesystem::remove_all(m_path, e);
    }
    std::string root() const { return m_path.string() + "/"; }
    void write(const std::string& name, const raster::packed_dib* dib) const {
        raster::img_write_bmp((m_path / "bmp" / name).string().c_str(), dib);
    }
    void write_grey(const std::string& name, int w, int h, std::uint8_t (*value)(int x, int y)) const {
        raster::packed_dib* dib = grey_dib(w, h, value);
        write(name, dib);
        raster::dib_free(dib);
    }
    void write_bytes(const std::string& name, const std::string& bytes) const {
        std::FILE* f = std::fopen((m_path / "bmp" / name).string().c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

private:
    std::filesystem::path m_path;
};

// A layer's colour and alpha bytes, to find which pixels a call changed.
struct layer_bytes {
    std::vector<std::uint8_t> colour, alpha;
    int width = 0, height = 0;
};
inline layer_bytes layer_snapshot(const draw_layer& layer) {
    layer_bytes out;
    out.width = layer.width;
    out.height = layer.height;
    for (int y = 0; y < layer.height; ++y)
        for (int x = 0; x < layer.width; ++x) {
            const std::uint8_t* c = layer.colour_at(x, y);
            out.colour.insert(out.colour.end(), c, c + 3);
            const std::uint8_t* a = layer.alpha_at(x, y);
            out.alpha.push_back(a ? *a : 255);
        }
    return out;
}
inline bool pixel_changed(const layer_bytes& a, const layer_bytes& b, int x, int y) {
    const std::size_t i = std::size_t(y) * std::size_t(a.width) + std::size_t(x);
    return a.alpha[i] != b.alpha[i] || a.colour[3 * i] != b.colour[3 * i] ||
           a.colour[3 * i + 1] != b.colour[3 * i + 1] || a.colour[3 * i + 2] != b.colour[3 * i + 2];
}
inline int alpha_of(const draw_layer& layer, int x, int y) {
    const std::uint8_t* a = layer.alpha_at(x, y);
    return a ? *a : 255;
}

}  // namespace board::testing
