#include "raster/draw/point_list.h"

#include <algorithm>
#include <cstring>

#include "raster/dib/packed_dib.h"

namespace raster::detail {

template <typename T>
int counted_list<T>::reserve(int n) {
    if (n <= 0) return 1;
    if (m_items == nullptr) {
        auto* block = static_cast<T*>(dib_mem_alloc(std::size_t(n) * sizeof(T)));
        if (block == nullptr) return 0;
        m_items = block;
        m_count = 0;
        m_capacity = n;
        return 1;
    }
    const std::int64_t wanted = std::int64_t(m_count) + n;
    if (wanted <= m_capacity) return 1;
    const std::int64_t rounded = (wanted + m_step - 1) / m_step * m_step;
    if (rounded > (std::int64_t(1) << 28)) return 0;
    auto* block = static_cast<T*>(dib_mem_alloc(std::size_t(rounded) * sizeof(T)));
    if (block == nullptr) return 0;
    std::memcpy(block, m_items, std::size_t(m_count) * sizeof(T));
    dib_mem_free(m_items);
    m_items = block;
    m_capacity = int(rounded);
    return 1;
}

template <typename T>
void counted_list<T>::release() {
    dib_mem_free(m_items);
    m_items = nullptr;
    m_step = GROWTH_STEP;
    m_count = 0;
    m_capacity = 0;
}

template class counted_list<dib_point>;
template class counted_list<trace_sample>;

}  // namespace raster::detail

namespace raster {

void dib_zorb_trace::push(std::int32_t x, std::int32_t y, float coverage) {
    if (!(coverage > 0.0f)) coverage = 0.0f;
    append(trace_sample{x, y, std::min(coverage, 1.0f)});
}

}  // namespace raster
