// TIFF: the first directory of a little-endian ("II") or big-endian ("MM") file; strips of raw or
// PackBits rows, chunky samples, no predictor. Depths 1, 4, 8 (with a palette), 24 and 32 bits.
#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <vector>

#include "raster/formats/byte_cursor.h"
#include "raster/formats/image_files.h"
#include "raster/formats/indexed_dib.h"

namespace raster {
namespace {

// A tag handled in the switch of img_read_tiff must also stand in its USED list, since entries
// with other tags are passed over before the switch.
enum Tag : std::uint16_t {
    TAG_WIDTH = 256,
    TAG_LENGTH = 257,
    TAG_BITS_PER_SAMPLE = 258,
    TAG_COMPRESSION = 259,
    TAG_PHOTOMETRIC = 262,
    TAG_STRIP_OFFSETS = 273,
    TAG_ORIENTATION = 274,
    TAG_SAMPLES_PER_PIXEL = 277,
    TAG_ROWS_PER_STRIP = 278,
    TAG_STRIP_BYTE_COUNTS = 279,
    TAG_PLANAR = 284,
    TAG_PREDICTOR = 317,
    TAG_COLOUR_MAP = 320,
};
constexpr std::uint32_t COMPRESSION_NONE = 1, COMPRESSION_PACKBITS = 32773;
constexpr std::uint32_t MAX_VALUES = 1u << 20;  // far more strips or map entries than any picture has

// The fixed 16 colours of 4-bit pictures without a map (R,G,B).
constexpr std::array<std::uint32_t, 16> FOUR_BIT_COLOURS = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
    0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

// Reads numbers from the file in the byte order its header names. It holds a reference to the
// file's bytes, so the vector must outlive it and must not be resized meanwhile.
class Tiff {
public:
    Tiff(const std::vector<std::uint8_t>& file, bool big) : m_file(file), m_big(big) {}

    // Neither u16 nor u32 checks its position: the caller must have shown that the 2 or 4 bytes
    // lie inside the file. Bytes 01 00 give 256 in a big-endian file and 1 in a little-endian one.
    std::uint32_t u16(std::size_t at) const {
        return m_big ? (m_file[at] << 8) | m_file[at + 1] : m_file[at] | (m_file[at + 1] << 8);
    }
    std::uint32_t u32(std::size_t at) const {
        return m_big ? (std::uint32_t(m_file[at]) << 24 | std::uint32_t(m_file[at + 1]) << 16 |
                        std::uint32_t(m_file[at + 2]) << 8 | m_file[at + 3])
                     : (std::uint32_t(m_file[at + 3]) << 24 | std::uint32_t(m_file[at + 2]) << 16 |
                        std::uint32_t(m_file[at + 1]) << 8 | m_file[at]);
    }

    // The values of the directory entry at `entry`: in the entry when they fit in 4 bytes, else at its
    // offset. False when they lie outside the file or are too many.
    bool values(std::size_t entry, std::vector<std::uint32_t>& out) const {
        // An entry is 12 bytes: tag at 0, type at 2, count at 4, and the value or its offset at 8.
        // The caller has checked that the whole directory lies in the file, so these reads need no
        // check of their own.
        const std::uint32_t type = u16(entry + 2), count = u32(entry + 4);
        int size;
        // Bytes per value for each TIFF field type. Types of 8 bytes, such as rationals, and
        // unknown types are refused, as no tag used here needs them.
        switch (type) {
            case 1:
            case 2:
            case 6:
            case 7:
                size = 1;
                break;
            case 3:
            case 8:
                size = 2;
                break;
            case 4:
            case 9:
                size = 4;
                break;
            default:
                return false;
        }
        if (count > MAX_VALUES) return false;
        // Worked out in 64 bits so that neither the product nor the sum with the offset below can
        // wrap. Two 2-byte values make 4 bytes and sit in the entry; three make 6, so the entry
        // holds their offset instead.
        const std::uint64_t bytes = std::uint64_t(count) * size;
        std::uint64_t at = entry + 8;
        if (bytes > 4) {
            at = u32(entry + 8);
            if (at + bytes > m_file.size()) return false;
        }
        out.resize(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            // Values in the entry start at its first value byte in both byte orders, so one 2-byte
            // value is read from entry + 8 whether the file is II or MM.
            const std::size_t p = std::size_t(at + std::uint64_t(i) * size);
            out[i] = size == 1 ? m_file[p] : size == 2 ? u16(p) : u32(p);
        }
        return true;
    }

private:
    const std::vector<std::uint8_t>& m_file;
    bool m_big;
};

// An entry with a count of zero leaves `out` as it was, so the default set before the directory
// was read stays in force.
bool first_value(const std::vector<std::uint32_t>& v, std::uint32_t& out) {
    if (v.empty()) return false;
    out = v[0];
    return true;
}

// One PackBits row of `n` bytes from [at, end); false when the data ends first.
bool unpack_row(const std::uint8_t* data, std::size_t& at, std::size_t end, std::uint8_t* out,
                std::size_t n) {
    // `at` is moved past what was read and carries on to the next row's call. Each row starts with
    // a new packet, so one that would overrun the row is cut at its end.
    std::size_t filled = 0;
    while (filled < n) {
        if (at >= end) return false;
        const std::uint8_t head = data[at++];
        // A head of 0 to 127 is followed by head + 1 literal bytes: head 2 copies three.
        if (head < 128) {
            const std::size_t k = std::size_t(head) + 1;
            if (at + k > end) return false;
            const std::size_t copy = std::min(k, n - filled);
            std::memcpy(out + filled, data + at, copy);
            filled += copy;
            // Moves past the whole packet even when only part of it was copied, or the next row
            // would start in the middle of literal bytes.
            at += k;
        } else if (head > 128) {
            if (at >= end) return false;
            const std::uint8_t b = data[at++];
            // A head of 129 to 255 repeats the next byte 257 - head times: 254 gives three copies,
            // 129 gives 128. Head 128 matches neither branch and is skipped as a packet that does
            // nothing.
            const std::size_t k = std::min<std::size_t>(257 - head, n - filled);
            std::memset(out + filled, b, k);
            filled += k;
        }
    }
    return true;
}

}  // namespace

// Returns a new DIB that the caller owns, or null when the file can't be read or decoded. The
// header and directory are read first, then the values are checked, the DIB is made, the strips
// are decoded into it and the orientation is applied last.
packed_dib* img_read_tiff(const char* path) {
    std::vector<std::uint8_t> file;
    if (!read_whole_file(path, file) || file.size() < 8) return nullptr;
    bool big;
    if (file[0] == 'I' && file[1] == 'I')
        big = false;
    else if (file[0] == 'M' && file[1] == 'M')
        big = true;
    else
        return nullptr;
    const Tiff t(file, big);
    if (t.u16(2) != 42) return nullptr;
    // Kept in 64 bits because the offset may be anything up to 0xFFFFFFFF, and adding the
    // directory's length to it must not wrap below the file size.
    const std::uint64_t ifd = t.u32(4);
    if (ifd + 2 > file.size()) return nullptr;
    const std::uint32_t entries = t.u16(std::size_t(ifd));
    if (ifd + 2 + std::uint64_t(entries) * 12 > file.size()) return nullptr;

    // These are the values used when a tag is absent, empty or unreadable. Width and height have
    // no usable default: their zeros are refused below.
    std::uint32_t width = 0, height = 0, bits = 1, compression = COMPRESSION_NONE, photometric = 0,
                  orientation = 1;
    std::uint32_t samples = 1, rows_per_strip = 0, planar = 1, predictor = 1;
    bool have_photometric = false;
    std::vector<std::uint32_t> offsets, counts, colour_map, v;
    bool have_counts = false;
    // Only the tags used here are read, each once (a directory names a tag once): a directory of
    // thousands of entries sharing one long value list would otherwise be read list by list.
    constexpr std::uint16_t USED[] = {
        TAG_WIDTH,         TAG_LENGTH,      TAG_BITS_PER_SAMPLE,   TAG_COMPRESSION,    TAG_PHOTOMETRIC,
        TAG_STRIP_OFFSETS, TAG_ORIENTATION, TAG_SAMPLES_PER_PIXEL, TAG_ROWS_PER_STRIP, TAG_STRIP_BYTE_COUNTS,
        TAG_PLANAR,        TAG_PREDICTOR,   TAG_COLOUR_MAP};
    bool seen[std::size(USED)] = {};
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t e = std::size_t(ifd + 2 + std::uint64_t(i) * 12);
        const std::uint32_t tag = t.u16(e);
        const auto used = std::find(std::begin(USED), std::end(USED), tag);
        if (used == std::end(USED) || seen[used - std::begin(USED)]) continue;
        // Marked before the values are read, so the first entry of a tag decides even when it is
        // broken, and a later one with the same tag is not tried.
        seen[used - std::begin(USED)] = true;
        if (!t.values(e, v)) {
            if (tag == TAG_STRIP_OFFSETS || tag == TAG_WIDTH || tag == TAG_LENGTH) return nullptr;
            continue;  // a broken tag we can do without
        }
        switch (tag) {
            case TAG_WIDTH:
                first_value(v, width);
                break;
            case TAG_LENGTH:
                first_value(v, height);
                break;
            case TAG_BITS_PER_SAMPLE:
                first_value(v, bits);
                break;
            case TAG_COMPRESSION:
                first_value(v, compression);
                break;
            case TAG_PHOTOMETRIC:
                have_photometric = first_value(v, photometric);
                break;
            case TAG_STRIP_OFFSETS:
                offsets = v;
                break;
            case TAG_ORIENTATION:
                first_value(v, orientation);
                break;
            case TAG_SAMPLES_PER_PIXEL:
                first_value(v, samples);
                break;
            case TAG_ROWS_PER_STRIP:
                first_value(v, rows_per_strip);
                break;
            case TAG_STRIP_BYTE_COUNTS:
                counts = v;
                have_counts = true;
                break;
            case TAG_PLANAR:
                first_value(v, planar);
                break;
            case TAG_PREDICTOR:
                first_value(v, predictor);
                break;
            case TAG_COLOUR_MAP:
                colour_map = v;
                break;
            default:
                break;
        }
    }
    if (planar != 1 || predictor != 1) return nullptr;
    // Only raw and PackBits strips are decoded here. Any other coding (CCITT, LZW, JPEG, Deflate, ...)
    // would come out as noise read raw or as a blank picture: neither is the file's picture.
    if (compression != COMPRESSION_NONE && compression != COMPRESSION_PACKBITS) return nullptr;
    if (width == 0 || height == 0 || width > std::uint32_t(DIB_MAX_SIDE_PX) ||
        height > std::uint32_t(DIB_MAX_SIDE_PX))
        return nullptr;
    if (offsets.empty()) return nullptr;
    // Only the first BitsPerSample value is kept and taken to hold for each sample: 8,8,8 with
    // three samples gives 8 x 3 = 24.
    const std::uint32_t depth = samples * bits;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24 && depth != 32) return nullptr;
    if (samples > 4) return nullptr;
    if (!read_budget_fits(width, height, depth == 32 ? 4 + 3 : read_cost_per_pixel(int(depth))))
        return nullptr;
    // File rows are padded to whole bytes only: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes,
    // while a DIB row takes a multiple of 4.
    const std::size_t row_bytes = (std::size_t(depth) * width + 7) / 8;
    // Without byte counts a raw strip is taken to reach to the start of the next: offsets 8, 1008
    // and 3008 give 1000 and 2000. The last gets the size of the whole picture, cut to the file's
    // end when it is decoded. PackBits lengths can't be worked out from the picture size, so such
    // files are refused.
    if (!have_counts) {
        if (compression != COMPRESSION_NONE) return nullptr;
        counts.resize(offsets.size());
        for (std::size_t i = 0; i + 1 < offsets.size(); ++i)
            counts[i] = offsets[i + 1] > offsets[i] ? offsets[i + 1] - offsets[i] : 0;
        counts.back() =
            std::uint32_t(std::min<std::uint64_t>(std::uint64_t(row_bytes) * height, 0xFFFFFFFFu));
    }
    // An absent, zero or oversized value means that one strip holds the whole picture.
    if (rows_per_strip == 0 || rows_per_strip > height) rows_per_strip = height;

    packed_dib* dib = nullptr;
    if (depth <= 8) {
        const int entries_count = 1 << depth;
        std::uint8_t palette[256 * 4] = {};
        // Without a photometric tag, 1-bit pictures take 0 as white and deeper ones take 0 as
        // black.
        const bool white_is_zero = have_photometric ? photometric == 0 : depth == 1;
        // The map holds all reds, then all greens, then all blues, as 16-bit values of which the
        // high byte is kept. For 4 bits, colour 5 is at 5, 21 and 37. Palette entries are stored
        // B,G,R,0.
        if (colour_map.size() >= std::size_t(3 * entries_count)) {
            for (int i = 0; i < entries_count; ++i) {
                palette[4 * i + 2] = std::uint8_t(colour_map[i] >> 8);
                palette[4 * i + 1] = std::uint8_t(colour_map[entries_count + i] >> 8);
                palette[4 * i] = std::uint8_t(colour_map[2 * entries_count + i] >> 8);
            }
        } else if (depth == 1 || (have_photometric && photometric <= 1) || !have_photometric) {
            // Grey levels; WhiteIsZero counts down from white.
            for (int i = 0; i < entries_count; ++i) {
                // Spreads the levels evenly from 0 to 255: 4-bit value 5 becomes 5 * 255 / 15 =
                // 85, or 170 when white is zero.
                const int level = i * 255 / (entries_count - 1);
                const std::uint8_t g = std::uint8_t(white_is_zero ? 255 - level : level);
                palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = g;
            }
        } else if (depth == 4) {
            for (int i = 0; i < 16; ++i) {
                const std::uint32_t c = FOUR_BIT_COLOURS[i];
                palette[4 * i] = std::uint8_t(c), palette[4 * i + 1] = std::uint8_t(c >> 8);
                palette[4 * i + 2] = std::uint8_t(c >> 16);
            }
        } else {
            // Stands in for the display's palette: a 6 x 6 x 6 colour cube, then greys.
            for (int i = 0; i < 256; ++i) {
                // Red changes slowest and blue fastest: index 100 gives steps 2, 4 and 4, that is
                // R 102, G 204, B 204. Indexes 216 to 255 run from black to white.
                if (i < 216) {
                    palette[4 * i + 2] = std::uint8_t(i / 36 * 51);
                    palette[4 * i + 1] = std::uint8_t(i / 6 % 6 * 51);
                    palette[4 * i] = std::uint8_t(i % 6 * 51);
                } else {
                    palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] =
                        std::uint8_t((i - 216) * 255 / 39);
                }
            }
        }
        dib = make_indexed_dib(int(width), int(height), int(depth), entries_count, palette);
    } else if (depth == 24) {
        dib = dib_create(int(width), int(height), true, 0);
    } else {
        const std::int64_t stride = std::int64_t(width) * 4;
        // A 32-bit picture has no palette and its rows need no padding, so the block is just
        // header and pixels. If it would be too large, dib stays null and the check below returns.
        const std::int64_t total = DIB_HEADER_SIZE + stride * height;
        if (total <= DIB_MAX_BLOCK_BYTES) dib = static_cast<packed_dib*>(dib_mem_alloc(std::size_t(total)));
        if (dib) {
            dib->biSize = DIB_HEADER_SIZE;
            dib->biWidth = std::int32_t(width);
            dib->biHeight = std::int32_t(height);
            dib->biPlanes = 1;
            dib->biBitCount = 32;
        }
    }
    if (!dib) return nullptr;

    const int stride = dib_stride(dib);
    std::uint8_t* rows = dib_bits(dib);
    std::uint32_t y = 0;
    // `y` runs on through the strips, so the last strip may be short and strips past the last row
    // are not read.
    for (std::size_t s = 0; s < offsets.size() && y < height; ++s) {
        const std::uint64_t start = offsets[s];
        // A strip with no count gets zero bytes, so its first row fails and the read ends with
        // null.
        const std::uint64_t count = s < counts.size() ? counts[s] : 0;
        if (start > file.size()) goto fail;
        // A count that runs past the file is cut at its end; decoding fails only if a row really
        // needs the missing bytes.
        const std::size_t end = std::size_t(std::min<std::uint64_t>(start + count, file.size()));
        std::size_t at = std::size_t(start);
        for (std::uint32_t r = 0; r < rows_per_strip && y < height; ++r, ++y) {
            // DIB rows are stored bottom up, so in a picture 100 rows high, file row 0 goes to
            // stored row 99.
            std::uint8_t* row = rows + std::size_t(stride) * (height - 1 - y);  // rows fill from the top
            if (compression == COMPRESSION_NONE) {
                if (at + row_bytes > end) goto fail;
                std::memcpy(row, &file[at], row_bytes);
                at += row_bytes;
            } else if (!unpack_row(file.data(), at, end, row, row_bytes)) {
                goto fail;
            }
            // The file has R,G,B and the DIB wants B,G,R. In 32-bit pixels the fourth byte stays
            // where it is.
            if (depth >= 24) {
                const int step = int(depth / 8);
                for (std::uint32_t x = 0; x < width; ++x) std::swap(row[step * x], row[step * x + 2]);
            }
        }
    }
    {
        // Orientation 2 mirrors each row; 3 is turned half round (mirrored and upside down); 4 is upside
        // down.
        const bool mirror = orientation == 2 || orientation == 3;
        const bool flip = orientation == 3 || orientation == 4;
        const int bpp_bits = int(depth);
        if (mirror) {
            // Pixels are taken from a copy because writing in place would overwrite those still to
            // be read. The row is then cleared, as pixels under 8 bits are put in with OR.
            std::vector<std::uint8_t> copy(static_cast<std::size_t>(stride));
            for (std::uint32_t yy = 0; yy < height; ++yy) {
                std::uint8_t* row = rows + std::size_t(stride) * yy;
                std::memcpy(copy.data(), row, copy.size());
                std::memset(row, 0, copy.size());
                for (std::uint32_t x = 0; x < width; ++x) {
                    const std::uint32_t from = width - 1 - x;
                    if (bpp_bits >= 8) {
                        const int n = bpp_bits / 8;
                        std::memcpy(row + std::size_t(x) * n, copy.data() + std::size_t(from) * n,
                                    std::size_t(n));
                    } else {
                        const std::uint32_t per_byte = 8 / bpp_bits, mask = (1u << bpp_bits) - 1;
                        // The leftmost pixel is in a byte's highest bits. For 10 pixels of 1 bit,
                        // x = 0 comes from pixel 9: byte 1, shifted right by 6, then left by 7
                        // into byte 0. Going pixel by pixel keeps the unused bits at the row's end
                        // out of the picture.
                        const std::uint32_t shift_from = (per_byte - 1 - from % per_byte) * bpp_bits;
                        const std::uint32_t shift_to = (per_byte - 1 - x % per_byte) * bpp_bits;
                        const std::uint32_t v = (copy[from / per_byte] >> shift_from) & mask;
                        row[x / per_byte] |= std::uint8_t(v << shift_to);
                    }
                }
            }
        }
        if (flip) {
            std::vector<std::uint8_t> tmp(static_cast<std::size_t>(stride));
            // Swaps rows from both ends inward; the middle row of an odd height stays put. The
            // height is at least 1 here, so height - 1 can't wrap.
            for (std::uint32_t a = 0, b = height - 1; a < b; ++a, --b) {
                std::memcpy(tmp.data(), rows + std::size_t(stride) * a, tmp.size());
                std::memcpy(rows + std::size_t(stride) * a, rows + std::size_t(stride) * b, tmp.size());
                std::memcpy(rows + std::size_t(stride) * b, tmp.data(), tmp.size());
            }
        }
    }
    return dib;
// Failures after the DIB is made must come here to free it, since it is held by a plain pointer;
// earlier ones can return directly.
fail:
    dib_free(dib);
    return nullptr;
}

}  // namespace raster
