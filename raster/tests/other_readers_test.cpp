// TGA, PCX, PSD and TIFF readers on small files built byte by byte here.
#include "raster/formats/image_files.h"
#include "raster/tests/image_fixtures.h"

#include <gtest/gtest.h>

#include <memory>

using namespace raster;
namespace fx = fixtures;

namespace {

struct DibFree {
    void operator()(void* p) const { dib_mem_free(p); }
};
using Dib = std::unique_ptr<packed_dib, DibFree>;

const COLORREF RED = rgb(255, 0, 0), GREEN = rgb(0, 255, 0), BLUE = rgb(0, 0, 255),
               WHITE = rgb(255, 255, 255);

Dib load_bytes(const std::string& name, const std::string& bytes) {
    fx::save(fx::path(name), bytes);
    return Dib(img_load_file(fx::path(name).c_str()));
}

// Checks a 2 x 2 picture: top row (red, green), bottom row (blue, white).
void expect_quad(const packed_dib* d) {
    ASSERT_TRUE(d);
    EXPECT_EQ(dib_width(d), 2);
    EXPECT_EQ(dib_height(d), 2);
    EXPECT_EQ(dib_get_pixel(d, 0, 0), RED);
    EXPECT_EQ(dib_get_pixel(d, 1, 0), GREEN);
    EXPECT_EQ(dib_get_pixel(d, 0, 1), BLUE);
    EXPECT_EQ(dib_get_pixel(d, 1, 1), WHITE);
}

std::string be16(unsigned v) {
    return {char((v >> 8) & 0xFF), char(v & 0xFF)};
}
std::string be32(std::uint32_t v) {
    return be16(v >> 16) + be16(v & 0xFFFF);
}
std::string le16s(unsigned v) {
    std::string s;
    fx::le16(s, v);
    return s;
}
std::string le32s(std::uint32_t v) {
    std::string s;
    fx::le32(s, v);
    return s;
}

// ---- TGA ----
std::string tga_header(int type, int map_type, int map_first, int map_length, int map_bits, int w, int h,
                       int depth, int descriptor) {
    std::string s;
    s.push_back(0);
    s.push_back(char(map_type));
    s.push_back(char(type));
    fx::le16(s, unsigned(map_first));
    fx::le16(s, unsigned(map_length));
    s.push_back(char(map_bits));
    fx::le16(s, 0);
    fx::le16(s, 0);
    fx::le16(s, unsigned(w));
    fx::le16(s, unsigned(h));
    s.push_back(char(depth));
    s.push_back(char(descriptor));
    return s;
}
const std::string B = std::string("\xff\0\0", 3), G = std::string("\0\xff\0", 3),
                  R = std::string("\0\0\xff", 3), W = std::string("\xff\xff\xff", 3);

// ---- PCX ----
std::string pcx_header(int bits, int planes, int w, int h, int bytes_per_line,
                       const std::string& pal16 = "") {
    std::string s(128, '\0');
    s[0] = 10, s[1] = 5, s[2] = 1, s[3] = char(bits);
    s[8] = char((w - 1) & 0xFF), s[9] = char((w - 1) >> 8);
    s[10] = char((h - 1) & 0xFF), s[11] = char((h - 1) >> 8);
    s.replace(16, pal16.size(), pal16);
    s[65] = char(planes);
    s[66] = char(bytes_per_line & 0xFF), s[67] = char(bytes_per_line >> 8);
    return s;
}

// ---- PSD ----
std::string psd(int channels, int mode, int compression, int w, int h, const std::string& data) {
    return "8BPS" + be16(1) + std::string(6, '\0') + be16(unsigned(channels)) + be32(std::uint32_t(h)) +
           be32(std::uint32_t(w)) + be16(8) + be16(unsigned(mode)) + be32(0) + be32(4) + "abcd" + be32(0) +
           be16(unsigned(compression)) + data;
}

// ---- TIFF ----
struct Entry {
    std::uint16_t tag, type;
    std::vector<std::uint32_t> values;
};
// A one-directory TIFF: header, pixel data at offset 8, then the directory and out-of-line values.
std::string tiff(bool big, const std::string& pixels, std::vector<Entry> entries) {
    auto u16 = [&](unsigned v) { return big ? be16(v) : le16s(v); };
    auto u32 = [&](std::uint32_t v) { return big ? be32(v) : le32s(v); };
    std::string out = std::string(big ? "MM" : "II") + u16(42);
    const std::uint32_t ifd = std::uint32_t(8 + pixels.size());
    out += u32(ifd) + pixels;
    std::string dir = u16(unsigned(entries.size())), extra;
    const std::uint32_t extra_at = ifd + 2 + 12 * std::uint32_t(entries.size()) + 4;
    for (const Entry& e : entries) {
        const int size = e.type == 3 ? 2 : 4;
        dir += u16(e.tag) + u16(e.type) + u32(std::uint32_t(e.values.size()));
        std::string vals;
        for (std::uint32_t v : e.values) vals += size == 2 ? u16(v) : u32(v);
        if (vals.size() <= 4) {
            dir += vals + std::string(4 - vals.size(), '\0');
        } else {
            dir += u32(extra_at + std::uint32_t(extra.size()));
            extra += vals;
        }
    }
    return out + dir + u32(0) + extra;
}

}  // namespace

TEST(TgaReader, ReadsRowOrderMirroringAndDepths) {
    expect_quad(load_bytes("bu.tga", tga_header(2, 0, 0, 0, 0, 2, 2, 24, 0) + B + W + R + G).get());
    expect_quad(load_bytes("td.tga", tga_header(2, 0, 0, 0, 0, 2, 2, 24, 0x20) + R + G + B + W).get());
    expect_quad(load_bytes("mirror.tga", tga_header(2, 0, 0, 0, 0, 2, 2, 24, 0x30) + G + R + W + B).get());
    expect_quad(load_bytes("32.tga", tga_header(2, 0, 0, 0, 0, 2, 2, 32, 0x20) + R + "\x80" + G + "\x80" + B +
                                         "\x80" + W + "\x80")
                    .get());
    // 16-bit pixels: five bits a channel, times 8.
    Dib d16 = load_bytes("16.tga", tga_header(2, 0, 0, 0, 0, 1, 1, 16, 0) + std::string("\x1f\x7c", 2));
    ASSERT_TRUE(d16);
    EXPECT_EQ(dib_get_pixel(d16.get(), 0, 0), rgb(248, 0, 248));
}

TEST(TgaReader, DecodesRunsWithinRows) {
    // Type 10: the top row (stored last, bottom-up) is a run of two reds; the bottom row a raw packet of
    // (blue, white). Then a 3 x 1 picture whose run of 4 stops at the row's end.
    Dib d = load_bytes("rle.tga", tga_header(10, 0, 0, 0, 0, 2, 2, 24, 0) + "\x01" + B + W + "\x01" + R + G);
    expect_quad(d.get());
    Dib clipped = load_bytes("rle3.tga", tga_header(10, 0, 0, 0, 0, 3, 1, 24, 0) + "\x83" + G);
    ASSERT_TRUE(clipped);
    EXPECT_EQ(dib_get_pixel(clipped.get(), 2, 0), GREEN);
}

TEST(TgaReader, MapsAndGreys) {
    // Colour map of 16-bit entries starting at index 2; pixels use indices 2 and 3.
    const std::string map = std::string("\x1f\x00\x00\x7c", 4);  // blue (bits 0-4), red (bits 10-14)
    Dib m = load_bytes("map.tga", tga_header(1, 1, 2, 2, 16, 2, 1, 8, 0x20) + map + "\x02\x03");
    ASSERT_TRUE(m);
    EXPECT_EQ(dib_get_pixel(m.get(), 0, 0), rgb(0, 0, 248));
    EXPECT_EQ(dib_get_pixel(m.get(), 1, 0), rgb(248, 0, 0));
    Dib g = load_bytes("grey.tga", tga_header(3, 0, 0, 0, 0, 2, 1, 8, 0x20) + "\x10\xf0");
    ASSERT_TRUE(g);
    EXPECT_EQ(dib_get_pixel(g.get(), 1, 0), rgb(0xf0, 0xf0, 0xf0));
}

TEST(TgaReader, RunLengthMapsGreysAndUnknownKinds) {
    // Type 9: a raw packet of the indices (1, 0) into a 24-bit map of (blue, red).
    Dib mapped = load_bytes(
        "rle_map.tga", tga_header(9, 1, 0, 2, 24, 2, 1, 8, 0x20) + B + R + std::string("\x01\x01\x00", 3));
    ASSERT_TRUE(mapped);
    EXPECT_EQ(dib_get_pixel(mapped.get(), 0, 0), RED);
    EXPECT_EQ(dib_get_pixel(mapped.get(), 1, 0), BLUE);
    // Type 11: a run of two greys.
    Dib grey = load_bytes("rle_grey.tga", tga_header(11, 0, 0, 0, 0, 2, 1, 8, 0x20) + "\x81\x40");
    ASSERT_TRUE(grey);
    EXPECT_EQ(dib_get_pixel(grey.get(), 1, 0), rgb(0x40, 0x40, 0x40));
    // An unknown kind above 3 without a colour map reads as run-length true colour.
    Dib unknown = load_bytes("kind7.tga", tga_header(7, 0, 0, 0, 0, 2, 1, 24, 0x20) + "\x81" + G);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(dib_get_pixel(unknown.get(), 0, 0), GREEN);
    EXPECT_EQ(dib_get_pixel(unknown.get(), 1, 0), GREEN);
}

TEST(TgaReader, RefusesBrokenFiles) {
    const std::int64_t live = g_dib_live_blocks;
    EXPECT_EQ(load_bytes("x.tga", tga_header(2, 0, 0, 0, 0, 2, 2, 24, 0) + B), nullptr);  // short
    EXPECT_EQ(load_bytes("x.tga", tga_header(7, 2, 0, 0, 0, 1, 1, 24, 0) + B), nullptr);  // unknown kind
    EXPECT_EQ(load_bytes("x.tga", tga_header(2, 0, 0, 0, 0, 1, 1, 7, 0) + B), nullptr);   // depth 7
    EXPECT_EQ(load_bytes("x.tga", tga_header(10, 0, 0, 0, 0, 2, 2, 24, 0) + "\x85" + B),
              nullptr);                                                                        // runs dry
    EXPECT_EQ(load_bytes("x.tga", tga_header(1, 1, 0, 300, 24, 1, 1, 8, 0) + "\0"), nullptr);  // map cut
    // An 18-bit map entry takes three bytes, more than its bit count suggests: refused, not over-read.
    EXPECT_EQ(load_bytes("x.tga", tga_header(1, 1, 0, 2, 18, 1, 1, 8, 0) + std::string(7, '\x1f')), nullptr);
    EXPECT_EQ(g_dib_live_blocks, live);
}

TEST(PcxReader, ReadsItsFourLayouts) {
    // 8-bit, 2 x 2, with the palette at the end: index 0 red, 1 green, 2 blue, 3 white. Line 1 is a run.
    std::string pal(769, '\0');
    pal[0] = 12;
    const unsigned char colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k) pal[1 + 3 * i + k] = char(colours[i][k]);
    expect_quad(
        load_bytes("8.pcx", pcx_header(8, 1, 2, 2, 2) + std::string("\x00\x01\x02\x03", 4) + pal).get());
    std::string bad = pal;
    bad[0] = 11;
    EXPECT_EQ(load_bytes("bad.pcx", pcx_header(8, 1, 2, 2, 2) + std::string("\x00\x01\x02\x03", 4) + bad),
              nullptr);

    // 24-bit: three planes per line, R then G then B. 255 is above the run marker, so it is coded as a
    // run of one (0xC1); the bottom row's blue plane is a run of two.
    const std::string top =
        std::string("\xc1\xff\x00", 3) + std::string("\x00\xc1\xff", 3) + std::string(2, '\0');
    const std::string bottom =
        std::string("\x00\xc1\xff", 3) + std::string("\x00\xc1\xff", 3) + std::string("\xc2\xff", 2);
    expect_quad(load_bytes("24.pcx", pcx_header(8, 3, 2, 2, 2) + top + bottom).get());

    // 1-bit: black and white.
    Dib mono = load_bytes("1.pcx", pcx_header(1, 1, 3, 1, 2) + std::string("\xa0\x00", 2));
    ASSERT_TRUE(mono);
    EXPECT_EQ(dib_get_pixel(mono.get(), 0, 0), WHITE);
    EXPECT_EQ(dib_get_pixel(mono.get(), 1, 0), rgb(0, 0, 0));
    EXPECT_EQ(dib_get_pixel(mono.get(), 2, 0), WHITE);

    // 4 planes of 1 bit with the header's 16 colours: pixel 0 = 0b0101 (5), pixel 1 = 0b1010 (10).
    std::string pal16(48, '\0');
    pal16[15] = char(200);  // colour 5: red 200
    pal16[31] = char(100);  // colour 10: green 100 (offset 30 + 1)
    pal16[30] = 0;
    Dib planar = load_bytes(
        "4.pcx", pcx_header(1, 4, 2, 1, 2, pal16) + std::string("\x80\x00\x40\x00\x80\x00\x40\x00", 8));
    ASSERT_TRUE(planar);
    EXPECT_EQ(dib_get_pixel(planar.get(), 0, 0), rgb(200, 0, 0));
    EXPECT_EQ(dib_get_pixel(planar.get(), 1, 0), rgb(0, 100, 0));
}

TEST(PcxReader, RefusesBrokenHeaders) {
    const std::int64_t live = g_dib_live_blocks;
    std::string not_pcx = pcx_header(8, 1, 2, 2, 2);
    not_pcx[0] = 9;
    EXPECT_EQ(load_bytes("x.pcx", not_pcx), nullptr);
    std::string backwards = pcx_header(8, 3, 2, 2, 2);
    backwards[8] = 0, backwards[4] = 5;  // xmax < xmin
    EXPECT_EQ(load_bytes("x.pcx", backwards), nullptr);
    EXPECT_EQ(load_bytes("x.pcx", pcx_header(8, 3, 20, 2, 4)), nullptr);  // lines shorter than the rows
    EXPECT_EQ(load_bytes("x.pcx", pcx_header(16, 3, 2, 2, 4)), nullptr);
    // One plane of 4 bits is a layout not decoded: null, not a blank picture.
    EXPECT_EQ(load_bytes("x.pcx", pcx_header(4, 1, 2, 1, 2) + std::string("\x12\x00", 2)), nullptr);
    // A size that its data could not fill even with runs of 63 (and one in a layout not decoded).
    EXPECT_EQ(load_bytes("x.pcx", pcx_header(1, 1, 8000, 8000, 1000) + std::string(64, '\xff')), nullptr);
    EXPECT_EQ(load_bytes("x.pcx", pcx_header(4, 2, 8000, 8000, 0) + std::string(64, '\xff')), nullptr);
    EXPECT_EQ(g_dib_live_blocks, live);
}

TEST(PcxReader, ReadsAPictureCutShort) {
    // The 2 x 2 24-bit picture with only its top row: the missing row is black.
    const std::string top =
        std::string("\xc1\xff\x00", 3) + std::string("\x00\xc1\xff", 3) + std::string(2, '\0');
    Dib cut = load_bytes("cut.pcx", pcx_header(8, 3, 2, 2, 2) + top);
    ASSERT_TRUE(cut);
    EXPECT_EQ(dib_get_pixel(cut.get(), 0, 0), RED);
    EXPECT_EQ(dib_get_pixel(cut.get(), 1, 0), GREEN);
    EXPECT_EQ(dib_get_pixel(cut.get(), 0, 1), rgb(0, 0, 0));
    EXPECT_EQ(dib_get_pixel(cut.get(), 1, 1), rgb(0, 0, 0));
}

TEST(PsdReader, ReadsTheMergedImage) {
    // Planes R, G, B of the 2 x 2 quad (top row first), then an alpha plane that is ignored.
    const std::string r = std::string("\xff\x00\x00\xff", 4), g = std::string("\x00\xff\x00\xff", 4),
                      b = std::string("\x00\x00\xff\xff", 4);
    expect_quad(load_bytes("raw.psd", psd(4, 3, 0, 2, 2, r + g + b + std::string(4, '\x11'))).get());
    // PackBits: the byte counts of each row, then per plane: R = literal (255, 0), run of 2 x ... etc.
    const std::string counts(3 * 2 * 2, '\0');
    const std::string packed = std::string("\x01\xff\x00", 3) + std::string("\x01\x00\xff", 3) +  // R
                               std::string("\x01\x00\xff", 3) + std::string("\x01\x00\xff", 3) +  // G
                               std::string("\xff\x00", 2) + std::string("\xff\xff", 2);           // B: runs
    expect_quad(load_bytes("pb.psd", psd(3, 3, 1, 2, 2, counts + packed)).get());
    const std::int64_t live = g_dib_live_blocks;
    EXPECT_EQ(load_bytes("x.psd", psd(3, 1, 0, 2, 2, r + g + b)), nullptr);            // not RGB
    EXPECT_EQ(load_bytes("x.psd", psd(2, 3, 0, 2, 2, r + g)), nullptr);                // two channels
    EXPECT_EQ(load_bytes("x.psd", psd(3, 3, 0, 2, 2, r + g)), nullptr);                // short
    EXPECT_EQ(load_bytes("x.psd", psd(3, 3, 1, 2, 2, counts + "\x7f\x01")), nullptr);  // runs dry
    EXPECT_EQ(load_bytes("x.psd", psd(3, 3, 2, 2, 2, r + g + b)), nullptr);            // unknown coding
    // A huge picture whose PackBits data could never fill it is refused before its planes are made.
    EXPECT_EQ(load_bytes("x.psd", psd(3, 3, 1, 8000, 8000, std::string(3 * 8000 * 2 + 64, '\x81'))), nullptr);
    EXPECT_EQ(g_dib_live_blocks, live);
}

TEST(TiffReader, ReadsBothByteOrdersAndCodings) {
    const std::string rgb_rows = std::string("\xff\0\0\0\xff\0", 6) + std::string("\0\0\xff\xff\xff\xff", 6);
    const std::vector<Entry> rgb_tags = {{256, 3, {2}}, {257, 3, {2}}, {258, 3, {8, 8, 8}},
                                         {259, 3, {1}}, {262, 3, {2}}, {273, 4, {8}},
                                         {277, 3, {3}}, {278, 3, {2}}, {279, 4, {12}}};
    expect_quad(load_bytes("ii.tif", tiff(false, rgb_rows, rgb_tags)).get());
    expect_quad(load_bytes("mm.tif", tiff(true, rgb_rows, rgb_tags)).get());

    // No strip byte counts with raw rows: taken from the picture's size.
    std::vector<Entry> no_counts(rgb_tags.begin(), rgb_tags.end() - 1);
    expect_quad(load_bytes("nocount.tif", tiff(false, rgb_rows, no_counts)).get());

    // PackBits 8-bit with a colour map (high bytes used), two strips of one row.
    const std::string pb = std::string("\x01\x00\x01", 3) + std::string("\xff\x02", 2);
    std::vector<std::uint32_t> map(3 * 256, 0);
    map[0] = 0xFF00, map[256 + 1] = 0xFF00, map[512 + 2] = 0xFF00;  // 0 red, 1 green, 2 blue
    Dib pal = load_bytes("pal.tif", tiff(true, pb,
                                         {{256, 3, {2}},
                                          {257, 3, {2}},
                                          {258, 3, {8}},
                                          {259, 3, {32773}},
                                          {262, 3, {3}},
                                          {273, 4, {8, 11}},
                                          {278, 3, {1}},
                                          {279, 4, {3, 2}},
                                          {320, 3, map}}));
    ASSERT_TRUE(pal);
    EXPECT_EQ(dib_get_pixel(pal.get(), 0, 0), RED);
    EXPECT_EQ(dib_get_pixel(pal.get(), 1, 0), GREEN);
    EXPECT_EQ(dib_get_pixel(pal.get(), 0, 1), BLUE);
    EXPECT_EQ(dib_get_pixel(pal.get(), 1, 1), BLUE);
}

TEST(TiffReader, OrientationAndOneBitPictures) {
    // Orientation 2 mirrors each row.
    const std::string mirrored = std::string("\0\xff\0\xff\0\0", 6) + std::string("\xff\xff\xff\0\0\xff", 6);
    expect_quad(load_bytes("o2.tif", tiff(false, mirrored,
                                          {{256, 3, {2}},
                                           {257, 3, {2}},
                                           {258, 3, {8, 8, 8}},
                                           {273, 4, {8}},
                                           {274, 3, {2}},
                                           {277, 3, {3}},
                                           {279, 4, {12}}}))
                    .get());
    // Orientation 3 is turned half round: stored bottom row first, each row mirrored; 4 is upside down.
    const std::string turned = std::string("\xff\xff\xff\0\0\xff", 6) + std::string("\0\xff\0\xff\0\0", 6);
    const std::string upside_down =
        std::string("\0\0\xff\xff\xff\xff", 6) + std::string("\xff\0\0\0\xff\0", 6);
    for (const auto& [orientation, rows] : {std::pair{3u, turned}, std::pair{4u, upside_down}}) {
        SCOPED_TRACE(orientation);
        expect_quad(load_bytes("o34.tif", tiff(false, rows,
                                               {{256, 3, {2}},
                                                {257, 3, {2}},
                                                {258, 3, {8, 8, 8}},
                                                {273, 4, {8}},
                                                {274, 3, {orientation}},
                                                {277, 3, {3}},
                                                {279, 4, {12}}}))
                        .get());
    }
    // 32-bit pictures are R,G,B,A: the colours stay the right way round and alpha is dropped.
    const std::string rgba =
        std::string("\xff\0\0\x80\0\xff\0\x80", 8) + std::string("\0\0\xff\x80\xff\xff\xff\x80", 8);
    expect_quad(load_bytes("32.tif", tiff(false, rgba,
                                          {{256, 3, {2}},
                                           {257, 3, {2}},
                                           {258, 3, {8, 8, 8, 8}},
                                           {262, 3, {2}},
                                           {273, 4, {8}},
                                           {277, 3, {4}},
                                           {279, 4, {16}}}))
                    .get());
    // 4-bit without a map and not grey: the fixed sixteen colours (9 blue, 12 red).
    Dib fixed16 = load_bytes(
        "4.tif",
        tiff(false, std::string("\x9c", 1),
             {{256, 3, {2}}, {257, 3, {1}}, {258, 3, {4}}, {262, 3, {3}}, {273, 4, {8}}, {279, 4, {1}}}));
    ASSERT_TRUE(fixed16);
    EXPECT_EQ(dib_get_pixel(fixed16.get(), 0, 0), BLUE);
    EXPECT_EQ(dib_get_pixel(fixed16.get(), 1, 0), RED);
    // 8-bit WhiteIsZero greys count down from white.
    Dib white_zero = load_bytes(
        "wz.tif",
        tiff(false, std::string("\x00\x40", 2),
             {{256, 3, {2}}, {257, 3, {1}}, {258, 3, {8}}, {262, 3, {0}}, {273, 4, {8}}, {279, 4, {2}}}));
    ASSERT_TRUE(white_zero);
    EXPECT_EQ(dib_get_pixel(white_zero.get(), 0, 0), WHITE);
    EXPECT_EQ(dib_get_pixel(white_zero.get(), 1, 0), rgb(191, 191, 191));
    // 1-bit without photometric: index 0 white, 1 black; with BlackIsZero the other way round.
    Dib mono = load_bytes("1.tif", tiff(false, std::string("\x40", 1),
                                        {{256, 3, {2}}, {257, 3, {1}}, {273, 4, {8}}, {279, 4, {1}}}));
    ASSERT_TRUE(mono);
    EXPECT_EQ(dib_get_pixel(mono.get(), 0, 0), WHITE);
    EXPECT_EQ(dib_get_pixel(mono.get(), 1, 0), rgb(0, 0, 0));
    Dib black_zero = load_bytes(
        "1b.tif", tiff(false, std::string("\x40", 1),
                       {{256, 3, {2}}, {257, 3, {1}}, {262, 3, {1}}, {273, 4, {8}}, {279, 4, {1}}}));
    ASSERT_TRUE(black_zero);
    EXPECT_EQ(dib_get_pixel(black_zero.get(), 0, 0), rgb(0, 0, 0));
}

TEST(TiffReader, ReadsEachTagOnce) {
    // A second width entry, of a type this reader cannot read, comes after the first: only the first
    // is read (a directory names each tag once), so the picture stands as 2 x 2.
    const std::string rows(12, '\x10');
    Dib d = load_bytes("twice.tif", tiff(false, rows,
                                         {{256, 3, {2}},
                                          {257, 3, {2}},
                                          {258, 3, {8, 8, 8}},
                                          {273, 4, {8}},
                                          {277, 3, {3}},
                                          {279, 4, {12}},
                                          {256, 5, {1}}}));
    ASSERT_TRUE(d);
    EXPECT_EQ(dib_width(d.get()), 2);
    EXPECT_EQ(dib_get_pixel(d.get(), 1, 1), rgb(16, 16, 16));
}

TEST(TiffReader, RefusesWhatItCannotRead) {
    const std::string rows(12, '\x10');
    const std::vector<Entry> base = {{256, 3, {2}}, {257, 3, {2}}, {258, 3, {8, 8, 8}},
                                     {273, 4, {8}}, {277, 3, {3}}, {279, 4, {12}}};
    auto with = [&](Entry e) {
        std::vector<Entry> v = base;
        v.push_back(e);
        return tiff(false, rows, v);
    };
    const std::int64_t live = g_dib_live_blocks;
    EXPECT_EQ(load_bytes("x.tif", with({259, 3, {3}})), nullptr);  // CCITT
    EXPECT_EQ(load_bytes("x.tif", with({259, 3, {2}})), nullptr);  // CCITT RLE
    EXPECT_EQ(load_bytes("x.tif", with({259, 3, {5}})), nullptr);  // LZW: not a blank picture
    EXPECT_EQ(load_bytes("x.tif", with({259, 3, {8}})), nullptr);  // Deflate
    EXPECT_EQ(load_bytes("x.tif", with({284, 3, {2}})), nullptr);  // planar
    EXPECT_EQ(load_bytes("x.tif", with({317, 3, {2}})), nullptr);  // predictor
    EXPECT_EQ(load_bytes("x.tif", tiff(false, rows,
                                       {{256, 3, {2}}, {257, 3, {2}}, {258, 3, {8, 8, 8}}, {277, 3, {3}}})),
              nullptr);  // no strips
    std::vector<Entry> far = base;
    far[3] = {273, 4, {100000}};
    EXPECT_EQ(load_bytes("x.tif", tiff(false, rows, far)), nullptr);   // strip past the end
    EXPECT_EQ(load_bytes("x.tif", "II*\0\xff\xff\xff\x7f"), nullptr);  // directory past the end
    EXPECT_EQ(load_bytes("x.tif", "XX*\0\x08\0\0\0"), nullptr);
    std::vector<Entry> compressed = base;
    compressed.push_back({259, 3, {32773}});
    compressed.erase(compressed.begin() + 5);  // PackBits without byte counts
    EXPECT_EQ(load_bytes("x.tif", tiff(false, rows, compressed)), nullptr);
    EXPECT_EQ(g_dib_live_blocks, live);
}
