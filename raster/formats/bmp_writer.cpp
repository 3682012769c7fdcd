#include <cstring>

#include "platform/registry.h"
#include "raster/formats/image_files.h"
#include "raster/records/file_io.h"

namespace raster {

bool img_encode_bmp(const packed_dib* dib, std::string& out) {
    const std::size_t total = dib_total_size(dib);
    if (total == 0) return false;
    out.clear();
    out.reserve(total + 14);
    io::put_u16(out, 19778);  // "BM"
    io::put_u32(out, std::uint32_t(total + 14));
    io::put_u16(out, 0);
    io::put_u16(out, 0);
    io::put_u32(out, std::uint32_t(dib_palette_bytes(dib) + 54));
    out.append(reinterpret_cast<const char*>(dib), total);
    return true;
}

bool img_write_stream(std::FILE* f, const std::string& bytes) {
    return io::write_all(f, bytes.data(), bytes.size()) && std::fflush(f) == 0;
}

int img_write_bmp(const char* path, const packed_dib* dib) {
    std::string bytes;
    if (!path || !img_encode_bmp(dib, bytes)) return 0;
    return platform::write_file_atomically(path, bytes) ? 1 : 0;
}

}  // namespace raster
