// Stored DIB buffers (from documents) into packed DIBs, then every accessor and a few operations over
// what was accepted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "raster/dib/packed_dib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace raster;
    const std::int64_t live = g_dib_live_blocks.load();
    packed_dib* dib = Dib_FromBuf(data, size);
    if (dib == nullptr) {
        if (g_dib_live_blocks.load() != live) std::abort();
        return 0;
    }
    if (dib_total_size(dib) != size) std::abort();
    const int w = dib_width(dib), h = dib_height(dib);
    COLORREF sum = 0;
    for (int y = 0; y < h; y += 1 + h / 8) {
        for (int x = 0; x < w; x += 1 + w / 8) sum += dib_get_pixel(dib, x, y);
    }
    sum += dib_get_pixel(dib, w - 1, h - 1);
    dib_fill(dib, sum, nullptr);
    packed_dib* copy = dib_clone(dib);
    dib_copy_same(copy, dib);
    if (packed_dib* small = dib_create(7, 5, dib->biBitCount == 24, 0)) {
        dib_stretch_blit(small, 0, 0, 7, 5, dib, 0, 0, w, h, Sampling::Bilinear);
        dib_resize_into(small, dib, Sampling::Nearest);
        dib_tile(small, dib);
        dib_free(small);
    }
    dib_set_pixel(dib, w / 2, h / 2, sum, 0.5f, true);
    dib_free(copy);
    dib_free(dib);
    return 0;
}
