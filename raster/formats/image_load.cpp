// Picks a reader by the file name's extension and hands back a 24-bit DIB.
#include <cctype>
#include <cstring>
#include <string>

#include "raster/formats/image_files.h"

namespace raster {
namespace {

std::string upper_extension(const char* path) {
    const char* dot = std::strrchr(path, '.');
    if (!dot) return {};
    std::string ext(dot + 1);
    for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

packed_dib* read_by_extension(const char* path, packed_dib** alpha) {
    const std::string ext = upper_extension(path);
    if (ext.empty() && !std::strrchr(path, '.')) return nullptr;
    if (ext == "BMP" || ext == "RLE") {
        std::FILE* f = std::fopen(path, "rb");
        if (!f) return nullptr;
        packed_dib* dib = img_read_bmp(f);
        std::fclose(f);
        return dib;
    }
    if (ext == "PCX") return img_read_pcx(path);
    if (ext == "JPG" || ext == "JPEG") {
        int w = 0, h = 0, components = 0;
        void* block = img_read_jpeg(path, &w, &h, &components);
        if (!block) return nullptr;
        auto* dib = static_cast<packed_dib*>(block);
        std::memset(dib, 0, sizeof *dib);
        dib->biSize = DIB_HEADER_SIZE;
        dib->biWidth = w;
        dib->biHeight = h;
        dib->biPlanes = 1;
        dib->biBitCount = std::uint16_t(components * 8);
        return dib;
    }
    if (ext == "TIF") return img_read_tiff(path);
    if (ext == "TGA") return img_read_tga(path);
    if (ext == "GIF") return img_read_gif(path, alpha);
    if (ext == "PSD") return img_read_psd(path);
    if (ext == "PNG") return img_read_png(path, alpha);
    return nullptr;
}

packed_dib* load(const char* path, packed_dib** alpha) {
    if (alpha) *alpha = nullptr;
    if (!path) return nullptr;
    packed_dib* dib = read_by_extension(path, alpha);
    if (!dib) return nullptr;
    if (alpha && *alpha) return dib;
    if (dib->biSize == DIB_HEADER_SIZE && dib->biBitCount == 24) return dib;
    packed_dib* converted = dib_to_24bit(dib);
    dib_free(dib);
    return converted;
}

}  // namespace

packed_dib* img_load_file(const char* path) {
    return load(path, nullptr);
}

packed_dib* img_load_file_alpha(const char* path, packed_dib** alpha) {
    return load(path, alpha);
}

}  // namespace raster
