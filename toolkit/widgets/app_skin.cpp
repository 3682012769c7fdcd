#include "toolkit/widgets/app_skin.h"

#include <algorithm>

#include <cstdio>

#include "raster/dib/dib_gdi.h"
#include "raster/formats/image_files.h"
#include "toolkit/base/app_config.h"
#include "toolkit/base/app_mem.h"

using raster::packed_dib;

namespace {

// A mask file as an 8-bit image: the BMP as stored, its grey level per pixel whatever its depth.
packed_dib* read_mask_file(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return nullptr;
    packed_dib* stored = raster::img_read_bmp(f);
    std::fclose(f);
    if (!stored) return nullptr;
    packed_dib* colour = raster::dib_to_24bit(stored);
    raster::dib_free(stored);
    if (!colour) return nullptr;
    const int w = raster::dib_width(colour), h = raster::dib_height(colour);
    packed_dib* grey = raster::dib_create(w, h, false, 0);
    if (grey) {
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* s = raster::dib_pixel_ptr(colour, 0, y);
            std::uint8_t* d = raster::dib_pixel_ptr(grey, 0, y);
            for (int x = 0; x < w; ++x, s += 3) d[x] = s[1];  // green: the channel a grey level keeps best
        }
    }
    raster::dib_free(colour);
    return grey;
}

app_picture_reader g_picture_reader = raster::img_load_file;
app_picture_reader g_mask_reader = read_mask_file;

// The path of an existing file for the name, or false.
bool existing_path(const char* name, int language, char* path, std::size_t size) {
    if (!name || !*name) return false;
    if (!app_resolve(path, size, name, language)) return false;
    return app_path_exists(path, size) == 1;
}

std::uint8_t mix(std::uint8_t dst, std::uint8_t src, int alpha) {
    if (alpha >= 255) return src;
    return static_cast<std::uint8_t>(dst + (alpha * (int(src) - int(dst))) / 256);
}

}  // namespace

app_mask* app_mask_from_image(packed_dib* alpha8, int frames) {
    if (!alpha8 || raster::dib_bytes_per_pixel(alpha8) != 1 || frames < 1 || frames > APP_MASK_MAX_FRAMES ||
        raster::dib_width(alpha8) / frames < 1) {
        raster::dib_free(alpha8);
        return nullptr;
    }
    auto* mask = static_cast<app_mask*>(app_mem_alloc(sizeof(app_mask)));
    if (!mask) {
        raster::dib_free(alpha8);
        return nullptr;
    }
    mask->alpha = alpha8;
    mask->frames = frames;
    mask->frame_width = raster::dib_width(alpha8) / frames;
    mask->frame_height = raster::dib_height(alpha8);
    return mask;
}

void app_mask_free(app_mask* mask) {
    if (!mask) return;
    raster::dib_free(mask->alpha);
    app_mem_free(mask);
}

int app_mask_alpha_at(const app_mask* mask, int x, int y, int* alpha) {
    if (!mask || x < 0 || y < 0 || x >= mask->frame_width || y >= mask->frame_height) return 0;
    const std::uint8_t* p = raster::dib_pixel_ptr(mask->alpha, x, y);
    if (!p || *p <= APP_MASK_THRESHOLD) return 0;
    if (alpha) *alpha = *p;
    return 1;
}

int app_mask_draw_frame_part(packed_dib* dst, int x, int y, const packed_dib* strip, const app_mask* mask,
                             int frame, int sx, int sy, int sw, int sh) {
    if (!mask || !dst || !strip || frame < 0 || frame >= mask->frames || sx < 0 || sy < 0) return 0;
    if (raster::dib_bytes_per_pixel(dst) != 3 || raster::dib_bytes_per_pixel(strip) != 3) return 0;
    if (raster::dib_width(strip) < mask->frames * mask->frame_width ||
        raster::dib_height(strip) < mask->frame_height)
        return 0;
    sw = std::min(sw, mask->frame_width - sx);
    sh = std::min(sh, mask->frame_height - sy);
    if (sw <= 0 || sh <= 0) return 0;
    // Clip once against the destination, then walk the rows.
    const int x0 = std::max(0, -x), y0 = std::max(0, -y);
    const int x1 = std::min(sw, raster::dib_width(dst) - x), y1 = std::min(sh, raster::dib_height(dst) - y);
    if (x0 >= x1 || y0 >= y1) return 0;
    const int column = frame * mask->frame_width + sx;
    for (int j = y0; j < y1; ++j) {
        const std::uint8_t* a = raster::dib_pixel_ptr(mask->alpha, column + x0, sy + j);
        const std::uint8_t* s = raster::dib_pixel_ptr(strip, column + x0, sy + j);
        std::uint8_t* d = raster::dib_pixel_ptr(dst, x + x0, y + j);
        for (int i = x0; i < x1; ++i, ++a, s += 3, d += 3) {
            if (*a <= APP_MASK_THRESHOLD) continue;
            d[0] = mix(d[0], s[0], *a);
            d[1] = mix(d[1], s[1], *a);
            d[2] = mix(d[2], s[2], *a);
        }
    }
    return 1;
}

int app_mask_draw_frame(const packed_dib* strip, packed_dib* dst, int x, int y, const app_mask* mask,
                        int frame) {
    if (!mask) return 0;
    return app_mask_draw_frame_part(dst, x, y, strip, mask, frame, 0, 0, mask->frame_width,
                                    mask->frame_height);
}

void app_set_skin_readers(app_picture_reader picture, app_picture_reader mask) {
    g_picture_reader = picture ? picture : raster::img_load_file;
    g_mask_reader = mask ? mask : read_mask_file;
}

packed_dib* app_load_image(const char* name, int language) {
    char path[APP_PATH_CHARS];
    if (!g_picture_reader || !existing_path(name, language, path, sizeof path)) return nullptr;
    return g_picture_reader(path);
}

app_mask* app_load_mask(const char* name, int frames, int language) {
    char path[APP_PATH_CHARS];
    if (!g_mask_reader || frames < 1 || frames > APP_MASK_MAX_FRAMES ||
        !existing_path(name, language, path, sizeof path))
        return nullptr;
    packed_dib* image = g_mask_reader(path);
    return image ? app_mask_from_image(image, frames) : nullptr;
}

std::unique_ptr<platform::gfx::Bitmap> app_load_skin_hbitmap(const char* name, int language) {
    packed_dib* dib = app_load_image(name, language);
    if (!dib) return nullptr;
    auto bitmap = raster::dib_to_hbitmap(dib);
    raster::dib_free(dib);
    return bitmap;
}
