#include "raster/formats/gif_writer.h"
#include "raster/formats/image_files.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace raster;

namespace {

struct DibFree {
    void operator()(void* p) const { dib_mem_free(p); }
};
using Dib = std::unique_ptr<packed_dib, DibFree>;

struct Decoded {
    int width = 0, height = 0;
    std::vector<std::uint8_t> indices;  // top row first
    std::vector<GifColorType> colours;
};

// An independent decode of our bytes through giflib.
bool giflib_decode(const std::string& bytes, Decoded& out) {
    struct Source {
        const std::string* bytes;
        std::size_t at;
    } src{&bytes, 0};
    auto reader = [](GifFileType* g, GifByteType* buf, int n) -> int {
        auto* s = static_cast<Source*>(g->UserData);
        const std::size_t k = std::min<std::size_t>(std::size_t(n), s->bytes->size() - s->at);
        std::memcpy(buf, s->bytes->data() + s->at, k);
        s->at += k;
        return int(k);
    };
    int error = 0;
    GifFileType* gif = DGifOpen(&src, reader, &error);
    if (!gif) return false;
    const bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1 && gif->SColorMap;
    if (ok) {
        const SavedImage& img = gif->SavedImages[0];
        out.width = img.ImageDesc.Width;
        out.height = img.ImageDesc.Height;
        out.indices.assign(img.RasterBits, img.RasterBits + std::size_t(out.width) * out.height);
        out.colours.assign(gif->SColorMap->Colors, gif->SColorMap->Colors + gif->SColorMap->ColorCount);
    }
    DGifCloseFile(gif, &error);
    return ok;
}

// The LZW codes of our file, read at a constant 9 bits.
std::vector<int> nine_bit_codes(const std::string& bytes) {
    std::size_t at = 13 + 768 + 19 + 10;    // header, table, loop block, image descriptor
    EXPECT_EQ(std::uint8_t(bytes[at]), 8);  // minimum code size
    ++at;
    std::string data;
    while (at < bytes.size() && bytes[at] != 0) {
        const std::size_t n = std::uint8_t(bytes[at]);
        data.append(bytes, at + 1, n);
        at += n + 1;
    }
    std::vector<int> codes;
    for (std::size_t bit = 0; bit + 9 <= data.size() * 8; bit += 9) {
        int code = 0;
        for (int i = 0; i < 9; ++i)
            if (std::uint8_t(data[(bit + i) / 8]) & (1 << ((bit + i) % 8))) code |= 1 << i;
        codes.push_back(code);
        if (code == 257) break;
    }
    return codes;
}

}  // namespace

TEST(GifWriter, WhiteAndBlackHaveTheirOwnIndices) {
    for (const auto& [colour, index] : {std::pair{rgb(255, 255, 255), 254}, std::pair{rgb(0, 0, 0), 253}}) {
        Dib d(dib_create(37, 5, true, colour));
        std::string bytes;
        ASSERT_TRUE(img_encode_gif(d.get(), bytes));
        Decoded g;
        ASSERT_TRUE(giflib_decode(bytes, g));
        EXPECT_EQ(g.width, 37);
        for (std::uint8_t i : g.indices) EXPECT_EQ(i, index);
    }
}

TEST(GifWriter, DithersWithTheBayerMatrix) {
    struct Case {
        int grey;
        int high_count;  // of every 64 pixels, how many get level 160 rather than 128
    };
    for (const Case& c : {Case{144, 33}, Case{128, 1}}) {
        SCOPED_TRACE(c.grey);
        Dib d(
            dib_create(16, 16, true, rgb(std::uint8_t(c.grey), std::uint8_t(c.grey), std::uint8_t(c.grey))));
        std::string bytes;
        ASSERT_TRUE(img_encode_gif(d.get(), bytes));
        Decoded g;
        ASSERT_TRUE(giflib_decode(bytes, g));
        const int low = 36 * 2 + 6 * 2 + 2, high = 36 * 3 + 6 * 3 + 3;
        int highs = 0;
        for (std::uint8_t i : g.indices) {
            EXPECT_TRUE(i == low || i == high) << int(i);
            highs += i == high;
        }
        EXPECT_EQ(highs, c.high_count * 4);
        EXPECT_EQ(g.colours[high].Red, 160);
        EXPECT_EQ(g.colours[low].Green, 128);
    }
}

TEST(GifWriter, KeepsNineBitCodesWithAClearPerRow) {
    // A busy picture wide enough that a row needs more than 253 strings.
    const int w = 700, h = 6;
    Dib d(dib_create(w, h, true, 0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dib_set_pixel(d.get(), x, y,
                          rgb(std::uint8_t(x * 7 + y), std::uint8_t(x * 13), std::uint8_t(x * x)), 1, false);
    std::string bytes;
    ASSERT_TRUE(img_encode_gif(d.get(), bytes));
    EXPECT_EQ(bytes.substr(0, 6), "GIF89a");
    EXPECT_EQ(bytes.back(), '\x3B');
    const std::vector<int> codes = nine_bit_codes(bytes);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), 256);
    EXPECT_EQ(codes.back(), 257);
    int clears = 0;
    for (int code : codes) {
        EXPECT_LE(code, 510);
        clears += code == 256;
    }
    EXPECT_GT(clears, h);  // one per row and more within the long rows

    Decoded g;
    ASSERT_TRUE(giflib_decode(bytes, g));
    ASSERT_EQ(g.indices.size(), std::size_t(w * h));
    // Every pixel decodes to the colour our quantiser picked: compare with a plain image of white pixels
    // at known places.
    Dib marks(dib_create(9, 3, true, rgb(255, 255, 255)));
    dib_set_pixel(marks.get(), 4, 1, rgb(0, 0, 0), 1, false);
    ASSERT_TRUE(img_encode_gif(marks.get(), bytes));
    ASSERT_TRUE(giflib_decode(bytes, g));
    for (int i = 0; i < 27; ++i) EXPECT_EQ(g.indices[i], i == 13 ? 253 : 254);
}

TEST(GifWriter, RefusesWhatItCannotDescribe) {
    Dib grey(dib_create(4, 4, false, 0));
    std::string bytes;
    EXPECT_FALSE(img_encode_gif(grey.get(), bytes));
    EXPECT_FALSE(img_encode_gif(nullptr, bytes));
    EXPECT_EQ(img_write_gif(grey.get(), "unused.gif"), 0);
}

// ---- The GIF reader, on files made by giflib ---------------------------------------------------------

namespace {

struct Frame {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlace = false;
    std::vector<std::uint8_t> indices;  // top row first
    int transparent = -1;               // index, or -1
    int disposal = 0;
    std::vector<GifColorType> local;  // empty: none
};

std::string giflib_encode(int w, int h, const std::vector<GifColorType>& global, int background,
                          const std::vector<Frame>& frames) {
    std::string out;
    auto writer = [](GifFileType* g, const GifByteType* buf, int n) -> int {
        static_cast<std::string*>(g->UserData)->append(reinterpret_cast<const char*>(buf), std::size_t(n));
        return n;
    };
    int error = 0;
    GifFileType* gif = EGifOpen(&out, writer, &error);
    ColorMapObject* gmap = global.empty() ? nullptr : GifMakeMapObject(int(global.size()), global.data());
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, w, h, 8, background, gmap);
    for (const Frame& f : frames) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = f.disposal;
        gcb.TransparentColor = f.transparent;
        GifByteType ext[4];
        const std::size_t n = EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), ext);
        ColorMapObject* lmap =
            f.local.empty() ? nullptr : GifMakeMapObject(int(f.local.size()), f.local.data());
        EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, lmap);
        std::vector<int> order;
        if (f.interlace) {
            for (int start : {0, 4, 2, 1})
                for (int y = start; y < f.height; y += (start <= 4 && start != 2) ? (start == 1 ? 2 : 8) : 4)
                    order.push_back(y);
        } else {
            for (int y = 0; y < f.height; ++y) order.push_back(y);
        }
        for (int y : order)
            EGifPutLine(gif, const_cast<GifPixelType*>(&f.indices[std::size_t(y) * f.width]), f.width);
        if (lmap) GifFreeMapObject(lmap);
    }
    EGifCloseFile(gif, &error);
    if (gmap) GifFreeMapObject(gmap);
    return out;
}

const std::vector<GifColorType> PALETTE = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};

Dib read_gif_bytes(const std::string& bytes, packed_dib** alpha = nullptr) {
    const std::string path = "reader_case.gif";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return Dib(alpha ? img_load_file_alpha(path.c_str(), alpha) : img_load_file(path.c_str()));
}

}  // namespace

TEST(GifReader, DrawsTheFirstFrameOnTheCanvas) {
    Frame f;
    f.left = 1, f.top = 1, f.width = 2, f.height = 2;
    f.indices = {0, 1, 2, 1};
    Frame second = f;
    second.indices = {3, 3, 3, 3};
    // No transparency, disposal 0: the canvas is the background colour (index 2, blue) around the frame.
    Dib d = read_gif_bytes(giflib_encode(4, 3, PALETTE, 2, {f, second}));
    ASSERT_TRUE(d);
    EXPECT_EQ(dib_width(d.get()), 4);
    EXPECT_EQ(dib_get_pixel(d.get(), 0, 0), rgb(0, 0, 255));
    EXPECT_EQ(dib_get_pixel(d.get(), 1, 1), rgb(255, 0, 0));
    EXPECT_EQ(dib_get_pixel(d.get(), 2, 1), rgb(0, 255, 0));
    EXPECT_EQ(dib_get_pixel(d.get(), 1, 2), rgb(0, 0, 255));
    EXPECT_EQ(dib_get_pixel(d.get(), 3, 2), rgb(0, 0, 255));
}

TEST(GifReader, TransparencyIsByColourAndGivesAnAlphaMap) {
    // Indices 1 and 3 share one colour; 1 is the transparent index, so both are transparent.
    std::vector<GifColorType> pal = {{255, 0, 0}, {7, 7, 7}, {0, 0, 255}, {7, 7, 7}};
    Frame f;
    f.width = 3, f.height = 1;
    f.left = 1;
    f.indices = {0, 1, 3};
    f.transparent = 1;
    f.disposal = 2;
    packed_dib* alpha = nullptr;
    Dib d = read_gif_bytes(giflib_encode(5, 1, pal, 2, {f}), &alpha);
    Dib alpha_owner(alpha);
    ASSERT_TRUE(d);
    ASSERT_TRUE(alpha);
    EXPECT_EQ(dib_get_pixel(d.get(), 0, 0), rgb(255, 255, 255));  // white canvas, not the background
    EXPECT_EQ(dib_get_pixel(d.get(), 1, 0), rgb(255, 0, 0));
    EXPECT_EQ(dib_get_pixel(d.get(), 2, 0), rgb(255, 255, 255));
    const std::uint8_t want[5] = {0, 255, 0, 0, 0};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(*dib_pixel_ptr(alpha, x, 0), want[x]) << x;

    // Disposal 1 fills the canvas with the background first and gives no alpha map.
    f.disposal = 1;
    Dib bg = read_gif_bytes(giflib_encode(5, 1, pal, 2, {f}), &alpha);
    ASSERT_TRUE(bg);
    EXPECT_EQ(alpha, nullptr);
    EXPECT_EQ(dib_get_pixel(bg.get(), 2, 0), rgb(0, 0, 255));
    EXPECT_EQ(dib_get_pixel(bg.get(), 0, 0), rgb(0, 0, 255));

    // Disposal above 3 draws nothing.
    f.disposal = 5;
    Dib blank = read_gif_bytes(giflib_encode(5, 1, pal, 2, {f}));
    ASSERT_TRUE(blank);
    EXPECT_EQ(dib_get_pixel(blank.get(), 1, 0), rgb(255, 255, 255));
}

TEST(GifReader, PutsInterlacedRowsInPlaceAndUsesTheLocalTable) {
    Frame f;
    f.width = 2, f.height = 11;
    f.interlace = true;
    for (int y = 0; y < 11; ++y)
        f.indices.insert(f.indices.end(), {std::uint8_t(y % 4), std::uint8_t(y % 4)});
    f.local = {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}};
    Dib d = read_gif_bytes(giflib_encode(2, 11, PALETTE, 0, {f}));
    ASSERT_TRUE(d);
    for (int y = 0; y < 11; ++y)
        EXPECT_EQ(dib_get_pixel(d.get(), 1, y), rgb(std::uint8_t(10 * (y % 4 + 1)), 0, 0)) << y;
}

TEST(GifReader, StopsDecodingAfterTheLastPixelOnTheCanvas) {
    // A 2 x 4 frame on a 2 x 2 screen: codes clear, 0, 1, 2, 3 fill the visible rows; the next code
    // (15) names no string yet. Only what can reach the canvas is decoded, so the picture stands.
    std::string gif("GIF89a\x02\0\x02\0\x81\0\0", 13);
    for (const GifColorType& c : PALETTE) gif += std::string{char(c.Red), char(c.Green), char(c.Blue)};
    gif += std::string(",\0\0\0\0\x02\0\x04\0\0\x02\x03\x44\x34\x5f\0;", 18);
    Dib d = read_gif_bytes(gif);
    ASSERT_TRUE(d);
    EXPECT_EQ(dib_get_pixel(d.get(), 0, 0), rgb(255, 0, 0));
    EXPECT_EQ(dib_get_pixel(d.get(), 1, 0), rgb(0, 255, 0));
    EXPECT_EQ(dib_get_pixel(d.get(), 0, 1), rgb(0, 0, 255));
    EXPECT_EQ(dib_get_pixel(d.get(), 1, 1), rgb(9, 9, 9));
    // The same bad code within the screen still refuses the file.
    gif[8] = 4;  // screen height 4
    EXPECT_EQ(read_gif_bytes(gif), nullptr);
}

TEST(GifReader, AFrameLargerThanTheScreenIsCutToIt) {
    // Strings of the LZW data run across the screen's edge and beyond it; what lands on the screen must
    // be exact whether the rest was expanded or only counted.
    Frame f;
    f.width = 40, f.height = 24, f.left = 3, f.top = 2;
    for (int i = 0; i < f.width * f.height; ++i) f.indices.push_back(std::uint8_t((i / 3 + i / 40) % 4));
    const std::vector<GifColorType> pal = {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}};
    for (bool interlace : {false, true}) {
        SCOPED_TRACE(interlace);
        f.interlace = interlace;
        Dib d = read_gif_bytes(giflib_encode(12, 9, pal, 0, {f}));
        ASSERT_TRUE(d);
        for (int y = 2; y < 9; ++y)
            for (int x = 3; x < 12; ++x) {
                const int i = (y - 2) * f.width + (x - 3);
                ASSERT_EQ(dib_get_pixel(d.get(), x, y), rgb(std::uint8_t(10 * (f.indices[i] + 1)), 0, 0))
                    << x << "," << y;
            }
    }
}

TEST(GifReader, ReadsWhatOurWriterWrites) {
    Dib page(dib_create(300, 40, true, rgb(255, 255, 255)));
    RECT band{0, 10, 300, 20};
    dib_fill(page.get(), rgb(0, 0, 0), &band);
    std::string bytes;
    ASSERT_TRUE(img_encode_gif(page.get(), bytes));
    Dib d = read_gif_bytes(bytes);
    ASSERT_TRUE(d);
    EXPECT_EQ(std::memcmp(d.get(), page.get(), dib_total_size(page.get())), 0);
}

TEST(GifReader, RefusesBrokenFiles) {
    Frame f;
    f.width = 2, f.height = 2;
    f.indices = {0, 1, 2, 3};
    const std::string good = giflib_encode(2, 2, PALETTE, 0, {f});
    const struct {
        const char* why;
        std::string bytes;
    } cases[] = {
        {"bad signature", "GIF88a" + good.substr(6)},
        {"signature without its a", "GIF89b" + good.substr(6)},
        {"other first letters", "JIF89a" + good.substr(6)},
        {"no frame", good.substr(0, 13 + 3 * 4 * 2) + ";"},
        {"cut in the header", good.substr(0, 9)},
        {"zero screen", std::string("GIF89a\0\0\0\0\0\0\0;", 14)},
        {"code size 12", std::string("GIF89a\x01\0\x01\0\0\0\0,\0\0\0\0\x01\0\x01\0\0\x0c\x01\x00\0;", 26)},
        {"code beyond the table",
         std::string("GIF89a\x01\0\x01\0\0\0\0,\0\0\0\0\x01\0\x01\0\0\x02\x01\x3c\0;", 26)},
    };
    // A file cut inside its frame's data, as a download that stopped short leaves it.
    Frame big;
    big.width = 16, big.height = 16;
    for (int i = 0; i < 256; ++i) big.indices.push_back(std::uint8_t((i * 7 + i / 16) % 4));
    const std::string whole = giflib_encode(16, 16, PALETTE, 0, {big});
    ASSERT_TRUE(read_gif_bytes(whole));
    const std::string cut = whole.substr(0, whole.size() - 12);
    const std::int64_t live = g_dib_live_blocks;
    EXPECT_EQ(read_gif_bytes(cut), nullptr);
    EXPECT_EQ(g_dib_live_blocks, live);
    // The two signatures, whichever the file was written with.
    for (const char* signature : {"GIF87a", "GIF89a"})
        EXPECT_TRUE(read_gif_bytes(signature + good.substr(6))) << signature;
    // A frame claiming 65535 x 65535 pixels on a 1 x 1 screen (its data ended by its terminator) costs
    // only the screen.
    Dib tiny =
        read_gif_bytes(std::string("GIF89a\x01\0\x01\0\0\0\0,\0\0\0\0\xff\xff\xff\xff\0\x02\x01\x44\0;", 28));
    EXPECT_TRUE(tiny);
    tiny.reset();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(read_gif_bytes(c.bytes), nullptr);
        EXPECT_EQ(g_dib_live_blocks, live);
    }
}

TEST(GifWriter, WritesFramesOneByOne) {
    Dib white(dib_create(6, 4, true, rgb(255, 255, 255))), black(dib_create(6, 4, true, rgb(0, 0, 0)));
    const std::string path = "frames.gif";
    {
        _gifsave gif;
        ASSERT_TRUE(gif.open(4, path.c_str(), 6));
        EXPECT_TRUE(gif.write_frame(white.get()));
        EXPECT_TRUE(gif.write_frame(black.get()));
        Dib wrong(dib_create(5, 4, true, 0));
        EXPECT_FALSE(gif.write_frame(wrong.get()));
        EXPECT_TRUE(gif.close());
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    int error = 0;
    GifFileType* g = DGifOpenFileHandle(fileno(f), &error);
    ASSERT_TRUE(g);
    ASSERT_EQ(DGifSlurp(g), GIF_OK);
    EXPECT_EQ(g->ImageCount, 2);
    EXPECT_EQ(g->SavedImages[1].RasterBits[0], 253);
    DGifCloseFile(g, &error);  // closes the file too
    Dib first(img_load_file(path.c_str()));
    ASSERT_TRUE(first);
    EXPECT_EQ(dib_get_pixel(first.get(), 3, 3), rgb(255, 255, 255));  // the first frame only

    _gifsave unclosed;
    ASSERT_TRUE(unclosed.open(4, "never.gif", 6));
    EXPECT_TRUE(unclosed.write_frame(white.get()));
    _gifsave too_wide;
    EXPECT_FALSE(too_wide.open(1, "x.gif", 70000));
}
