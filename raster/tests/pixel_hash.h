#pragma once
// A 64-bit FNV-1a hash of what a drawing path produced: pixel bytes without row padding, region cells
// and cell lists. Tests pin today's output with it, so that a faster path must keep every byte.

#include <cstddef>
#include <cstdint>

#include "raster/dib/packed_dib.h"
#include "raster/region/region.h"

namespace raster::testing {

class pixel_hash {
public:
    void add(const void* data, std::size_t n) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < n; ++i) m_value = (m_value ^ p[i]) * 0x100000001b3ull;
    }
    void add_rows(const std::uint8_t* first, std::ptrdiff_t stride, int rows, std::size_t row_bytes) {
        for (int y = 0; y < rows; ++y) add(first + stride * y, row_bytes);
    }
    void add_dib(const packed_dib* dib) {
        add_rows(dib_bits(dib), dib_stride(dib), dib_height(dib),
                 std::size_t(dib_width(dib)) * std::size_t(dib_bytes_per_pixel(dib)));
    }
    void add_region(const rgn_region* r) {
        const std::int32_t box[4] = {r->x, r->y, r->width, r->height};
        add(box, sizeof box);
        add(r->cells, std::size_t(r->width) * std::size_t(r->height) * sizeof(rgn_cell_word));
        add(r->cell_list, std::size_t(r->cell_count) * sizeof(rgn_cell_entry));
    }
    std::uint64_t value() const { return m_value; }

private:
    std::uint64_t m_value = 0xcbf29ce484222325ull;
};

}  // namespace raster::testing
