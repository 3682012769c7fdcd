#pragma once
// A bounded reader over a file held in memory: every read says whether the bytes were there, so the
// decoders never look past the end of what they were given.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "raster/dib/packed_dib.h"

namespace raster {

// The whole file, or false when it cannot be read or is longer than `max_bytes`.
bool read_whole_file(const char* path, std::vector<std::uint8_t>& out,
                     std::size_t max_bytes = std::size_t(READ_BUDGET_BYTES));

class ByteCursor {
public:
    ByteCursor(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::size_t position() const { return m_pos; }
    std::size_t left() const { return m_size - m_pos; }
    bool has(std::uint64_t n) const { return n <= left(); }
    bool seek(std::uint64_t at) {
        if (at > m_size) return false;
        m_pos = std::size_t(at);
        return true;
    }
    bool skip(std::uint64_t n) {
        if (!has(n)) return false;
        m_pos += std::size_t(n);
        return true;
    }
    const std::uint8_t* here() const { return m_data + m_pos; }
    const std::uint8_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }

    bool u8(std::uint8_t& v) {
        if (!has(1)) return false;
        v = m_data[m_pos++];
        return true;
    }
    bool u16le(std::uint16_t& v) {
        if (!has(2)) return false;
        v = std::uint16_t(m_data[m_pos] | (m_data[m_pos + 1] << 8));
        m_pos += 2;
        return true;
    }
    bool u16be(std::uint16_t& v) {
        if (!has(2)) return false;
        v = std::uint16_t((m_data[m_pos] << 8) | m_data[m_pos + 1]);
        m_pos += 2;
        return true;
    }
    bool u32le(std::uint32_t& v) {
        if (!has(4)) return false;
        v = std::uint32_t(m_data[m_pos]) | std::uint32_t(m_data[m_pos + 1]) << 8 |
            std::uint32_t(m_data[m_pos + 2]) << 16 | std::uint32_t(m_data[m_pos + 3]) << 24;
        m_pos += 4;
        return true;
    }
    bool u32be(std::uint32_t& v) {
        if (!has(4)) return false;
        v = std::uint32_t(m_data[m_pos]) << 24 | std::uint32_t(m_data[m_pos + 1]) << 16 |
            std::uint32_t(m_data[m_pos + 2]) << 8 | std::uint32_t(m_data[m_pos + 3]);
        m_pos += 4;
        return true;
    }
    bool bytes(void* out, std::size_t n);

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

}  // namespace raster
