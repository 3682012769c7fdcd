#include "raster/records/file_io.h"

namespace raster::io {

bool read_bytes(std::FILE* f, void* out, std::size_t n) {
    return n == 0 || (f && std::fread(out, 1, n, f) == n);
}

bool read_u8(std::FILE* f, std::uint8_t& v) {
    return read_bytes(f, &v, 1);
}

bool read_u16(std::FILE* f, std::uint16_t& v) {
    std::uint8_t b[2];
    if (!read_bytes(f, b, 2)) return false;
    v = std::uint16_t(b[0] | (b[1] << 8));
    return true;
}

bool read_u32(std::FILE* f, std::uint32_t& v) {
    std::uint8_t b[4];
    if (!read_bytes(f, b, 4)) return false;
    v = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
        std::uint32_t(b[3]) << 24;
    return true;
}

std::int64_t remaining(std::FILE* f) {
    if (!f) return -1;
    const long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(f);
    if (std::fseek(f, here, SEEK_SET) != 0) return -1;
    // A stream may be positioned past its end (a seek to a stated offset): nothing is left there.
    return end < here ? 0 : std::int64_t(end) - here;
}

bool fits(std::FILE* f, std::uint64_t n) {
    const std::int64_t left = remaining(f);
    return left < 0 || n <= std::uint64_t(left);
}

void put_u16(std::string& out, std::uint16_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}

void put_u32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

bool write_all(std::FILE* f, const void* data, std::size_t n) {
    return f && (n == 0 || std::fwrite(data, 1, n, f) == n);
}

}  // namespace raster::io
