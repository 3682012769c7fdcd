// TGA: colour-mapped (1), true-colour (2) and grey (3) pictures and their run-length forms (9, 10, 11).
// Pixel depths up to 8 give an 8-bit DIB, others a 24-bit one; alpha is not kept.
#include <cstring>
#include <vector>

#include "raster/formats/byte_cursor.h"
#include "raster/formats/image_files.h"

namespace raster {
namespace {

// A 15/16-bit value: five bits each of blue (0-4), green (5-9) and red (10-14), each times 8.
void expand_16(std::uint16_t v, std::uint8_t* bgr) {
    bgr[0] = std::uint8_t((v & 0x1F) << 3);
    bgr[1] = std::uint8_t(((v >> 5) & 0x1F) << 3);
    bgr[2] = std::uint8_t(((v >> 10) & 0x1F) << 3);
}

// One stored pixel (bytes bytes) as the output pixel (1 byte index or 3 bytes B,G,R).
void convert_pixel(const std::uint8_t* in, int bytes, std::uint8_t* out) {
    switch (bytes) {
        case 1:
            out[0] = in[0];
            break;
        case 2:
            expand_16(std::uint16_t(in[0] | (in[1] << 8)), out);
            break;
        default:
            std::memcpy(out, in, 3);
            break;  // 24-bit, or 32-bit without its fourth byte
    }
}

}  // namespace

packed_dib* img_read_tga(const char* path) {
    std::vector<std::uint8_t> file;
    if (!read_whole_file(path, file)) return nullptr;
    ByteCursor in(file.data(), file.size());
    std::uint8_t id_length = 0, map_type = 0, type = 0, map_entry_bits = 0, depth = 0, descriptor = 0;
    std::uint16_t map_first = 0, map_length = 0, x_origin = 0, y_origin = 0, w = 0, h = 0;
    if (!in.u8(id_length) || !in.u8(map_type) || !in.u8(type) || !in.u16le(map_first) ||
        !in.u16le(map_length) || !in.u8(map_entry_bits) || !in.u16le(x_origin) || !in.u16le(y_origin) ||
        !in.u16le(w) || !in.u16le(h) || !in.u8(depth) || !in.u8(descriptor))
        return nullptr;
    const bool known = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
    if (!known && map_type > 1) return nullptr;
    const bool mapped = type == 1 || type == 9;
    const bool grey = type == 3 || type == 11;
    const bool run_length = type > 3;
    if (w == 0 || h == 0 || w > DIB_MAX_SIDE_PX || h > DIB_MAX_SIDE_PX) return nullptr;
    if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32) return nullptr;
    if (mapped && depth != 8) return nullptr;
    if (!read_budget_fits(w, h, read_cost_per_pixel(depth <= 8 ? 8 : 24))) return nullptr;
    if (!in.skip(id_length)) return nullptr;

    // The palette: the map's entries placed from its first index on, at most 256 in all.
    std::uint8_t rgb3[256 * 3] = {};
    int entries = 0;
    if (map_type == 1 && map_length > 0) {
        // Entries are whole bytes each (a 15-bit entry takes two), so the map is length x bytes long.
        if (map_entry_bits != 15 && map_entry_bits != 16 && map_entry_bits != 24 && map_entry_bits != 32)
            return nullptr;
        const int entry_bytes = (map_entry_bits + 7) / 8;
        const std::size_t map_bytes = std::size_t(map_length) * entry_bytes;
        if (!in.has(map_bytes)) return nullptr;
        const std::uint8_t* map = in.here();
        in.skip(map_bytes);
        entries = std::min(256, int(map_first) + int(map_length));
        for (int i = 0; i < map_length && map_first + i < 256; ++i) {
            const std::uint8_t* e = map + std::size_t(i) * entry_bytes;
            std::uint8_t bgr[3];
            convert_pixel(e, entry_bytes == 4 ? 3 : entry_bytes, bgr);
            std::uint8_t* d = rgb3 + 3 * (map_first + i);
            d[0] = bgr[2], d[1] = bgr[1], d[2] = bgr[0];
        }
    }
    const int out_bytes = depth <= 8 ? 1 : 3;
    packed_dib* dib = nullptr;
    if (out_bytes == 1) {
        if (grey || entries == 0) {
            if (entries == 0) entries = 256;
            for (int i = 0; i < entries; ++i)
                rgb3[3 * i] = rgb3[3 * i + 1] = rgb3[3 * i + 2] = std::uint8_t(i);
        }
        dib = dib_create_palette(w, h, entries, rgb3);
    } else {
        dib = dib_create(w, h, true, 0);
    }
    if (!dib) return nullptr;

    const int pixel_bytes = (depth + 7) / 8;
    const bool top_down = descriptor & 0x20;
    const bool mirrored = descriptor & 0x10;
    std::uint8_t held[4] = {};
    int repeat_left = 0, raw_left = 0;
    for (int r = 0; r < h; ++r) {
        const int y = top_down ? r : h - 1 - r;  // y counts from the top
        std::uint8_t* row = dib_pixel_ptr(dib, 0, y);
        for (int i = 0; i < w; ++i) {
            const int x = mirrored ? w - 1 - i : i;
            std::uint8_t* out = row + std::size_t(x) * out_bytes;
            if (!run_length) {
                if (!in.has(pixel_bytes)) goto fail;
                convert_pixel(in.here(), pixel_bytes, out);
                in.skip(pixel_bytes);
                continue;
            }
            if (repeat_left == 0 && raw_left == 0) {
                std::uint8_t head = 0;
                if (!in.u8(head)) goto fail;
                if (head & 0x80) {
                    repeat_left = (head & 0x7F) + 1;
                    if (!in.bytes(held, std::size_t(pixel_bytes))) goto fail;
                } else {
                    raw_left = (head & 0x7F) + 1;
                }
            }
            if (repeat_left > 0) {
                convert_pixel(held, pixel_bytes, out);
                --repeat_left;
            } else {
                if (!in.has(pixel_bytes)) goto fail;
                convert_pixel(in.here(), pixel_bytes, out);
                in.skip(pixel_bytes);
                --raw_left;
            }
        }
        // A packet never runs on into the next row: what it had left is dropped (raw pixels are skipped).
        if (raw_left > 0 && !in.skip(std::uint64_t(raw_left) * pixel_bytes)) goto fail;
        repeat_left = raw_left = 0;
    }
    return dib;
fail:
    dib_free(dib);
    return nullptr;
}

}  // namespace raster
