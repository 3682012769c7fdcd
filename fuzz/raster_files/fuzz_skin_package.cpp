// A whole skin package of any bytes: the first two bytes say how much of the rest is the index file,
// the remainder is the data file. Every name the index holds (and one it lacks) is looked up; a packed
// entry gives a sound DIB or nothing, a plain one exactly its bytes' size.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "raster/records/skin_package.h"

namespace {

bool write(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    if (size) std::fwrite(data, 1, size, f);
    return std::fclose(f) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string base =
        (std::filesystem::temp_directory_path() / ("fuzz_skin_" + std::to_string(std::random_device{}()))).string();
    if (size < 2) return 0;
    const std::size_t split = std::min<std::size_t>(size - 2, (std::size_t(data[0]) << 8) | data[1]);
    const std::uint8_t* index = data + 2;
    if (!write(base + ".zzi", index, split) || !write(base + ".zzd", index + split, size - 2 - split)) return 0;

    std::vector<raster::SkinPackageEntry> entries;
    raster::skin_package_parse_index(index, split, entries);
    std::vector<std::string> names{"missing.bmp"};
    for (const raster::SkinPackageEntry& e : entries) names.push_back(e.name);
    for (const std::string& name : names) {
        std::size_t got = 0;
        void* block = raster::pack_load_package_image(name.c_str(), base, &got);
        if (!block) continue;
        bool packed = false;
        std::uint32_t listed = 0;
        for (const raster::SkinPackageEntry& e : entries)
            if (e.name == name) {
                packed = e.packed;
                listed = e.size;
                break;
            }
        if (got != listed) __builtin_trap();
        if (packed) {
            auto* dib = static_cast<raster::packed_dib*>(block);
            const int w = raster::dib_width(dib), h = raster::dib_height(dib);
            if (w > 0 && h > 0) (void)raster::dib_get_pixel(dib, w - 1, h - 1);
        }
        raster::dib_mem_free(block);
    }
    return 0;
}
