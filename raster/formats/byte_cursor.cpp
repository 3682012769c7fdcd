#include "raster/formats/byte_cursor.h"

#include <cstdio>
#include <cstring>

namespace raster {

bool read_whole_file(const char* path, std::vector<std::uint8_t>& out, std::size_t max_bytes) {
    out.clear();
    if (!path) return false;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    std::uint8_t chunk[65536];
    bool ok = true;
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, f);
        if (got == 0) break;
        if (out.size() + got > max_bytes) {
            ok = false;
            break;
        }
        out.insert(out.end(), chunk, chunk + got);
    }
    if (std::ferror(f)) ok = false;
    std::fclose(f);
    return ok;
}

bool ByteCursor::bytes(void* out, std::size_t n) {
    if (!has(n)) return false;
    if (n) std::memcpy(out, m_data + m_pos, n);
    m_pos += n;
    return true;
}

}  // namespace raster
