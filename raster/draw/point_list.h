#pragma once
// Growable lists of integer points and of trace samples, held in counted blocks. They grow in steps
// of 4096 entries, so ordinary outlines never reallocate after the first block.

#include <cstdint>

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
    int reserve(int n);
    void release();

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
    // The coverage is limited to 0..1; NaN counts as 0.
    void push(std::int32_t x, std::int32_t y, float coverage);
};

}  // namespace raster
