// A skin package index file.
#include <cstdint>
#include <vector>

#include "raster/records/skin_package.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<raster::SkinPackageEntry> entries;
    if (raster::skin_package_parse_index(data, size, entries)) {
        for (const auto& e : entries) (void)e.name.size();
    }
    return 0;
}
