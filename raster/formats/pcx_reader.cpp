// PCX: 1-bit, 4 planes of 1 bit, 8-bit with the 256-colour palette at the end of the file, and 3 planes
// of 8 bits. Lines are run-length coded (a byte of 0xC0 or more repeats the next byte its low six bits
// times); the first line is the top row.
#include <cstring>
#include <vector>

#include "raster/formats/byte_cursor.h"
#include "raster/formats/image_files.h"
#include "raster/formats/indexed_dib.h"

namespace raster {

packed_dib* img_read_pcx(const char* path) {
    std::vector<std::uint8_t> file;
    if (!read_whole_file(path, file) || file.size() < 128) return nullptr;
    const std::uint8_t* hdr = file.data();
    if (hdr[0] != 10) return nullptr;
    auto u16 = [&](int at) { return int(hdr[at] | (hdr[at + 1] << 8)); };
    const int bits = hdr[3], planes = hdr[65], bytes_per_line = u16(66);
    const int width = u16(8) - u16(4) + 1, height = u16(10) - u16(6) + 1;
    const int depth = bits * planes;
    if (planes == 3 && bits > 8) return nullptr;
    if (width <= 0 || height <= 0 || width > DIB_MAX_SIDE_PX || height > DIB_MAX_SIDE_PX) return nullptr;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24) return nullptr;
    if (!read_budget_fits(width, height, read_cost_per_pixel(depth))) return nullptr;
    const bool plain = planes == 1 && (bits == 1 || bits == 8);
    const bool four_planes = planes == 4 && bits == 1;
    const bool rgb_planes = planes == 3 && bits == 8;
    // Other layouts are not decoded here; a blank picture in their place would not be the file's picture.
    if (!(plain || four_planes || rgb_planes)) return nullptr;
    // Each plane's line must hold the row; shorter lines would have the rows read past them.
    const int plane_bytes_needed = int((std::int64_t(width) * bits + 7) / 8);
    if (bytes_per_line < plane_bytes_needed) return nullptr;

    std::uint8_t palette[256 * 4] = {};
    int entries = 0;
    std::size_t data_end = file.size();
    if (depth == 1) {
        entries = 2;
        std::memset(palette + 4, 255, 3);
    } else if (depth == 4) {
        entries = 16;
        for (int i = 0; i < 16; ++i) {
            const std::uint8_t* t = hdr + 16 + 3 * i;
            palette[4 * i] = t[2], palette[4 * i + 1] = t[1], palette[4 * i + 2] = t[0];
        }
    } else if (depth == 8) {
        if (file.size() < 128 + 769 || file[file.size() - 769] != 12) return nullptr;
        entries = 256;
        const std::uint8_t* t = &file[file.size() - 768];
        for (int i = 0; i < 256; ++i)
            palette[4 * i] = t[3 * i + 2], palette[4 * i + 1] = t[3 * i + 1], palette[4 * i + 2] = t[3 * i];
        data_end = file.size() - 769;
    }
    // A data byte yields at most 63 bytes of lines (a run). Data that cannot fill the picture even so is
    // not a picture cut short but a made-up size, whose blank rows would still cost their memory and the
    // conversion's time.
    const std::int64_t lines_total =
        std::int64_t(bytes_per_line > plane_bytes_needed ? bytes_per_line : plane_bytes_needed) * planes *
        height;
    if ((std::int64_t(data_end) - 128) * 63 < lines_total) return nullptr;
    packed_dib* dib = depth == 24 ? dib_create(width, height, true, 0)
                                  : make_indexed_dib(width, height, depth, entries, palette);
    if (!dib) return nullptr;

    const std::size_t line_bytes = std::size_t(bytes_per_line) * planes;
    std::vector<std::uint8_t> line(line_bytes);
    std::size_t at = 128;
    for (int y = 0; y < height; ++y) {
        // Once the data is spent every further line is zero, which the new DIB already is: a large
        // picture with little data costs no more than its data.
        if (at >= data_end) break;
        std::size_t filled = 0;
        while (filled < line_bytes && at < data_end) {
            std::uint8_t b = file[at++];
            int count = 1;
            if (b >= 0xC0) {
                count = b & 0x3F;
                if (at >= data_end) break;
                b = file[at++];
            }
            for (int k = 0; k < count && filled < line_bytes; ++k) line[filled++] = b;
        }
        if (filled < line_bytes) std::memset(&line[filled], 0, line_bytes - filled);
        std::uint8_t* row = dib_pixel_ptr(dib, 0, y);
        if (plain) {
            std::memcpy(row, line.data(), std::size_t(plane_bytes_needed));
        } else if (four_planes) {
            for (int x = 0; x < width; ++x) {
                int v = 0;
                for (int p = 0; p < 4; ++p)
                    if (line[std::size_t(p) * bytes_per_line + x / 8] & (0x80 >> (x % 8))) v |= 1 << p;
                if (x & 1)
                    row[x / 2] |= std::uint8_t(v);
                else
                    row[x / 2] = std::uint8_t(v << 4);
            }
        } else {
            for (int x = 0; x < width; ++x) {
                row[3 * x] = line[std::size_t(2) * bytes_per_line + x];
                row[3 * x + 1] = line[std::size_t(bytes_per_line) + x];
                row[3 * x + 2] = line[x];
            }
        }
    }
    return dib;
}

}  // namespace raster
