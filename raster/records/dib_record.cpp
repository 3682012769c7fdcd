#include "raster/records/dib_record.h"

#include <libdeflate.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>

#include "raster/dib/dib_layout.h"
#include "raster/records/file_io.h"
#include "raster/records/lzari.h"

namespace raster {
namespace {

struct BlockFree {
    void operator()(void* p) const { dib_mem_free(p); }
};
using Block = std::unique_ptr<std::uint8_t, BlockFree>;
using DibPtr = std::unique_ptr<packed_dib, BlockFree>;

constexpr std::uint64_t MAX_INFLATE_RATIO = 1032;

// Sizes a record may state: never more than the read budget, and never more than the stream still holds.
bool acceptable_size(std::FILE* f, std::uint64_t n) {
    return n > 0 && n <= std::uint64_t(READ_BUDGET_BYTES) && io::fits(f, n);
}

Block read_block(std::FILE* f, std::uint64_t n) {
    if (!acceptable_size(f, n)) return nullptr;
    Block block(static_cast<std::uint8_t*>(dib_mem_alloc(std::size_t(n))));
    if (!block || !io::read_bytes(f, block.get(), std::size_t(n))) return nullptr;
    return block;
}

packed_dib* read_raw_record(std::FILE* f) {
    std::uint32_t size = 0;
    if (!io::read_u32(f, size)) return nullptr;
    Block block = read_block(f, size);
    if (!block || size < DIB_HEADER_SIZE) return nullptr;
    packed_dib header;
    std::memcpy(&header, block.get(), sizeof header);
    if (!dib_header_is_sound(header, size)) return nullptr;
    return reinterpret_cast<packed_dib*>(block.release());
}

packed_dib* read_lzari_record(std::FILE* f) {
    std::uint32_t packed = 0;
    if (!io::read_u32(f, packed)) return nullptr;
    Block block = read_block(f, packed);
    if (!block) return nullptr;
    auto decoder = std::make_unique<LZARI>();
    const LZARI_BUF* out = decoder->decode(block.get(), packed, std::uint32_t(READ_BUDGET_BYTES));
    if (!out || out->length() == 0) return nullptr;
    return Dib_FromBuf(out->data(), out->length());
}

packed_dib* read_zlib_record(std::FILE* f) {
    std::uint32_t unpacked = 0, packed = 0;
    if (!io::read_u32(f, unpacked) || !io::read_u32(f, packed)) return nullptr;
    // Nothing shorter than a header can be a DIB, and the header is looked at below.
    if (unpacked < DIB_HEADER_SIZE || unpacked > std::uint64_t(READ_BUDGET_BYTES)) return nullptr;
    // Deflate cannot expand more than about 1032 times, so a larger stated size is refused before its
    // block is made.
    if (unpacked != packed && unpacked > std::uint64_t(packed) * MAX_INFLATE_RATIO + MAX_INFLATE_RATIO)
        return nullptr;
    Block block = read_block(f, packed);
    if (!block) return nullptr;
    Block data(pack_zlib_unpack(unpacked, packed, block.get()));
    if (!data) return nullptr;
    // The same checks as Dib_FromBuf, keeping the unpacked block instead of copying it once more.
    if (unpacked < DIB_HEADER_SIZE) return nullptr;
    packed_dib header;
    std::memcpy(&header, data.get(), sizeof header);
    if (!dib_header_is_sound(header, unpacked)) return nullptr;
    return reinterpret_cast<packed_dib*>(data.release());
}

bool is_24(const packed_dib* dib) {
    return dib_bytes_per_pixel(dib) == 3;
}

// True when two pixels of the given size are equal.
bool same_pixel(const std::uint8_t* a, const std::uint8_t* b, int bpp) {
    return bpp == 3 ? (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) : a[0] == b[0];
}

template <typename RunSink>
void for_each_run(const packed_dib* dib, RunSink&& sink) {
    const int w = dib_width(dib), h = dib_height(dib), bpp = is_24(dib) ? 3 : 1;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = dib_pixel_ptr(dib, 0, y);
        int x = 0;
        while (x < w) {
            int end = x + 1;
            while (end < w && same_pixel(row + std::size_t(end) * bpp, row + std::size_t(x) * bpp, bpp))
                ++end;
            sink(y, x, end - x, row + std::size_t(x) * bpp);
            x = end;
        }
    }
}

bool write_raw_record(std::FILE* f, const packed_dib* dib) {
    const std::size_t total = dib_total_size(dib);
    std::string head;
    io::put_u16(head, RECORD_RAW);
    io::put_u32(head, std::uint32_t(total));
    return io::write_all(f, head.data(), head.size()) && io::write_all(f, dib, total) && std::fflush(f) == 0;
}

}  // namespace

packed_dib* pack_read_run_record(std::FILE* f) {
    std::uint32_t flag = 0, width = 0, height = 0;
    if (!io::read_u32(f, flag) || !io::read_u32(f, width) || !io::read_u32(f, height)) return nullptr;
    const bool is24 = flag != 0;
    if (!read_budget_fits(width, height, is24 ? 3 : 1)) return nullptr;
    // Every row holds at least one run of at least 7 bytes, so a picture taller than the stream can carry
    // is refused before its block is made.
    if (!io::fits(f, std::uint64_t(height) * (is24 ? 9 : 7) + 6)) return nullptr;
    DibPtr dib(dib_create(int(width), int(height), is24, 0));
    if (!dib) return nullptr;
    const int bpp = is24 ? 3 : 1;
    std::uint32_t runs = 0;
    // Runs cover each pixel once, so together they paint at most the picture: more is a record made to
    // repaint the same rows over and over (each 9-byte run may write 196 KB).
    const std::uint64_t area = std::uint64_t(width) * height;
    std::uint64_t painted = 0;
    for (;;) {
        std::uint16_t y = 0;
        if (!io::read_u16(f, y)) return nullptr;
        if (y == RUN_LIST_END) {
            std::uint32_t count = 0;
            // Every row has a run: a list of fewer paints nothing a writer made, and would let a document
            // of tiny records claim whole pages.
            if (!io::read_u32(f, count) || count != runs || runs < height) return nullptr;
            return dib.release();
        }
        std::uint16_t x = 0, length = 0;
        std::uint8_t colour[3] = {0, 0, 0};
        if (!io::read_u16(f, x) || !io::read_u16(f, length) || !io::read_bytes(f, colour, std::size_t(bpp)))
            return nullptr;
        // A run starts inside its row, even an empty one: no writer puts one anywhere else.
        if (y >= height || x >= width || std::uint32_t(x) + length > width) return nullptr;
        painted += length;
        if (painted > area) return nullptr;
        std::uint8_t* p = dib_pixel_ptr(dib.get(), x, y);
        if (bpp == 1 || (colour[0] == colour[1] && colour[1] == colour[2])) {
            std::memset(p, colour[0], std::size_t(length) * bpp);
        } else {
            for (int i = 0; i < length; ++i, p += bpp) std::memcpy(p, colour, 3);
        }
        ++runs;
    }
}

packed_dib* pack_read_dib_record(std::FILE* f) {
    std::uint16_t tag = 0;
    if (!io::read_u16(f, tag)) return nullptr;
    switch (tag) {
        case RECORD_RUNS:
            return pack_read_run_record(f);
        case RECORD_RAW:
            return read_raw_record(f);
        case RECORD_LZARI:
            return read_lzari_record(f);
        case RECORD_ZLIB:
            return read_zlib_record(f);
        default:
            return nullptr;
    }
}

std::uint64_t pack_count_runs(const packed_dib* dib) {
    std::uint64_t runs = 0;
    if (dib_width(dib) <= 0) return 0;
    for_each_run(dib, [&](int, int, int, const std::uint8_t*) { ++runs; });
    return runs;
}

int pack_write_dib_record(std::FILE* f, const packed_dib* dib) {
    if (!f || dib_width(dib) <= 0) return 0;
    const int w = dib_width(dib), h = dib_height(dib);
    const int depth = dib->biBitCount;
    // Runs are 16-bit and y = 0xFFFF ends the list; 1- and 4-bit pixels are not bytes. Such pictures go
    // raw rather than into a run list that would read back wrong.
    const bool runs_fit = w < 0xFFFF && h < 0xFFFF && (depth == 8 || depth == 24);
    const std::uint64_t runs = runs_fit ? pack_count_runs(dib) : 0;
    if (!runs_fit || 3 * runs > std::uint64_t(w) * std::uint64_t(h)) return write_raw_record(f, dib) ? 1 : 0;

    const bool is24 = depth == 24;
    const int bpp = is24 ? 3 : 1;
    std::string out;
    out.reserve(std::size_t(14 + runs * (6 + bpp) + 6));
    io::put_u16(out, RECORD_RUNS);
    io::put_u32(out, is24 ? 1 : 0);
    io::put_u32(out, std::uint32_t(w));
    io::put_u32(out, std::uint32_t(h));
    for_each_run(dib, [&](int y, int x, int length, const std::uint8_t* colour) {
        io::put_u16(out, std::uint16_t(y));
        io::put_u16(out, std::uint16_t(x));
        io::put_u16(out, std::uint16_t(length));
        out.append(reinterpret_cast<const char*>(colour), std::size_t(bpp));
    });
    io::put_u16(out, RUN_LIST_END);
    io::put_u32(out, std::uint32_t(runs));
    return io::write_all(f, out.data(), out.size()) && std::fflush(f) == 0 ? 1 : 0;
}

std::size_t pack_write_dib_record_zlib(std::FILE* f, const packed_dib* dib) {
    if (!f || dib_width(dib) <= 0) return 0;
    const std::size_t total = dib_total_size(dib);
    std::size_t packed = 0;
    Block block(pack_zlib_pack(dib, total, &packed));
    if (!block) return 0;
    std::string head;
    io::put_u16(head, RECORD_ZLIB);
    io::put_u32(head, std::uint32_t(total));
    io::put_u32(head, std::uint32_t(packed));
    if (!io::write_all(f, head.data(), head.size()) || !io::write_all(f, block.get(), packed) ||
        std::fflush(f) != 0)
        return 0;
    return packed + 10;
}

std::uint8_t* pack_zlib_pack(const void* source, std::size_t length, std::size_t* packed_length) {
    if (packed_length) *packed_length = 0;
    if (!source || length == 0 || length > std::size_t(DIB_MAX_BLOCK_BYTES)) return nullptr;
    auto* block = static_cast<std::uint8_t*>(dib_mem_alloc(length));
    if (!block) return nullptr;
    uLongf out_len = uLongf(length);
    const int rc =
        compress2(block, &out_len, static_cast<const Bytef*>(source), uLong(length), Z_DEFAULT_COMPRESSION);
    std::size_t result = length;
    if (rc == Z_OK && out_len < length) {
        result = out_len;
    } else {
        std::memcpy(block, source, length);  // no room or no gain: stored as it is
    }
    if (packed_length) *packed_length = result;
    return block;
}

std::uint8_t* pack_zlib_unpack(std::size_t unpacked_length, std::size_t packed_length, const void* data) {
    if (!data || unpacked_length == 0 || packed_length == 0 ||
        unpacked_length > std::size_t(READ_BUDGET_BYTES))
        return nullptr;
    // Every byte is written below, so the block is not cleared first.
    auto* block = static_cast<std::uint8_t*>(dib_mem_alloc_for_copy(unpacked_length));
    if (!block) return nullptr;
    if (unpacked_length == packed_length) {
        std::memcpy(block, data, unpacked_length);
        return block;
    }
    // A whole-buffer inflate: the size is known, and long runs of one byte (a blank layer is little else)
    // are copied a word at a time rather than byte by byte. A stream that does not fill the block exactly,
    // or whose check sum is wrong, leaves zeros, as before.
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    const bool whole = inflater && libdeflate_zlib_decompress(inflater, data, packed_length, block,
                                                              unpacked_length, nullptr) == LIBDEFLATE_SUCCESS;
    libdeflate_free_decompressor(inflater);
    if (!whole) std::memset(block, 0, unpacked_length);
    return block;
}

}  // namespace raster
