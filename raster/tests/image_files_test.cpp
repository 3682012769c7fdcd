#include "raster/formats/image_files.h"
#include "raster/formats/rgb_rows.h"
#include "raster/tests/image_fixtures.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

using namespace raster;
namespace fx = fixtures;

namespace {

struct DibFree {
    void operator()(void* p) const { dib_mem_free(p); }
};
using Dib = std::unique_ptr<packed_dib, DibFree>;

Dib load(const std::string& p) {
    return Dib(img_load_file(p.c_str()));
}

COLORREF px(const packed_dib* d, int x, int y) {
    return dib_get_pixel(d, x, y);
}

std::string rgb_row(std::initializer_list<COLORREF> colours) {
    std::string s;
    for (COLORREF c : colours) {
        s.push_back(char(red_of(c)));
        s.push_back(char(green_of(c)));
        s.push_back(char(blue_of(c)));
    }
    return s;
}

const COLORREF RED = rgb(255, 0, 0), GREEN = rgb(0, 255, 0), BLUE = rgb(0, 0, 255),
               WHITE = rgb(255, 255, 255);

std::string grey_palette4() {
    std::string p;
    for (int i = 0; i < 16; ++i) p += std::string{char(i * 17), char(i * 17), char(i * 17), 0};
    return p;
}

}  // namespace

TEST(ImageLoad, PicksTheReaderByExtension) {
    Dib d(dib_create(4, 3, true, RED));
    std::string bytes;
    ASSERT_TRUE(img_encode_jpeg(d.get(), bytes));
    fx::save(fx::path("pic.JpEg"), bytes);
    fx::save(fx::path("pic.tiff"), bytes);
    fx::save(fx::path("picjpg"), bytes);
    fx::save(fx::path("pic.xyz"), bytes);
    Dib jpeg = load(fx::path("pic.JpEg"));
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(dib_width(jpeg.get()), 4);
    EXPECT_EQ(jpeg->biBitCount, 24);
    EXPECT_EQ(load(fx::path("pic.tiff")), nullptr);  // only "TIF" is known
    EXPECT_EQ(load(fx::path("picjpg")), nullptr);    // no dot
    EXPECT_EQ(load(fx::path("pic.xyz")), nullptr);
    EXPECT_EQ(load(fx::path("missing.bmp")), nullptr);
    EXPECT_EQ(img_load_file(nullptr), nullptr);
}

TEST(BmpReader, ReadsEveryStoredDepthAsTwentyFourBits) {
    // 2 x 2 pictures, bottom row first: bottom = (blue, green), top = (red, white).
    const std::string pal2 = std::string("\0\0\0\0\xff\xff\xff\0", 8);
    const std::string pal4 = [] {
        std::string p(64, '\0');
        const unsigned char e[4][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};  // B,G,R
        for (int i = 0; i < 4; ++i)
            p[4 * i] = char(e[i][0]), p[4 * i + 1] = char(e[i][1]), p[4 * i + 2] = char(e[i][2]);
        return p;
    }();
    const struct {
        const char* why;
        std::string file;
        COLORREF top_left, top_right, bottom_left, bottom_right;
    } cases[] = {
        {"24-bit",
         fx::bmp(2, 2, 24, 0, 0, "", std::string("\xff\0\0\0\xff\0\0\0\0\0\xff\xff\xff\xff\0\0", 16)), RED,
         WHITE, BLUE, GREEN},
        {"24-bit top-down",
         fx::bmp(2, -2, 24, 0, 0, "", std::string("\0\0\xff\xff\xff\xff\0\0\xff\0\0\0\xff\0\0\0", 16)), RED,
         WHITE, BLUE, GREEN},
        {"8-bit, 4 colours",
         fx::bmp(2, 2, 8, 0, 4, pal4.substr(0, 16), std::string("\x02\x01\0\0\x00\x03\0\0", 8)), RED, WHITE,
         BLUE, GREEN},
        {"4-bit", fx::bmp(2, 2, 4, 0, 0, pal4, std::string("\x01\0\0\0\x23\0\0\0", 8)), BLUE, WHITE, RED,
         GREEN},
        {"1-bit", fx::bmp(2, 2, 1, 0, 0, pal2, std::string("\x40\0\0\0\x80\0\0\0", 8)), WHITE, 0, 0, WHITE},
        {"32-bit",
         fx::bmp(2, 2, 32, 0, 0, "", std::string("\xff\0\0\x7f\0\xff\0\x7f\0\0\xff\x7f\xff\xff\xff\x7f", 16)),
         RED, WHITE, BLUE, GREEN},
        {"16-bit 5-5-5", fx::bmp(2, 2, 16, 0, 0, "", std::string("\x1f\x00\xe0\x03\x00\x7c\xff\x7f", 8)),
         rgb(248, 0, 0), rgb(248, 248, 248), rgb(0, 0, 248), rgb(0, 248, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        fx::save(fx::path("depth.bmp"), c.file);
        Dib d = load(fx::path("depth.bmp"));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->biBitCount, 24);
        EXPECT_EQ(px(d.get(), 0, 0), c.top_left);
        EXPECT_EQ(px(d.get(), 1, 0), c.top_right);
        EXPECT_EQ(px(d.get(), 0, 1), c.bottom_left);
        EXPECT_EQ(px(d.get(), 1, 1), c.bottom_right);
    }
}

TEST(BmpReader, ExpandsRunLengthCodes) {
    // 6 x 3, 8-bit. Bottom row: a run of 4 x 1, then a literal (2, 3, 4) whose last pixel falls into the
    // row's padding; end of line; a delta of (2, 1) to x = 2 of the top row; a run of 2 x 5; the data ends
    // without an end-of-bitmap escape.
    const std::string rle8 =
        std::string("\x04\x01\x00\x03\x02\x03\x04\x00\x00\x00\x00\x02\x02\x01\x02\x05", 16);
    fx::save(fx::path("r8.rle"),
             fx::bmp(6, 3, 8, 1, 0, grey_palette4() + std::string(1024 - 64, '\0'), rle8));
    std::FILE* f = std::fopen(fx::path("r8.rle").c_str(), "rb");
    Dib d(img_read_bmp(f));
    std::fclose(f);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->biBitCount, 8);
    EXPECT_EQ(d->biCompression, 0u);
    const std::uint8_t* bottom = dib_pixel_ptr(d.get(), 0, 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bottom), 6),
              std::string("\x01\x01\x01\x01\x02\x03", 6));
    const std::uint8_t* top = dib_pixel_ptr(d.get(), 0, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(top), 6), std::string("\x00\x00\x05\x05\x00\x00", 6));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(dib_pixel_ptr(d.get(), 0, 1)), 6),
              std::string(6, '\0'));

    // RLE4 becomes 8-bit: a run of 5 pixels of (1, 2) alternating, then a literal of 3 pixels (3, 4, 5).
    const std::string rle4 = std::string("\x05\x12\x00\x03\x34\x50\x00\x01", 8);
    fx::save(fx::path("r4.bmp"), fx::bmp(8, 1, 4, 2, 0, grey_palette4(), rle4));
    f = std::fopen(fx::path("r4.bmp").c_str(), "rb");
    Dib d4(img_read_bmp(f));
    std::fclose(f);
    ASSERT_TRUE(d4);
    EXPECT_EQ(d4->biBitCount, 8);
    EXPECT_EQ(dib_palette_bytes(d4.get()), 1024);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(dib_pixel_ptr(d4.get(), 0, 0)), 8),
              std::string("\x01\x02\x01\x02\x01\x03\x04\x05", 8));
    Dib shown = load(fx::path("r4.bmp"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(px(shown.get(), 7, 0), rgb(85, 85, 85));
}

TEST(BmpReader, RefusesBrokenFiles) {
    const std::string row24(8, '\0');
    const struct {
        const char* why;
        std::string file;
    } cases[] = {
        {"not BM", "XY" + fx::bmp(1, 1, 24, 0, 0, "", std::string(4, '\0')).substr(2)},
        {"rows cut short", fx::bmp(2, 2, 24, 0, 0, "", row24)},
        {"zero width", fx::bmp(0, 2, 24, 0, 0, "", row24)},
        {"huge", fx::bmp(100000, 100000, 24, 0, 0, "", row24)},
        {"palette longer than the depth allows",
         fx::bmp(1, 1, 1, 0, 3, std::string(12, '\0'), std::string(4, '\0'))},
        {"depth 7", fx::bmp(1, 1, 7, 0, 0, "", std::string(4, '\0'))},
        {"bit fields", fx::bmp(1, 1, 32, 3, 0, std::string(12, '\0'), std::string(4, '\0'))},
        {"RLE8 on a 4-bit header", fx::bmp(1, 1, 4, 1, 0, std::string(64, '\0'), "\x00\x01")},
        {"header only", fx::bmp(1, 1, 24, 0, 0, "", "").substr(0, 30)},
    };
    const std::int64_t live = g_dib_live_blocks;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        fx::save(fx::path("bad.bmp"), c.file);
        EXPECT_EQ(load(fx::path("bad.bmp")), nullptr);
        EXPECT_EQ(g_dib_live_blocks, live);
    }
}

TEST(BmpWriter, WritesTheDibAfterAFileHeader) {
    Dib d(dib_create(3, 2, true, 0));
    dib_set_pixel(d.get(), 0, 0, RED, 1, false);
    dib_set_pixel(d.get(), 2, 1, BLUE, 1, false);
    const std::string p = fx::path("out.bmp");
    ASSERT_EQ(img_write_bmp(p.c_str(), d.get()), 1);
    const std::string bytes = fx::load(p);
    ASSERT_EQ(bytes.size(), 78u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(std::uint8_t(bytes[2]), 78);
    EXPECT_EQ(std::uint8_t(bytes[10]), 54);
    Dib back = load(p);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::memcmp(back.get(), d.get(), dib_total_size(d.get())), 0);
    EXPECT_EQ(img_write_bmp(p.c_str(), nullptr), 0);
    EXPECT_EQ(img_write_bmp(fx::path("no/such/dir/x.bmp").c_str(), d.get()), 0);
}

TEST(ImageWriters, AShortWriteFailsAndARefusedPictureLeavesTheOldFile) {
    Dib d(dib_create(64, 64, true, rgb(10, 200, 30)));
    std::string bytes;
    ASSERT_TRUE(img_encode_bmp(d.get(), bytes));
    if (std::FILE* full = std::fopen("/dev/full", "wb")) {
        EXPECT_FALSE(img_write_stream(full, bytes));
        std::fclose(full);
    }
    const std::string p = fx::path("keep.jpg");
    fx::save(p, "old contents");
    Dib grey(dib_create(8, 8, false, 0));
    EXPECT_EQ(img_write_jpeg(p.c_str(), grey.get()), 0);  // 8-bit: refused
    EXPECT_EQ(img_write_gif(grey.get(), p.c_str()), 0);
    EXPECT_EQ(fx::load(p), "old contents");
    ASSERT_EQ(img_write_jpeg(p.c_str(), d.get()), 1);
    EXPECT_NE(fx::load(p), "old contents");
}

TEST(JpegFiles, KeepColoursTheRightWayRound) {
    // Left half pure red, right half pure blue: red must stay on the left through our writer and reader,
    // and through a plain library decode of our file.
    Dib d(dib_create(32, 16, true, BLUE));
    RECT left{0, 0, 16, 16};
    dib_fill(d.get(), RED, &left);
    const std::string p = fx::path("halves.jpg");
    ASSERT_EQ(img_write_jpeg(p.c_str(), d.get()), 1);
    Dib back = load(p);
    ASSERT_TRUE(back);
    const COLORREF l = px(back.get(), 4, 8), r = px(back.get(), 28, 8);
    EXPECT_GT(red_of(l), 240);
    EXPECT_LT(blue_of(l), 15);
    EXPECT_GT(blue_of(r), 240);
    EXPECT_LT(red_of(r), 15);

    // A file made by the library from R,G,B rows: top row red, bottom row green.
    std::string pixels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) pixels += rgb_row({y < 8 ? RED : GREEN});
    ASSERT_TRUE(fx::jpeg(fx::path("lib.jpg"), 16, 16, 3, pixels));
    Dib lib = load(fx::path("lib.jpg"));
    ASSERT_TRUE(lib);
    EXPECT_GT(red_of(px(lib.get(), 8, 2)), 240);
    EXPECT_GT(green_of(px(lib.get(), 8, 13)), 240);
    EXPECT_LT(red_of(px(lib.get(), 8, 13)), 15);
}

TEST(JpegFiles, GreyAndBrokenFilesGiveNull) {
    ASSERT_TRUE(fx::jpeg(fx::path("grey.jpg"), 8, 8, 1, std::string(64, '\x80')));
    EXPECT_EQ(load(fx::path("grey.jpg")), nullptr);
    // Varied pixels, so that most of the file is scan data and the cut falls inside it.
    Dib d(dib_create(64, 64, true, GREEN));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            dib_set_pixel(d.get(), x, y, rgb(std::uint8_t(x * 37), std::uint8_t(y * 53), 9), 1, false);
    std::string bytes;
    ASSERT_TRUE(img_encode_jpeg(d.get(), bytes));
    fx::save(fx::path("cut.jpg"), bytes.substr(0, bytes.size() * 2 / 3));
    fx::save(fx::path("no_end.jpg"), bytes.substr(0, bytes.size() - 2));  // all but the end marker
    fx::save(fx::path("junk.jpg"), "not a jpeg at all");
    const std::int64_t live = g_dib_live_blocks;
    EXPECT_EQ(load(fx::path("junk.jpg")), nullptr);
    // The library would pad a file cut short with grey and call it a picture.
    EXPECT_EQ(load(fx::path("cut.jpg")), nullptr);
    EXPECT_EQ(load(fx::path("no_end.jpg")), nullptr);
    EXPECT_EQ(g_dib_live_blocks, live);
    fx::save(fx::path("whole.jpg"), bytes);
    EXPECT_TRUE(load(fx::path("whole.jpg")));
}

TEST(JpegFiles, AHugeStatedSizeIsRefusedBeforeDecoding) {
    // A progressive file of a few hundred bytes whose frame header claims 32767 x 16000: the library
    // would first build a 3 GB buffer of the whole picture. Read in a child process, whose peak memory
    // shows whether that happened.
    std::string pixels;
    for (int i = 0; i < 16 * 16; ++i) pixels += rgb_row({rgb(std::uint8_t(i), 40, 200)});
    const std::string p = fx::path("prog.jpg");
    ASSERT_TRUE(fx::jpeg(p, 16, 16, 3, pixels, true));
    ASSERT_TRUE(load(p));
    std::string bytes = fx::load(p);
    const std::size_t sof = bytes.find("\xff\xc2");
    ASSERT_NE(sof, std::string::npos);
    bytes[sof + 5] = char(16000 >> 8), bytes[sof + 6] = char(16000 & 0xFF);  // height
    bytes[sof + 7] = char(0x7F), bytes[sof + 8] = char(0xFF);                // width 32767
    const std::string huge = fx::path("huge_prog.jpg");
    fx::save(huge, bytes);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(img_load_file(huge.c_str()) == nullptr ? 0 : 1);
    int status = 0;
    rusage usage{};
    ASSERT_EQ(wait4(child, &status, 0, &usage), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);       // null
    EXPECT_LT(usage.ru_maxrss, 512 * 1024);  // KiB: far below the 3 GB buffer
}

TEST(JpegFiles, AFloodOfScansIsRefused) {
    // A progressive file whose last scan is repeated 600 times: each copy would be another pass over
    // the whole picture.
    std::string pixels;
    for (int i = 0; i < 16 * 16; ++i) pixels += rgb_row({rgb(std::uint8_t(i), 90, 30)});
    const std::string p = fx::path("scans.jpg");
    ASSERT_TRUE(fx::jpeg(p, 16, 16, 3, pixels, true));
    const std::string bytes = fx::load(p);
    const std::size_t last = bytes.rfind("\xff\xda");
    ASSERT_NE(last, std::string::npos);
    const std::string scan = bytes.substr(last, bytes.size() - 2 - last);
    std::string flood = bytes.substr(0, bytes.size() - 2);
    for (int i = 0; i < 600; ++i) flood += scan;
    flood += "\xff\xd9";
    fx::save(fx::path("flood.jpg"), flood);
    EXPECT_TRUE(load(p));
    EXPECT_EQ(load(fx::path("flood.jpg")), nullptr);
}

TEST(PngReader, ReadsThePixelDepthsItKnows) {
    const std::vector<png_color> pal = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ASSERT_TRUE(fx::png(fx::path("pal.png"), 2, 2, PNG_COLOR_TYPE_PALETTE, 8,
                        {std::string("\x00\x01", 2), std::string("\x02\x00", 2)}, pal));
    ASSERT_TRUE(fx::png(fx::path("grey.png"), 2, 1, PNG_COLOR_TYPE_GRAY, 8, {"\x10\xf0"}));
    ASSERT_TRUE(fx::png(fx::path("rgb.png"), 2, 2, PNG_COLOR_TYPE_RGB, 8,
                        {rgb_row({RED, GREEN}), rgb_row({BLUE, WHITE})}));
    ASSERT_TRUE(fx::png(fx::path("rgba.png"), 2, 1, PNG_COLOR_TYPE_RGBA, 8,
                        {std::string("\xff\0\0\x11\0\0\xff\xee", 8)}));

    Dib p = load(fx::path("pal.png"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->biBitCount, 24);  // through the conversion
    EXPECT_EQ(px(p.get(), 0, 0), RED);
    EXPECT_EQ(px(p.get(), 1, 0), GREEN);
    EXPECT_EQ(px(p.get(), 0, 1), BLUE);
    Dib g = load(fx::path("grey.png"));
    ASSERT_TRUE(g);
    EXPECT_EQ(px(g.get(), 1, 0), rgb(0xf0, 0xf0, 0xf0));
    Dib c = load(fx::path("rgb.png"));
    ASSERT_TRUE(c);
    EXPECT_EQ(px(c.get(), 0, 0), RED);
    EXPECT_EQ(px(c.get(), 1, 1), WHITE);

    packed_dib* alpha = nullptr;
    Dib a(img_load_file_alpha(fx::path("rgba.png").c_str(), &alpha));
    Dib alpha_owner(alpha);
    ASSERT_TRUE(a);
    ASSERT_TRUE(alpha);
    EXPECT_EQ(a->biBitCount, 24);
    EXPECT_EQ(px(a.get(), 0, 0), RED);
    EXPECT_EQ(px(a.get(), 1, 0), BLUE);
    EXPECT_EQ(*dib_pixel_ptr(alpha, 0, 0), 0x11);
    EXPECT_EQ(*dib_pixel_ptr(alpha, 1, 0), 0xee);
    EXPECT_TRUE(load(fx::path("rgba.png")));  // without the out pointer the mask is dropped
}

TEST(PngReader, InterlacedFilesComeOutWhole) {
    std::vector<std::string> rows;
    for (int y = 0; y < 9; ++y) {
        std::string r;
        for (int x = 0; x < 11; ++x) r += rgb_row({rgb(std::uint8_t(x * 20), std::uint8_t(y * 25), 7)});
        rows.push_back(r);
    }
    ASSERT_TRUE(fx::png(fx::path("plain.png"), 11, 9, PNG_COLOR_TYPE_RGB, 8, rows));
    ASSERT_TRUE(fx::png(fx::path("adam7.png"), 11, 9, PNG_COLOR_TYPE_RGB, 8, rows, {}, true));
    Dib a = load(fx::path("plain.png")), b = load(fx::path("adam7.png"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(std::memcmp(a.get(), b.get(), dib_total_size(a.get())), 0);
    EXPECT_EQ(px(b.get(), 10, 8), rgb(200, 200, 7));
}

// Each picture is exactly the DIB one would build by hand: a white-filled DIB (its row padding white too)
// with every pixel set, and for RGBA an 8-bit mask of the alpha samples.
TEST(PngReader, ColourPicturesAreTheFilledDibWithTheirPixels) {
    for (int w : {1, 2, 3, 5, 16, 17, 33}) {
        for (int h : {1, 4}) {
            for (bool with_alpha : {false, true}) {
                for (bool interlaced : {false, true}) {
                    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) +
                                 (with_alpha ? " RGBA" : " RGB") + (interlaced ? " interlaced" : ""));
                    Dib want(dib_create(w, h, true, WHITE));
                    Dib want_alpha(dib_create(w, h, false, 0));
                    std::vector<std::string> rows;
                    for (int y = 0; y < h; ++y) {
                        std::string r;
                        for (int x = 0; x < w; ++x) {
                            const auto red = std::uint8_t(x * 37 + y), green = std::uint8_t(y * 53 + 1),
                                       blue = std::uint8_t(250 - x * 7), a = std::uint8_t(x * 19 + y * 3);
                            r += char(red), r += char(green), r += char(blue);
                            if (with_alpha) r += char(a);
                            std::uint8_t* d = dib_pixel_ptr(want.get(), x, y);
                            d[0] = blue, d[1] = green, d[2] = red;
                            *dib_pixel_ptr(want_alpha.get(), x, y) = a;
                        }
                        rows.push_back(r);
                    }
                    const std::string p = fx::path("whole.png");
                    ASSERT_TRUE(fx::png(p, w, h, with_alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, 8,
                                        rows, {}, interlaced));
                    packed_dib* alpha = nullptr;
                    Dib got(img_read_png(p.c_str(), &alpha));
                    Dib alpha_owner(alpha);
                    ASSERT_TRUE(got);
                    ASSERT_EQ(dib_total_size(got.get()), dib_total_size(want.get()));
                    EXPECT_EQ(std::memcmp(got.get(), want.get(), dib_total_size(want.get())), 0);
                    ASSERT_EQ(alpha != nullptr, with_alpha);
                    if (alpha) {
                        EXPECT_EQ(std::memcmp(alpha, want_alpha.get(), dib_total_size(want_alpha.get())), 0);
                    }
                }
            }
        }
    }
}

TEST(RgbRows, EveryPathSwapsRedAndBlueAndNothingPastTheRow) {
    for (swap_path path : {swap_path::scalar, swap_path::ssse3}) {
        if (!swap_path_available(path)) continue;
        for (int pixels = 0; pixels <= 70; ++pixels) {
            for (int offset : {0, 1}) {
                SCOPED_TRACE(std::to_string(int(path)) + ": " + std::to_string(pixels) + " pixels at " +
                             std::to_string(offset));
                std::vector<std::uint8_t> row(std::size_t(3 * pixels + offset + 8));
                for (std::size_t i = 0; i < row.size(); ++i) row[i] = std::uint8_t(i * 7 + 3);
                std::vector<std::uint8_t> want = row;
                for (int x = 0; x < pixels; ++x)
                    std::swap(want[std::size_t(offset + 3 * x)], want[std::size_t(offset + 3 * x + 2)]);
                swap_red_blue(row.data() + offset, pixels, path);
                EXPECT_EQ(row, want);
            }
        }
    }
}

TEST(PngReader, RefusesOtherDepthsAndBrokenFiles) {
    ASSERT_TRUE(fx::png(fx::path("16.png"), 1, 1, PNG_COLOR_TYPE_RGB, 16, {std::string(6, '\x40')}));
    ASSERT_TRUE(fx::png(fx::path("ga.png"), 1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {std::string(2, '\x40')}));
    ASSERT_TRUE(fx::png(fx::path("2bit.png"), 4, 1, PNG_COLOR_TYPE_GRAY, 2, {std::string(1, '\x1b')}));
    const std::string good = [] {
        fx::png(fx::path("good.png"), 4, 4, PNG_COLOR_TYPE_RGB, 8,
                std::vector<std::string>(4, std::string(12, 'a')));
        return fx::load(fx::path("good.png"));
    }();
    fx::save(fx::path("cut.png"), good.substr(0, good.size() - 20));
    const std::int64_t live = g_dib_live_blocks;
    for (const char* name : {"16.png", "ga.png", "2bit.png", "cut.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(load(fx::path(name)), nullptr);
        EXPECT_EQ(g_dib_live_blocks, live);
    }
}
