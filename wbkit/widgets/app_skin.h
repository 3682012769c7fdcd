#pragma once
// Skins by resource name: pictures, their n-frame alpha masks, and device bitmaps without a mask.
//
// A mask is the raster library's run-length alpha sprite: a point belongs to a skinned shape where
// frame 0's alpha is above 20, and frame n of the picture strip is mixed through frame n of the mask.

#include <memory>

#include "platform/gfx/gfx.h"
#include "raster/dib/packed_dib.h"
#include "raster/sprite/qa_sprite.h"

constexpr int APP_MASK_THRESHOLD = raster::QA_ALPHA_THRESHOLD;
constexpr int APP_MASK_MAX_FRAMES = raster::QA_MAX_FRAMES;

struct app_mask {
    raster::qa_sprite* sprite = nullptr;  // owned
    int frames = 0;
    int frame_width = 0;
    int frame_height = 0;
};

// A mask from an 8-bit image (which it takes over); null (and the image freed) for a 24-bit or null
// image, or frames outside 1..30.
app_mask* app_mask_from_image(raster::packed_dib* alpha8, int frames);
void app_mask_free(app_mask* mask);
// Hit test on frame 0: 1 and the alpha when (x, y) lies in the frame with alpha above 20, else 0.
int app_mask_alpha_at(const app_mask* mask, int x, int y, int* alpha);
// Draws the part (sx, sy, sw, sh) of frame n of the colour strip through the mask into dst, the part's
// top-left at (x, y). The strip is exactly frames x frame width by frame height. 0 when nothing was
// drawn.
int app_mask_draw_frame_part(raster::packed_dib* dst, int x, int y, const raster::packed_dib* strip,
                             const app_mask* mask, int frame, int sx, int sy, int sw, int sh);
int app_mask_draw_frame(const raster::packed_dib* strip, raster::packed_dib* dst, int x, int y,
                        const app_mask* mask, int frame);

// Readers of picture files (24-bit result) and of mask files (8-bit result): the raster library's
// (masks through the sprite cache beside the file) unless a test installs its own (null restores them).
using app_picture_reader = raster::packed_dib* (*)(const char* path);
void app_set_skin_readers(app_picture_reader picture, app_picture_reader mask);

// Each returns null when the name is empty or the file does not exist or cannot be read; a non-zero
// language flag puts the language folder into the path.
raster::packed_dib* app_load_image(const char* name, int language);
app_mask* app_load_mask(const char* name, int frames, int language);
std::unique_ptr<platform::gfx::Bitmap> app_load_skin_hbitmap(const char* name, int language);
