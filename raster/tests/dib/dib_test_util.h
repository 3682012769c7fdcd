#pragma once
// Small helpers shared by the DIB tests.

#include <cstdint>
#include <memory>

#include "raster/dib/packed_dib.h"

namespace raster::test {

struct DibDeleter {
    void operator()(packed_dib* d) const { dib_free(d); }
};
using DibPtr = std::unique_ptr<packed_dib, DibDeleter>;

inline DibPtr make(int w, int h, bool is24, COLORREF fill = 0) {
    return DibPtr(dib_create(w, h, is24, fill));
}

// Every pixel gets a distinct colour derived from its position, so misplaced copies show.
inline COLORREF pattern(int x, int y) {
    return rgb(std::uint8_t(x * 7 + 1), std::uint8_t(y * 13 + 2), std::uint8_t(x + y));
}

inline void paint_pattern(packed_dib* d) {
    for (int y = 0; y < dib_height(d); ++y) {
        for (int x = 0; x < dib_width(d); ++x) {
            if (d->biBitCount == 24) {
                dib_set_pixel(d, x, y, pattern(x, y), 1.0f, false);
            } else {
                *dib_pixel_ptr(d, x, y) = std::uint8_t(pattern(x, y));
            }
        }
    }
}

// Captures the allocator's live count at construction; live() tells how many blocks appeared since.
struct Tally {
    std::int64_t start = g_dib_live_blocks.load();
    std::int64_t live() const { return g_dib_live_blocks.load() - start; }
};

}  // namespace raster::test
