#include "raster/records/skin_package.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/registry.h"
#include "raster/formats/image_files.h"
#include "raster/records/dib_record.h"
#include "raster/records/file_io.h"

namespace raster {
namespace {

struct FileClose {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileClose>;

std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

bool skin_package_parse_index(const std::uint8_t* data, std::size_t length,
                              std::vector<SkinPackageEntry>& out) {
    out.clear();
    if (!data || length < 8) return false;
    if ((data[0] | (data[1] << 8)) != SKIN_PACKAGE_MAGIC) return false;
    std::uint32_t count = le32(data + 4);
    if (count > std::uint32_t(SKIN_PACKAGE_MAX_ENTRIES)) count = SKIN_PACKAGE_MAX_ENTRIES;
    // A short index file reads as zeros beyond its end, as the fixed-size index block does.
    std::uint8_t block[SKIN_PACKAGE_INDEX_BYTES] = {};
    std::memcpy(block, data, std::min(length, sizeof block));
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* e = block + 8 + SKIN_PACKAGE_ENTRY_BYTES * i;
        const void* end = std::memchr(e, 0, SKIN_PACKAGE_NAME_BYTES);
        if (!end) continue;  // a name that does not end inside its field matches nothing
        SkinPackageEntry entry;
        entry.name.assign(reinterpret_cast<const char*>(e), static_cast<const std::uint8_t*>(end) - e);
        entry.packed = le32(e + 64) != 0;
        entry.size = le32(e + 68);
        entry.offset = le32(e + 72);
        out.push_back(std::move(entry));
    }
    return true;
}

void* pack_load_package_image(const char* name, const std::string& base, std::size_t* size) {
    if (!name) return nullptr;
    const std::string wanted = lower(name);
    if (wanted.size() >= SKIN_PACKAGE_NAME_BYTES) return nullptr;

    std::uint8_t index[SKIN_PACKAGE_INDEX_BYTES] = {};
    std::size_t got = 0;
    {
        File f(std::fopen((base + ".zzi").c_str(), "rb"));
        if (!f) return nullptr;
        got = std::fread(index, 1, sizeof index, f.get());
    }
    std::vector<SkinPackageEntry> entries;
    if (!skin_package_parse_index(index, got, entries)) return nullptr;
    const SkinPackageEntry* hit = nullptr;
    for (const SkinPackageEntry& e : entries) {
        if (e.name == wanted) {
            hit = &e;
            break;
        }
    }
    if (!hit || hit->size == 0) return nullptr;

    File data(std::fopen((base + ".zzd").c_str(), "rb"));
    if (!data || std::fseek(data.get(), long(hit->offset), SEEK_SET) != 0) return nullptr;
    void* result = nullptr;
    if (hit->packed) {
        result = pack_read_dib_record(data.get());
    } else {
        if (hit->size > std::uint64_t(READ_BUDGET_BYTES) || !io::fits(data.get(), hit->size)) return nullptr;
        void* block = dib_mem_alloc(hit->size);
        if (!block) return nullptr;
        if (!io::read_bytes(data.get(), block, hit->size)) {
            dib_mem_free(block);
            return nullptr;
        }
        result = block;
    }
    if (result && size) *size = hit->size;
    return result;
}

int skin_package_write(const std::string& base, const std::vector<SkinPackageItem>& items) {
    if (items.size() > std::size_t(SKIN_PACKAGE_MAX_ENTRIES)) return 0;
    std::string index(SKIN_PACKAGE_INDEX_BYTES, '\0');
    std::string data;
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) index[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    index[0] = char(SKIN_PACKAGE_MAGIC & 0xFF);
    index[1] = char(SKIN_PACKAGE_MAGIC >> 8);
    put32(4, std::uint32_t(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const SkinPackageItem& item = items[i];
        const std::string name = lower(item.name);
        if (name.empty() || name.size() >= SKIN_PACKAGE_NAME_BYTES) return 0;
        std::string body;
        if (item.dib) {
            const std::size_t total = dib_total_size(item.dib);
            if (total == 0) return 0;
            std::size_t packed = 0;
            std::unique_ptr<std::uint8_t, void (*)(void*)> block(pack_zlib_pack(item.dib, total, &packed),
                                                                 dib_mem_free);
            if (!block) return 0;
            io::put_u16(body, RECORD_ZLIB);
            io::put_u32(body, std::uint32_t(total));
            io::put_u32(body, std::uint32_t(packed));
            body.append(reinterpret_cast<const char*>(block.get()), packed);
        } else {
            body = item.bytes;
        }
        if (data.size() + body.size() > 0xFFFFFFFFu) return 0;
        const std::size_t at = 8 + SKIN_PACKAGE_ENTRY_BYTES * i;
        std::memcpy(&index[at], name.data(), name.size());
        put32(at + 64, item.dib ? 1 : 0);
        put32(at + 68, std::uint32_t(body.size()));
        put32(at + 72, std::uint32_t(data.size()));
        data += body;
    }
    // The index names offsets in this data file: the two are replaced together or not at all.
    return platform::write_files_together({{base + ".zzd", data}, {base + ".zzi", index}}) ? 1 : 0;
}

int skin_package_pack_folder(const std::string& folder, const std::string& base, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return 0;
    };
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.is_regular_file(ec)) files.push_back(e.path());
    if (ec) return fail("cannot read the folder " + folder);
    std::sort(files.begin(), files.end());
    if (files.size() > std::size_t(SKIN_PACKAGE_MAX_ENTRIES)) return fail("more than 100 files in " + folder);

    struct Owned {
        void operator()(void* p) const { dib_mem_free(p); }
    };
    std::vector<std::unique_ptr<packed_dib, Owned>> dibs;
    std::vector<SkinPackageItem> items;
    for (const auto& path : files) {
        SkinPackageItem item;
        item.name = lower(path.filename().string());
        if (item.name.size() >= SKIN_PACKAGE_NAME_BYTES) return fail("name too long: " + item.name);
        if (path.extension() == ".bmp" || path.extension() == ".BMP") {
            std::FILE* f = std::fopen(path.c_str(), "rb");
            packed_dib* dib = f ? img_read_bmp(f) : nullptr;
            if (f) std::fclose(f);
            // Records hold the depths a DIB of this library has; deeper pictures go in as 24 bits.
            if (dib && dib->biBitCount > 8 && dib->biBitCount != 24) {
                packed_dib* wide = dib_to_24bit(dib);
                dib_free(dib);
                dib = wide;
            }
            if (!dib) return fail("cannot read the picture " + path.string());
            dibs.emplace_back(dib);
            item.dib = dib;
        } else {
            std::ifstream in(path, std::ios::binary);
            item.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (!in.good() && !in.eof()) return fail("cannot read " + path.string());
            if (item.bytes.empty()) return fail("empty file " + path.string());
        }
        items.push_back(std::move(item));
    }
    if (!skin_package_write(base, items)) return fail("cannot write " + base + ".zzi/.zzd");
    return 1;
}

}  // namespace raster
