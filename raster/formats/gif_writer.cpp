// GIF export: a fixed palette (a 6 x 6 x 6 cube of levels 64..224, black, white), ordered dithering with
// the 8 x 8 Bayer matrix, and LZW at a constant 9-bit code width: every row starts with a clear code and
// the table is cleared again before it would hold more than 253 strings, so no code passes 510.
#include <array>
#include <cstring>
#include <vector>

#include "platform/registry.h"
#include "raster/formats/gif_writer.h"
#include "raster/formats/image_files.h"
#include "raster/records/file_io.h"

namespace raster {
namespace {

constexpr int CLEAR_CODE = 256, END_CODE = 257, FIRST_STRING_CODE = 258, MAX_STRINGS = 253;
constexpr int WHITE_INDEX = 254, BLACK_INDEX = 253;

constexpr std::array<std::array<std::uint8_t, 8>, 8> BAYER = {{
    {0, 32, 8, 40, 2, 34, 10, 42},
    {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},
    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},
    {63, 31, 55, 23, 61, 29, 53, 21},
}};

int dither_level(int v, int t) {
    if (v <= 64) return 64;
    int level = v & ~31;
    if ((v & 31) * 2 >= t) level += 32;
    return level > 224 ? 224 : level;
}

// Codes of 9 bits, least significant bit first, in data sub-blocks of up to 255 bytes.
class CodeWriter {
public:
    explicit CodeWriter(std::string& out) : m_out(out) {}
    void put(int code) {
        for (int i = 0; i < 9; ++i) {
            if (code & (1 << i)) m_byte |= std::uint8_t(1u << m_bit);
            if (++m_bit == 8) flush_byte();
        }
    }
    void finish() {
        if (m_bit > 0) flush_byte();
        if (m_count > 0) flush_block();
        m_out.push_back('\0');  // block terminator
    }

private:
    void flush_byte() {
        m_block[m_count++] = m_byte;
        m_byte = 0;
        m_bit = 0;
        if (m_count == 255) flush_block();
    }
    void flush_block() {
        m_out.push_back(char(m_count));
        m_out.append(reinterpret_cast<const char*>(m_block), m_count);
        m_count = 0;
    }
    std::string& m_out;
    std::uint8_t m_block[255] = {};
    int m_count = 0;
    std::uint8_t m_byte = 0;
    int m_bit = 0;
};

// The string table: a string is its prefix's code and one more index. Looked up by hashing; cleared by
// bumping a generation, so clearing per row costs nothing.
class StringTable {
public:
    void clear() {
        ++m_generation;
        m_strings = 0;
    }
    int strings() const { return m_strings; }
    int find(int prefix, int c) const {
        for (unsigned h = hash(prefix, c);; h = (h + 1) & (SLOTS - 1)) {
            const Slot& s = m_slots[h];
            if (s.generation != m_generation) return -1;
            if (s.prefix == prefix && s.c == c) return s.code;
        }
    }
    void add(int prefix, int c) {
        const int code = FIRST_STRING_CODE + m_strings++;
        if (prefix < 0) return;  // the row's first string: a lone index, never looked up
        unsigned h = hash(prefix, c);
        while (m_slots[h].generation == m_generation) h = (h + 1) & (SLOTS - 1);
        m_slots[h] = {m_generation, std::int16_t(prefix), std::int16_t(c), std::int16_t(code)};
    }

private:
    static constexpr unsigned SLOTS = 1024;
    static unsigned hash(int prefix, int c) {
        return (unsigned(prefix) * 31u + unsigned(c) * 131u) & (SLOTS - 1);
    }
    struct Slot {
        std::uint32_t generation = 0;
        std::int16_t prefix = 0, c = 0, code = 0;
    };
    std::array<Slot, SLOTS> m_slots{};
    std::uint32_t m_generation = 1;
    int m_strings = 0;
};

void write_gif_header(std::string& out, int w, int h, bool loop) {
    out.append("GIF89a");
    io::put_u16(out, std::uint16_t(w));
    io::put_u16(out, std::uint16_t(h));
    out.push_back(char(0xF7));
    out.push_back('\0');
    out.push_back('\0');
    std::uint8_t table[768] = {};
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) {
                std::uint8_t* e = table + 3 * (36 * r + 6 * g + b);
                e[0] = std::uint8_t(64 + 32 * r), e[1] = std::uint8_t(64 + 32 * g),
                e[2] = std::uint8_t(64 + 32 * b);
            }
    std::memset(table + 3 * WHITE_INDEX, 255, 3);
    out.append(reinterpret_cast<const char*>(table), sizeof table);
    out.append(
        "\x21\xFF\x0B"
        "NETSCAPE2.0"
        "\x03\x01",
        16);
    io::put_u16(out, loop ? 0 : 1);
    out.push_back('\0');
}

void write_gif_image(std::string& out, const packed_dib* dib) {
    const int w = dib_width(dib), h = dib_height(dib);
    out.push_back(char(0x2C));
    io::put_u16(out, 0);
    io::put_u16(out, 0);
    io::put_u16(out, std::uint16_t(w));
    io::put_u16(out, std::uint16_t(h));
    out.push_back(char(0x07));
    out.push_back(char(8));

    CodeWriter codes(out);
    StringTable strings;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* p = dib_pixel_ptr(dib, 0, y);
        for (int x = 0; x < w; ++x, p += 3) {
            const int b = p[0], g = p[1], r = p[2];
            if (r == 255 && g == 255 && b == 255) {
                row[x] = WHITE_INDEX;
            } else if (r == 0 && g == 0 && b == 0) {
                row[x] = BLACK_INDEX;
            } else {
                const int t = BAYER[y & 7][x & 7];
                row[x] = std::uint8_t(36 * (dither_level(r, t) - 64) / 32 +
                                      6 * (dither_level(g, t) - 64) / 32 + (dither_level(b, t) - 64) / 32);
            }
        }
        strings.clear();
        codes.put(CLEAR_CODE);
        int prefix = row[0];
        bool prefix_is_empty_string = true;  // only the code is set at a row's start
        for (int x = 1; x < w; ++x) {
            const int c = row[x];
            const int found = prefix_is_empty_string ? -1 : strings.find(prefix, c);
            if (found >= 0) {
                prefix = found;
                continue;
            }
            if (strings.strings() >= MAX_STRINGS) {
                codes.put(prefix);
                strings.clear();
                codes.put(CLEAR_CODE);
            } else {
                strings.add(prefix_is_empty_string ? -1 : prefix, c);
                codes.put(prefix);
            }
            prefix = c;
            prefix_is_empty_string = false;
        }
        codes.put(prefix);
    }
    codes.put(END_CODE);
    codes.finish();
}

bool gif_size_ok(int w, int h) {
    return w > 0 && h > 0 && w <= 0xFFFF && h <= 0xFFFF;
}

}  // namespace

_gifsave::~_gifsave() = default;

bool _gifsave::open(int height, const char* path, int width) {
    if (!path || !gif_size_ok(width, height)) return false;
    m_path = path;
    m_width = width;
    m_height = height;
    m_bytes.clear();
    m_header_written = false;
    m_open = true;
    return true;
}

bool _gifsave::write_frame(const packed_dib* dib) {
    if (!m_open || dib_width(dib) != m_width || dib_height(dib) != m_height || dib->biBitCount != 24)
        return false;
    if (!m_header_written) {
        write_gif_header(m_bytes, m_width, m_height, m_loop);
        m_header_written = true;
    }
    write_gif_image(m_bytes, dib);
    return true;
}

bool _gifsave::close() {
    if (!m_open) return false;
    m_open = false;
    if (!m_header_written) return false;  // no frame: no picture to write
    m_bytes.push_back(char(0x3B));
    const bool ok = platform::write_file_atomically(m_path, m_bytes);
    m_bytes.clear();
    return ok;
}

bool img_encode_gif(const packed_dib* dib, std::string& out) {
    const int w = dib_width(dib), h = dib_height(dib);
    if (!gif_size_ok(w, h) || dib->biBitCount != 24) return false;
    out.clear();
    write_gif_header(out, w, h, true);
    write_gif_image(out, dib);
    out.push_back(char(0x3B));
    return true;
}

int img_write_gif(const packed_dib* dib, const char* path) {
    if (!path || dib_width(dib) <= 0) return 0;
    _gifsave gif;
    if (!gif.open(dib_height(dib), path, dib_width(dib))) return 0;
    if (!gif.write_frame(dib)) return 0;
    return gif.close() ? 1 : 0;
}

}  // namespace raster
