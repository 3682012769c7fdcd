#include "raster/dib/dib_gdi.h"

namespace raster {

namespace {

gfx::Rows24 rows24_of(packed_dib* dib) {
    return gfx::Rows24{dib_width(dib), dib_height(dib), dib_stride(dib), dib_bits(dib)};
}

}  // namespace

gfx::RowsView dib_rows_view(const packed_dib* dib) {
    gfx::RowsView v;
    if (dib_width(dib) <= 0 || dib_height(dib) <= 0) return v;
    v.width = dib->biWidth;
    v.height = dib->biHeight;
    v.stride = dib_stride(dib);
    v.bit_count = dib->biBitCount;
    v.rows = dib_bits(dib);
    v.palette = reinterpret_cast<const std::uint8_t*>(dib) + DIB_HEADER_SIZE;
    v.palette_entries = dib_palette_bytes(dib) / 4;
    return v;
}

std::unique_ptr<gfx::Bitmap> dib_to_hbitmap(const packed_dib* dib) {
    gfx::Backend* backend = gfx::backend();
    const gfx::RowsView v = dib_rows_view(dib);
    if (backend == nullptr || v.rows == nullptr) return nullptr;
    std::unique_ptr<gfx::Bitmap> bitmap = backend->create_bitmap(v.width, v.height);
    if (bitmap == nullptr) return nullptr;
    if (!bitmap->draw_rows(0, 0, v.width, v.height, v, 0, 0, v.width, v.height)) return nullptr;
    return bitmap;
}

packed_dib* dib_from_hbitmap(gfx::Surface* bitmap) {
    if (bitmap == nullptr || bitmap->width() <= 0 || bitmap->height() <= 0) return nullptr;
    packed_dib* dib = dib_create(bitmap->width(), bitmap->height(), true, 0);
    if (dib == nullptr) return nullptr;
    if (!bitmap->copy_to(0, 0, rows24_of(dib))) {
        dib_free(dib);
        return nullptr;
    }
    return dib;
}

packed_dib* dib_from_dc_rect(gfx::Surface* /*reference*/, gfx::Surface* source, int x, int y, int w, int h) {
    if (source == nullptr || w <= 0 || h <= 0) return nullptr;
    packed_dib* dib = dib_create(w, h, true, 0);
    if (dib == nullptr) return nullptr;
    if (!source->copy_to(x, y, rows24_of(dib))) {
        dib_free(dib);
        return nullptr;
    }
    return dib;
}

packed_dib* dib_from_hbitmap_rect(gfx::Surface* bitmap, int x, int y, int w, int h) {
    if (bitmap == nullptr) return nullptr;
    gfx::Backend* backend = gfx::backend();
    return dib_from_dc_rect(backend != nullptr ? backend->screen() : nullptr, bitmap, x, y, w, h);
}

int dib_blit_from_hbitmap(gfx::Surface* bitmap, int x, int y, int w, int h, packed_dib* dst, int dx, int dy) {
    if (bitmap == nullptr || dib_width(dst) <= 0) return 0;
    packed_dib* grab = dib_from_hbitmap_rect(bitmap, x, y, w, h);
    if (grab == nullptr) return 0;
    dib_stretch_blit(dst, dx, dy, w, h, grab, 0, 0, w, h, Sampling::Bilinear);
    dib_free(grab);
    return 1;
}

int dib_draw(const packed_dib* dib, gfx::Surface* surface, int x, int y) {
    const gfx::RowsView v = dib_rows_view(dib);
    if (surface == nullptr || v.rows == nullptr) return 0;
    return surface->draw_rows(x, y, v.width, v.height, v, 0, 0, v.width, v.height) ? 1 : 0;
}

int dib_draw_part(const packed_dib* dib, gfx::Surface* surface, int x, int y, int w, int h, int sx, int sy,
                  int sw, int sh) {
    const gfx::RowsView v = dib_rows_view(dib);
    if (surface == nullptr || v.rows == nullptr) return 0;
    // The seam counts source rows from the bottom, as the stored rows lie.
    return surface->draw_rows(x, y, w, h, v, sx, v.height - sy - sh, sw, sh) ? 1 : 0;
}

}  // namespace raster
