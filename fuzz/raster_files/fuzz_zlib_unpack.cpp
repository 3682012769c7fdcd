// The record unpacker beside zlib itself: a stated size (two bytes) and a stream. Whatever zlib inflates
// to exactly the stated size must unpack to the same bytes.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "raster/dib/packed_dib.h"
#include "raster/records/dib_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::size_t stated = std::size_t(data[0]) | std::size_t(data[1]) << 8;
    const std::uint8_t* stream = data + 2;
    const std::size_t packed = size - 2;
    if (stated == 0 || stated == packed) return 0;
    std::uint8_t* ours = raster::pack_zlib_unpack(stated, packed, stream);
    if (!ours) __builtin_trap();
    std::vector<std::uint8_t> theirs(stated);
    uLongf n = uLongf(stated);
    if (uncompress(theirs.data(), &n, stream, uLong(packed)) == Z_OK && n == stated &&
        std::memcmp(ours, theirs.data(), stated) != 0)
        __builtin_trap();
    raster::dib_mem_free(ours);
    return 0;
}
