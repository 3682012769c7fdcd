/*
 * Turns skin names into pictures, alpha masks and device bitmaps. A name is first resolved to the
 * path of an existing file, then given to a reader held in a file-wide pointer that tests can
 * replace. Masks are raster library sprites wrapped in a small record that owns them; the hit test
 * and drawing calls pass through to that sprite and answer 0 for a null mask.
 */
#include "wbkit/widgets/app_skin.h"

#include "raster/dib/dib_gdi.h"
#include "raster/formats/image_files.h"
#include "wbkit/base/app_config.h"
#include "wbkit/base/app_mem.h"

using raster::packed_dib;

namespace {

app_picture_reader g_picture_reader = raster::img_load_file;
app_picture_reader g_mask_reader = nullptr;  // null: the raster library's cached sprite loader

// The path of an existing file for the name, or false.
bool existing_path(const char* name, int language, char* path, std::size_t size) {
    if (!name || !*name) return false;
    if (!app_resolve(path, size, name, language)) return false;
    // Any answer other than 1 counts as no file, so the readers are not called for a missing one.
    return app_path_exists(path, size) == 1;
}

// Takes over the sprite: if the record cannot be allocated, the sprite is freed here.
app_mask* wrap(raster::qa_sprite* sprite) {
    if (!sprite) return nullptr;
    auto* mask = static_cast<app_mask*>(app_mem_alloc(sizeof(app_mask)));
    if (!mask) {
        raster::sprite_free(sprite);
        return nullptr;
    }
    // The memory comes raw from the allocator and the member defaults do not run, so every field
    // has to be set.
    mask->sprite = sprite;
    mask->frames = sprite->frame_count;
    mask->frame_width = sprite->frame_width;
    mask->frame_height = sprite->frame_height;
    return mask;
}

}  // namespace

app_mask* app_mask_from_image(packed_dib* alpha8, int frames) {
    raster::qa_sprite* sprite =
        alpha8 && raster::dib_bytes_per_pixel(alpha8) == 1 ? raster::sprite_build(alpha8, frames) : nullptr;
    // The image is freed on success and failure alike, but not before the sprite has been built
    // from it.
    raster::dib_free(alpha8);
    return wrap(sprite);
}

void app_mask_free(app_mask* mask) {
    if (!mask) return;
    raster::sprite_free(mask->sprite);
    app_mem_free(mask);
}

int app_mask_alpha_at(const app_mask* mask, int x, int y, int* alpha) {
    return mask ? raster::sprite_alpha_at(mask->sprite, x, y, alpha) : 0;
}

int app_mask_draw_frame_part(packed_dib* dst, int x, int y, const packed_dib* strip, const app_mask* mask,
                             int frame, int sx, int sy, int sw, int sh) {
    if (!mask) return 0;
    return raster::sprite_draw_frame_part(dst, x, y, strip, mask->sprite, frame, sx, sy, sw, sh);
}

int app_mask_draw_frame(const packed_dib* strip, packed_dib* dst, int x, int y, const app_mask* mask,
                        int frame) {
    if (!mask) return 0;
    return raster::sprite_draw_frame(strip, dst, x, y, mask->sprite, frame);
}

void app_set_skin_readers(app_picture_reader picture, app_picture_reader mask) {
    // The two nulls differ: a null picture reader is replaced at once, while a null mask reader
    // stays null and makes app_load_mask() use the sprite cache.
    g_picture_reader = picture ? picture : raster::img_load_file;
    g_mask_reader = mask;
}

packed_dib* app_load_image(const char* name, int language) {
    char path[APP_PATH_CHARS];
    if (!g_picture_reader || !existing_path(name, language, path, sizeof path)) return nullptr;
    return g_picture_reader(path);
}

app_mask* app_load_mask(const char* name, int frames, int language) {
    char path[APP_PATH_CHARS];
    if (frames < 1 || frames > APP_MASK_MAX_FRAMES || !existing_path(name, language, path, sizeof path))
        return nullptr;
    // An installed reader delivers a plain 8-bit image, which still has to be cut into frames; the
    // cached loader returns a finished sprite.
    if (g_mask_reader) {
        packed_dib* image = g_mask_reader(path);
        return image ? app_mask_from_image(image, frames) : nullptr;
    }
    return wrap(raster::sprite_load(raster::SpriteCache::Use, path, frames));
}

std::unique_ptr<platform::gfx::Bitmap> app_load_skin_hbitmap(const char* name, int language) {
    packed_dib* dib = app_load_image(name, language);
    if (!dib) return nullptr;
    auto bitmap = raster::dib_to_hbitmap(dib);
    // The picture is only a step on the way to the bitmap and is freed even when the conversion
    // gives null.
    raster::dib_free(dib);
    return bitmap;
}
