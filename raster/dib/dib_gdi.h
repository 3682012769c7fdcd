#pragma once
// Packed DIBs to and from the display: device bitmaps, surfaces (device contexts) and the screen,
// all through the graphics seam. Without a back end installed these give null or 0.

#include <memory>

#include "platform/gfx/gfx.h"
#include "raster/dib/packed_dib.h"

namespace raster {

namespace gfx = platform::gfx;

// The DIB's rows as the seam reads them; an empty view for a null DIB.
gfx::RowsView dib_rows_view(const packed_dib* dib);

// A device bitmap holding the DIB's pixels in true colour; null for a null DIB or without a back end.
[[nodiscard]] std::unique_ptr<gfx::Bitmap> dib_to_hbitmap(const packed_dib* dib);
// A 24-bit DIB of the bitmap's size and pixels; null when the bitmap is empty or cannot be read.
[[nodiscard]] packed_dib* dib_from_hbitmap(gfx::Surface* bitmap);
// A 24-bit DIB of the w x h pixels of `source` at (x, y). The reference surface only decides the kind of
// bitmap on displays that have several; here every bitmap is true colour, so it may be null.
[[nodiscard]] packed_dib* dib_from_dc_rect(gfx::Surface* reference, gfx::Surface* source, int x, int y, int w,
                                           int h);
[[nodiscard]] packed_dib* dib_from_hbitmap_rect(gfx::Surface* bitmap, int x, int y, int w, int h);
// Copies the w x h pixels of the bitmap at (x, y) into dst at (dx, dy), clipped.
int dib_blit_from_hbitmap(gfx::Surface* bitmap, int x, int y, int w, int h, packed_dib* dst, int dx, int dy);
int dib_draw(const packed_dib* dib, gfx::Surface* surface, int x, int y);
// Draws the source rectangle (sx, sy, sw, sh), sy counted from the top, stretched into (x, y, w, h).
int dib_draw_part(const packed_dib* dib, gfx::Surface* surface, int x, int y, int w, int h, int sx, int sy,
                  int sw, int sh);

}  // namespace raster
