#pragma once
// The skin package: an index file "<base>.zzi" naming up to 100 items and a data file "<base>.zzd"
// holding them. Index: u16 magic 9733, u16 unused, u32 entry count, then 100 entries of 76 bytes:
// char name[64] (zero-terminated, lower case), u32 packed flag (1 = a DIB record, 0 = plain bytes),
// u32 size (0 = no data), u32 offset into the data file. All numbers little-endian.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "raster/dib/packed_dib.h"

namespace raster {

constexpr std::uint16_t SKIN_PACKAGE_MAGIC = 9733;
constexpr int SKIN_PACKAGE_MAX_ENTRIES = 100;
constexpr std::size_t SKIN_PACKAGE_NAME_BYTES = 64;
constexpr std::size_t SKIN_PACKAGE_ENTRY_BYTES = 76;
constexpr std::size_t SKIN_PACKAGE_INDEX_BYTES = 8 + SKIN_PACKAGE_ENTRY_BYTES * SKIN_PACKAGE_MAX_ENTRIES;

// Looks `name` up (lower-cased, exact) in the package at `base`. A packed entry gives a new DIB, a plain
// one a new counted block of its bytes; `size` (when given) receives the entry's size. Null when the
// package, the name or the data is missing or broken. Free the result with dib_mem_free.
[[nodiscard]] void* pack_load_package_image(const char* name, const std::string& base,
                                            std::size_t* size = nullptr);

// The entry table of an index block; entries whose name does not end within 64 bytes are left out.
struct SkinPackageEntry {
    std::string name;
    bool packed = false;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
};
// Parses an index block (as read from a ".zzi" file); false for a short block or a bad magic.
bool skin_package_parse_index(const std::uint8_t* data, std::size_t length,
                              std::vector<SkinPackageEntry>& out);

// Writes a package: each item is plain bytes or, when `packed`, a DIB written as a zlib record.
struct SkinPackageItem {
    std::string name;                 // stored lower-cased; at most 63 characters
    const packed_dib* dib = nullptr;  // packed items
    std::string bytes;                // plain items
};
// Both files are written whole and then put in place. 1, or 0 on a bad item or a failed write.
int skin_package_write(const std::string& base, const std::vector<SkinPackageItem>& items);

// Builds a package at `base` from the files of `folder` (not its subfolders), in name order: ".bmp" files
// as packed DIBs, every other file as plain bytes. 0 when the folder cannot be read, holds more than 100
// files, a name is too long or a BMP cannot be read; `error` then says which.
int skin_package_pack_folder(const std::string& folder, const std::string& base,
                             std::string* error = nullptr);

}  // namespace raster
