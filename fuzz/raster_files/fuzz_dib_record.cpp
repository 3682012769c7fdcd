// A bitmap record from a document or skin package, as the record reader meets it.
#include <cstdint>
#include <cstdio>

#include "raster/records/dib_record.h"
#include "raster/records/lzari.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::FILE* f = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!f) return 0;
    raster::dib_free(raster::pack_read_dib_record(f));
    std::fclose(f);
    // The stream decoder on its own, with a cap that keeps each run short.
    raster::LZARI lz;
    (void)lz.decode(data, size, 1 << 20);
    return 0;
}
