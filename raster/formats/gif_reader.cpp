// GIF: only the first frame is used, laid on a white canvas of the logical screen size. Transparency is
// by colour value: every pixel whose palette colour equals that of the transparent index is transparent.
#include <algorithm>
#include <cstring>
#include <vector>

#include "raster/formats/byte_cursor.h"
#include "raster/formats/image_files.h"

namespace raster {
namespace {

constexpr int MAX_LZW_BITS = 12;
constexpr int MAX_CODES = 1 << MAX_LZW_BITS;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

bool read_table(ByteCursor& in, int entries, Rgb* table) {
    for (int i = 0; i < entries; ++i)
        if (!in.u8(table[i].r) || !in.u8(table[i].g) || !in.u8(table[i].b)) return false;
    return true;
}

bool skip_sub_blocks(ByteCursor& in) {
    for (;;) {
        std::uint8_t n = 0;
        if (!in.u8(n)) return false;
        if (n == 0) return true;
        if (!in.skip(n)) return false;
    }
}

// Reads a frame's LZW data, handing each of the first `pixels` indices to `sink` (in the order the rows
// are stored); false on a bad code size, a code that names no string yet, or a file that ends inside the
// frame's data before the frame is complete. Data that ends early by its own terminator or end code
// leaves the rest of the frame unset. A string whose pixels `wanted` (first index, count) declines is
// counted but not expanded: pixels nobody looks at cost nothing beyond their code.
template <typename Wanted, typename Sink>
bool decode_lzw(ByteCursor& in, std::uint64_t pixels, Wanted&& wanted, Sink&& sink) {
    std::uint8_t min_size = 0;
    if (!in.u8(min_size) || min_size < 2 || min_size > 9) return false;
    const int clear = 1 << min_size, end = clear + 1;
    std::vector<std::uint16_t> prefix(MAX_CODES), length(MAX_CODES);
    std::vector<std::uint8_t> suffix(MAX_CODES), first(MAX_CODES), stack(MAX_CODES + 1);
    for (int i = 0; i < clear; ++i) {
        suffix[i] = first[i] = std::uint8_t(i);
        length[i] = 1;
    }
    int width = min_size + 1, next = clear + 2, prev = -1;
    std::uint64_t out = 0;
    std::uint32_t bits = 0;
    int bit_count = 0;
    std::uint8_t block_left = 0;
    bool ended = false;
    while (!ended) {
        while (bit_count < width) {
            if (block_left == 0) {
                if (!in.u8(block_left)) return false;  // the file is cut short
                if (block_left == 0) return true;      // block terminator before the end code
            }
            std::uint8_t byte = 0;
            if (!in.u8(byte)) return false;
            --block_left;
            bits |= std::uint32_t(byte) << bit_count;
            bit_count += 8;
        }
        const int code = int(bits & ((1u << width) - 1));
        bits >>= width;
        bit_count -= width;
        if (code == clear) {
            width = min_size + 1;
            next = clear + 2;
            prev = -1;
            continue;
        }
        if (code == end) break;
        // The string of the code: its first index and its length, known without walking it.
        int string_first, string_length;
        if (prev < 0) {
            if (code >= clear) return false;
            string_first = code;
            string_length = 1;
        } else if (code < next) {
            string_first = first[code];
            string_length = length[code];
        } else if (code == next) {
            string_first = first[prev];
            string_length = length[prev] + 1;
        } else {
            return false;
        }
        const std::uint64_t take = std::min<std::uint64_t>(std::uint64_t(string_length), pixels - out);
        if (take > 0 && wanted(out, take)) {
            int sp = 0, walk = code;
            if (prev >= 0 && code == next) {
                stack[sp++] = first[prev];
                walk = prev;
            }
            while (walk >= clear) {
                stack[sp++] = suffix[walk];
                walk = prefix[walk];
            }
            stack[sp++] = std::uint8_t(walk);
            for (std::uint64_t k = 0; k < take; ++k) sink(out + k, stack[std::size_t(sp - 1) - k]);
        }
        out += take;
        if (prev >= 0 && next < MAX_CODES) {
            prefix[next] = std::uint16_t(prev);
            // The new string: the previous one and the first index of this one.
            suffix[next] = std::uint8_t(string_first);
            first[next] = first[prev];
            length[next] = std::uint16_t(length[prev] + 1);
            ++next;
            if (next == (1 << width) && width < MAX_LZW_BITS) ++width;
        }
        if (out >= pixels) ended = true;
        prev = code;
    }
    // Skip whatever data remains of the frame.
    while (block_left > 0) {
        if (!in.skip(block_left)) return true;
        if (!in.u8(block_left)) return true;
    }
    return true;
}

}  // namespace

packed_dib* img_read_gif(const char* path, packed_dib** alpha) {
    if (alpha) *alpha = nullptr;
    std::vector<std::uint8_t> file;
    if (!read_whole_file(path, file)) return nullptr;
    ByteCursor in(file.data(), file.size());
    std::uint8_t sig[6];
    if (!in.bytes(sig, 6) || std::memcmp(sig, "GIF8", 4) != 0 || (sig[4] != '7' && sig[4] != '9') ||
        sig[5] != 'a')
        return nullptr;
    std::uint16_t screen_w = 0, screen_h = 0;
    std::uint8_t flags = 0, background = 0, aspect = 0;
    if (!in.u16le(screen_w) || !in.u16le(screen_h) || !in.u8(flags) || !in.u8(background) || !in.u8(aspect))
        return nullptr;
    // The canvas is a 24-bit picture with an alpha DIB beside it.
    if (!read_budget_fits(screen_w, screen_h, 3 + 1)) return nullptr;
    Rgb global[256];
    int global_entries = 0;
    if (flags & 0x80) {
        global_entries = 1 << ((flags & 7) + 1);
        if (!read_table(in, global_entries, global)) return nullptr;
    }
    Rgb background_colour{255, 255, 255};
    if (global_entries > 0) background_colour = global[background < global_entries ? background : 0];

    bool transparent = false;
    int disposal = 0, transparent_index = 0;
    for (;;) {
        std::uint8_t kind = 0;
        if (!in.u8(kind)) return nullptr;  // no frame
        if (kind == '!') {
            std::uint8_t label = 0;
            if (!in.u8(label)) return nullptr;
            if (label == 0xF9) {
                std::uint8_t n = 0, gflags = 0, index = 0;
                std::uint16_t delay = 0;
                if (!in.u8(n)) return nullptr;
                if (n >= 4) {
                    const std::size_t at = in.position();
                    if (!in.u8(gflags) || !in.u16le(delay) || !in.u8(index) || !in.seek(at + n))
                        return nullptr;
                    transparent = gflags & 1;
                    disposal = (gflags >> 2) & 7;
                    transparent_index = index;
                } else if (!in.skip(n)) {
                    return nullptr;
                }
            }
            if (!skip_sub_blocks(in)) return nullptr;
            continue;
        }
        if (kind != ',') return nullptr;  // the block list ended without a frame
        break;
    }

    std::uint16_t left = 0, top = 0, w = 0, h = 0;
    std::uint8_t image_flags = 0;
    if (!in.u16le(left) || !in.u16le(top) || !in.u16le(w) || !in.u16le(h) || !in.u8(image_flags))
        return nullptr;
    if (w == 0 || h == 0) return nullptr;
    Rgb palette[256];
    if (image_flags & 0x80) {
        if (!read_table(in, 1 << ((image_flags & 7) + 1), palette)) return nullptr;
    } else {
        std::memcpy(palette, global, sizeof palette);
    }
    // Interlaced rows come in four passes: every 8th from 0, every 8th from 4, every 4th from 2, every 2nd
    // from 1.
    std::vector<int> row_of(h);
    if (image_flags & 0x40) {
        int r = 0;
        for (int start : {0, 4, 2, 1})
            for (int y = start; y < h; y += (start == 0 || start == 4) ? 8 : (start == 2 ? 4 : 2))
                row_of[r++] = y;
    } else {
        for (int y = 0; y < h; ++y) row_of[y] = y;
    }

    // The frame is laid straight onto the canvas as it is decoded, so only the canvas is ever allocated,
    // whatever size the frame claims.
    packed_dib* picture = dib_create(screen_w, screen_h, true, rgb(255, 255, 255));
    if (!picture) return nullptr;
    const bool draw = disposal <= 3;  // a disposal value above 3 draws nothing
    if (disposal == 1 || (disposal == 0 && !transparent)) {
        dib_fill(picture, rgb(background_colour.r, background_colour.g, background_colour.b));
    }
    const Rgb key = palette[transparent_index];
    const bool want_alpha = alpha && draw && transparent && disposal != 1;
    packed_dib* mask = want_alpha ? dib_create(screen_w, screen_h, false, 0) : nullptr;
    if (want_alpha && !mask) {
        dib_free(picture);
        return nullptr;
    }
    // Decoding ends with the last pixel that can land on the canvas: a frame far larger than the screen
    // would otherwise cost the time of every pixel it claims, all of them thrown away.
    std::uint64_t visible = 0;
    if (left < screen_w && top < screen_h) {
        // Some stored row is row 0 of the frame, which is visible, so the walk stops.
        int last_row = h - 1;
        while (top + row_of[std::size_t(last_row)] >= screen_h) --last_row;
        visible = std::uint64_t(last_row) * w + std::uint64_t(std::min<int>(w, screen_w - left));
    }
    const int visible_columns = screen_w - left;
    const auto on_canvas = [&](std::uint64_t i, std::uint64_t n) {
        if (!draw) return false;
        const std::uint64_t last = i + n - 1;
        for (std::uint64_t r = i / w; r <= last / w; ++r) {
            if (top + row_of[std::size_t(r)] >= screen_h) continue;
            const std::uint64_t from = r == i / w ? i % w : 0;
            if (from < std::uint64_t(visible_columns)) return true;
        }
        return false;
    };
    const bool ok = decode_lzw(in, visible, on_canvas, [&](std::uint64_t i, std::uint8_t index) {
        const int cx = left + int(i % w), cy = top + row_of[std::size_t(i / w)];
        if (cx >= screen_w || cy >= screen_h) return;
        const Rgb c = palette[index];
        if (transparent && c == key) return;
        std::uint8_t* p = dib_pixel_ptr(picture, cx, cy);
        p[0] = c.b, p[1] = c.g, p[2] = c.r;
        if (mask) *dib_pixel_ptr(mask, cx, cy) = 255;
    });
    if (!ok) {
        dib_free(picture);
        dib_free(mask);
        return nullptr;
    }
    if (alpha) *alpha = mask;
    return picture;
}

}  // namespace raster
