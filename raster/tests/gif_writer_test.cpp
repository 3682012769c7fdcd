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
