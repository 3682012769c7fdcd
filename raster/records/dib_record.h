#pragma once
// A `pack_dib_record`: the self-describing record that stores a packed DIB inside the program's own
// files (documents, skin packages): a u16 tag, then a body. All numbers little-endian, no padding.
//
//   0xFFFF run record    u32 depth flag (1 = 24-bit, 0 = 8-bit), u32 width, u32 height, then runs of
//                        u16 y (from the top), u16 x, u16 length and 3 (B,G,R) or 1 colour bytes; the list
//                        ends with u16 0xFFFF and a u32 count of the runs. No palette: 8-bit reads back grey.
//   0xFFFE raw record    u32 size, then the packed DIB as it lies in memory.
//   0xFFFD LZARI record  u32 packed size, then an LZARI stream of the packed DIB (read only).
//   0xFFFC zlib record   u32 unpacked size, u32 packed size, then a zlib stream of the packed DIB, or the
//                        DIB itself when the two sizes are equal.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "raster/dib/packed_dib.h"

namespace raster {

enum : std::uint16_t {
    RECORD_RUNS = 0xFFFF,
    RECORD_RAW = 0xFFFE,
    RECORD_LZARI = 0xFFFD,
    RECORD_ZLIB = 0xFFFC,
};
constexpr std::uint16_t RUN_LIST_END = 0xFFFF;

// Reads one record at the stream's position; a new DIB, or null for an unknown tag, a short or
// inconsistent record, or sizes beyond what is left in the stream.
[[nodiscard]] packed_dib* pack_read_dib_record(std::FILE* f);
// The body of a run record (after its tag).
[[nodiscard]] packed_dib* pack_read_run_record(std::FILE* f);

// Writes a run record, or a raw record when runs would not pay (3 x runs > width x height) or the
// picture cannot be described by 16-bit runs. 1, or 0 for a null argument or a failed write.
int pack_write_dib_record(std::FILE* f, const packed_dib* dib);
// Writes a zlib record; the bytes written (packed size + 10), or 0 on failure.
std::size_t pack_write_dib_record_zlib(std::FILE* f, const packed_dib* dib);

// The number of runs the run form of `dib` has (maximal stretches of equal pixels in each row).
std::uint64_t pack_count_runs(const packed_dib* dib);

// One-shot zlib at the default level into a counted block of `length` bytes; when it does not pay the
// block holds the source unchanged and `packed_length` equals `length`. Null for no source.
[[nodiscard]] std::uint8_t* pack_zlib_pack(const void* source, std::size_t length,
                                           std::size_t* packed_length);
// A counted block of `unpacked_length` bytes: the data as it is when the lengths are equal, else its
// inflation; zeros when inflation fails or gives another length. Null for no data or a zero length.
[[nodiscard]] std::uint8_t* pack_zlib_unpack(std::size_t unpacked_length, std::size_t packed_length,
                                             const void* data);

}  // namespace raster
