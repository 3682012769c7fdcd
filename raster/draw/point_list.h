#pragma once
// Growable lists of integer points and of trace samples, held in counted blocks. They grow in steps
// of 4096 entries, so ordinary outlines never reallocate after the first block.

#include <cstdint>
#include <cstring>

#include "raster/dib/packed_dib.h"

namespace raster {

struct dib_point {
    std::int32_t x;
    std::int32_t y;
};

// One pixel of a trace: position and coverage (always within 0..1).
struct trace_sample {
    std::int32_t x;
    std::int32_t y;
    float coverage;
};

namespace detail {

// The common body of both lists. Entries are trivially copyable records.
template <typename T>
class counted_list {
public:
    static constexpr int GROWTH_STEP = 4096;
    static constexpr std::int64_t MAX_ENTRIES = std::int64_t(1) << 26;

    counted_list() = default;
    ~counted_list() { release(); }
    counted_list(const counted_list&) = delete;
    counted_list& operator=(const counted_list&) = delete;
    counted_list(counted_list&& o) noexcept { take(o); }
    counted_list& operator=(counted_list&& o) noexcept {
        if (this != &o) {
            release();
            take(o);
        }
        return *this;
    }

    // Room for n more entries: 1, or 0 when the block cannot be grown (the list is then unchanged).
    int reserve(int n) {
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
        if (rounded > MAX_ENTRIES) return 0;
        auto* block = static_cast<T*>(dib_mem_alloc(std::size_t(rounded) * sizeof(T)));
        if (block == nullptr) return 0;
        std::memcpy(block, m_items, std::size_t(m_count) * sizeof(T));
        dib_mem_free(m_items);
        m_items = block;
        m_capacity = int(rounded);
        return 1;
    }
    void release() {
        dib_mem_free(m_items);
        m_items = nullptr;
        m_step = GROWTH_STEP;
        m_count = 0;
        m_capacity = 0;
    }

    int count() const { return m_count; }
    int capacity() const { return m_capacity; }
    const T* items() const { return m_items; }
    T* items() { return m_items; }
    const T& operator[](int i) const { return m_items[i]; }
    T& operator[](int i) { return m_items[i]; }
    const T* begin() const { return m_items; }
    const T* end() const { return m_items + m_count; }

protected:
    void append(const T& v) {
        if (m_count < m_capacity) {
            m_items[m_count++] = v;
            return;
        }
        if (reserve(1) == 0) return;  // a failed growth drops the entry
        m_items[m_count++] = v;
    }

private:
    void take(counted_list& o) {
        m_items = o.m_items;
        m_count = o.m_count;
        m_capacity = o.m_capacity;
        o.m_items = nullptr;
        o.m_count = o.m_capacity = 0;
    }

    T* m_items = nullptr;
    int m_step = GROWTH_STEP;
    int m_count = 0;
    int m_capacity = 0;
};

}  // namespace detail

class dib_zorb_ipoint : public detail::counted_list<dib_point> {
public:
    void push(std::int32_t x, std::int32_t y) { append(dib_point{x, y}); }
};

class dib_zorb_trace : public detail::counted_list<trace_sample> {
public:
    // The coverage is limited to 0..1; NaN counts as 0. Inline: every rasteriser calls it per sample.
    void push(std::int32_t x, std::int32_t y, float coverage) {
        if (!(coverage > 0.0f)) coverage = 0.0f;
        append(trace_sample{x, y, coverage < 1.0f ? coverage : 1.0f});
    }
};

}  // namespace raster
