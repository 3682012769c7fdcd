#include "raster/dib/packed_dib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "raster/tests/dib/dib_test_util.h"

namespace raster {
namespace {

using test::DibPtr;
using test::make;
using test::Tally;

TEST(DibMemory, TalliesFollowBlocks) {
    const std::int64_t blocks = g_dib_live_blocks.load(), bytes = g_dib_live_bytes.load();
    void* a = dib_mem_alloc(100);
    void* b = dib_mem_alloc(0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(g_dib_live_blocks.load(), blocks + 2);
    EXPECT_GE(g_dib_live_bytes.load(), bytes + 100);
    const auto* p = static_cast<const std::uint8_t*>(a);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(p[i], 0) << i;
    dib_mem_free(a);
    dib_mem_free(b);
    dib_mem_free(nullptr);
    EXPECT_EQ(g_dib_live_blocks.load(), blocks);
    EXPECT_EQ(g_dib_live_bytes.load(), bytes);
}

TEST(PackedDib, LayoutTable) {
    struct Case {
        int w, h;
        bool is24;
        int stride, palette;
        std::size_t total;
    };
    const Case cases[] = {
        {1, 1, true, 4, 0, 44},       {5, 2, true, 16, 0, 72},
        {4, 3, true, 12, 0, 76},      {5, 3, false, 8, 1024, 1064 + 8 * 3},
        {4, 1, false, 4, 1024, 1068}, {1920, 1080, true, 5760, 0, 40 + 5760 * 1080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.is24 ? " 24" : " 8"));
        DibPtr d = make(c.w, c.h, c.is24);
        ASSERT_TRUE(d);
        EXPECT_EQ(dib_width(d.get()), c.w);
        EXPECT_EQ(dib_height(d.get()), c.h);
        EXPECT_EQ(dib_bytes_per_pixel(d.get()), c.is24 ? 3 : 1);
        EXPECT_EQ(dib_stride(d.get()), c.stride);
        EXPECT_EQ(dib_palette_bytes(d.get()), c.palette);
        EXPECT_EQ(dib_total_size(d.get()), c.total);
        EXPECT_EQ(dib_bits(d.get()), reinterpret_cast<std::uint8_t*>(d.get()) + 40 + c.palette);
        EXPECT_EQ(d->biPlanes, 1);
        EXPECT_EQ(d->biCompression, 0u);
        EXPECT_EQ(d->biClrUsed, c.is24 ? 0u : 256u);
    }
}

TEST(PackedDib, LayoutOfReadDepths) {
    // 1- and 4-bit DIBs only arrive from files; their layout follows the same rules.
    struct Case {
        std::uint16_t bits;
        std::uint32_t clr_used;
        int w, stride, palette;
    };
    const Case cases[] = {
        {1, 0, 9, 4, 8}, {1, 0, 33, 8, 8}, {4, 0, 9, 8, 64}, {4, 3, 9, 8, 12}, {8, 16, 5, 8, 64}};
    for (const Case& c : cases) {
        packed_dib h{};
        h.biSize = 40;
        h.biWidth = c.w;
        h.biHeight = 2;
        h.biBitCount = c.bits;
        h.biClrUsed = c.clr_used;
        EXPECT_EQ(dib_stride(&h), c.stride) << c.bits;
        EXPECT_EQ(dib_palette_bytes(&h), c.palette) << c.bits;
        EXPECT_EQ(dib_total_size(&h), std::size_t(40 + c.palette + 2 * c.stride)) << c.bits;
    }
}

TEST(PackedDib, ForeignPointersReadAsEmpty) {
    std::uint32_t not_a_dib[16] = {12};
    auto* p = reinterpret_cast<packed_dib*>(not_a_dib);
    for (packed_dib* d : {static_cast<packed_dib*>(nullptr), p}) {
        EXPECT_EQ(dib_width(d), 0);
        EXPECT_EQ(dib_height(d), 0);
        EXPECT_EQ(dib_bytes_per_pixel(d), 0);
        EXPECT_EQ(dib_stride(d), 0);
        EXPECT_EQ(dib_total_size(d), 0u);
        EXPECT_EQ(dib_bits(d), nullptr);
        EXPECT_EQ(dib_pixel_ptr(d, 0, 0), nullptr);
        EXPECT_EQ(dib_get_pixel(d, 0, 0), 0u);
        EXPECT_EQ(dib_clone(d), nullptr);
    }
}

TEST(PackedDib, StrideRound) {
    EXPECT_EQ(dib_stride_round(0), 0);
    EXPECT_EQ(dib_stride_round(1), 4);
    EXPECT_EQ(dib_stride_round(4), 4);
    EXPECT_EQ(dib_stride_round(15), 16);
}

TEST(PackedDib, CreateRejectsBadSizes) {
    Tally t;
    const int sizes[][2] = {{0, 5}, {-3, 5}, {5, 0}, {5, -1}, {40000, 1}, {1, 40000}, {30000, 30000}};
    for (const auto& s : sizes) {
        EXPECT_EQ(dib_create(s[0], s[1], true, 0), nullptr) << s[0] << "x" << s[1];
        EXPECT_EQ(dib_create(s[0], s[1], false, 0), nullptr) << s[0] << "x" << s[1];
        EXPECT_EQ(dib_create_palette(s[0], s[1], 2, nullptr), nullptr);
    }
    EXPECT_EQ(t.live(), 0);
}

TEST(PackedDib, CreateFills) {
    // Grey: one byte fill, padding included.
    DibPtr grey = make(5, 3, true, rgb(128, 128, 128));
    const std::uint8_t* rows = dib_bits(grey.get());
    for (int i = 0; i < 16 * 3; ++i) EXPECT_EQ(rows[i], 128) << i;
    // Pure red: pixel by pixel, padding stays 0.
    DibPtr red = make(5, 3, true, rgb(255, 0, 0));
    for (int y = 0; y < 3; ++y) {
        const std::uint8_t* row = dib_bits(red.get()) + 16 * y;
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(row[3 * x], 0);
            EXPECT_EQ(row[3 * x + 1], 0);
            EXPECT_EQ(row[3 * x + 2], 255);
        }
        EXPECT_EQ(row[15], 0);
    }
    // 8-bit: grey palette and the low byte, padding included.
    DibPtr mask = make(5, 2, false, 0x1234AB);
    const std::uint8_t* pal = dib_palette(mask.get());
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(pal[4 * i], i);
        ASSERT_EQ(pal[4 * i + 1], i);
        ASSERT_EQ(pal[4 * i + 2], i);
        ASSERT_EQ(pal[4 * i + 3], 0);
    }
    for (int i = 0; i < 16; ++i) EXPECT_EQ(dib_bits(mask.get())[i], 0xAB);
}

TEST(PackedDib, PixelAddressing) {
    DibPtr d = make(3, 2, true);
    EXPECT_EQ(dib_pixel_ptr(d.get(), 0, 0), dib_bits(d.get()) + 12);  // y = 0 is the last stored row
    EXPECT_EQ(dib_pixel_ptr(d.get(), 2, 1), dib_bits(d.get()) + 6);
    EXPECT_EQ(dib_pixel_ptr(d.get(), 3, 0), nullptr);
    EXPECT_EQ(dib_pixel_ptr(d.get(), 0, 2), nullptr);
    EXPECT_EQ(dib_pixel_ptr(d.get(), -1, 0), nullptr);
    EXPECT_EQ(dib_pixel_ptr(d.get(), 0, -1), nullptr);

    std::vector<std::uint8_t> rows(24);
    EXPECT_EQ(dib_pixel_ptr_in(d.get(), rows.data(), 1, 0), rows.data() + 15);
    EXPECT_EQ(dib_pixel_ptr_in(d.get(), nullptr, 1, 0), nullptr);
    EXPECT_EQ(dib_pixel_ptr_in(d.get(), rows.data(), 3, 0), nullptr);
}

TEST(PackedDib, ColorrefRoundTrip) {
    DibPtr d = make(2, 2, true);
    const COLORREF c = rgb(1, 2, 3);
    ASSERT_EQ(c, 0x030201u);
    ASSERT_EQ(dib_set_pixel(d.get(), 1, 1, c, 1.0f, false), 1);
    const std::uint8_t* p = dib_pixel_ptr(d.get(), 1, 1);
    EXPECT_EQ(p[0], 3);  // blue first
    EXPECT_EQ(p[1], 2);
    EXPECT_EQ(p[2], 1);
    EXPECT_EQ(dib_get_pixel(d.get(), 1, 1), c);
}

TEST(PackedDib, GetPixelOfSubByteDepths) {
    // A 4-bit and a 1-bit DIB built by hand, 10 pixels wide, one row.
    struct Hand {
        packed_dib h{};
        std::uint8_t palette[64] = {};
        std::uint8_t row[8] = {};
    } four;
    four.h.biSize = 40;
    four.h.biWidth = 10;
    four.h.biHeight = 1;
    four.h.biBitCount = 4;
    four.row[0] = 0x12;
    four.row[2] = 0x9A;
    EXPECT_EQ(dib_get_pixel(&four.h, 0, 0), 1u);
    EXPECT_EQ(dib_get_pixel(&four.h, 1, 0), 2u);
    EXPECT_EQ(dib_get_pixel(&four.h, 4, 0), 9u);
    EXPECT_EQ(dib_get_pixel(&four.h, 5, 0), 10u);

    struct HandOne {
        packed_dib h{};
        std::uint8_t palette[8] = {};
        std::uint8_t row[4] = {};
    } one;
    one.h.biSize = 40;
    one.h.biWidth = 10;
    one.h.biHeight = 1;
    one.h.biBitCount = 1;
    one.row[0] = 0x80;
    one.row[1] = 0x40;
    EXPECT_EQ(dib_get_pixel(&one.h, 0, 0), 1u);
    EXPECT_EQ(dib_get_pixel(&one.h, 1, 0), 0u);
    EXPECT_EQ(dib_get_pixel(&one.h, 8, 0), 0u);
    EXPECT_EQ(dib_get_pixel(&one.h, 9, 0), 1u);
}

TEST(PackedDib, CreatePalette) {
    const std::uint8_t rgb3[] = {10, 20, 30, 40, 50, 60};
    DibPtr d(dib_create_palette(3, 2, 2, rgb3));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->biClrUsed, 2u);
    EXPECT_EQ(dib_palette_bytes(d.get()), 8);
    const std::uint8_t* pal = dib_palette(d.get());
    EXPECT_EQ(pal[0], 30);
    EXPECT_EQ(pal[1], 20);
    EXPECT_EQ(pal[2], 10);
    EXPECT_EQ(pal[4], 60);
    EXPECT_EQ(dib_total_size(d.get()), 40u + 8 + 4 * 2);

    // A count of 0 (or 300, clamped to 256) gives 256 entries, which is what the header then says.
    for (int count : {0, 300}) {
        Tally t;
        std::vector<std::uint8_t> many(3 * 256, 7);
        DibPtr z(dib_create_palette(3, 2, count, many.data()));
        ASSERT_TRUE(z);
        EXPECT_EQ(dib_palette_bytes(z.get()), 1024);
        EXPECT_EQ(dib_total_size(z.get()), 40u + 1024 + 8);
        z.reset();
        EXPECT_EQ(t.live(), 0);
    }
}

std::vector<std::uint8_t> bytes_of(const packed_dib* d) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(d);
    return std::vector<std::uint8_t>(p, p + dib_total_size(d));
}

TEST(DibFromBuf, CopiesAValidBuffer) {
    DibPtr d = make(7, 3, true);
    test::paint_pattern(d.get());
    const std::vector<std::uint8_t> buf = bytes_of(d.get());
    DibPtr copy(Dib_FromBuf(buf.data(), buf.size()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(bytes_of(copy.get()), buf);

    DibPtr mask = make(3, 3, false, 9);
    const std::vector<std::uint8_t> mbuf = bytes_of(mask.get());
    DibPtr mcopy(Dib_FromBuf(mbuf.data(), mbuf.size()));
    ASSERT_TRUE(mcopy);
    EXPECT_EQ(bytes_of(mcopy.get()), mbuf);
}

TEST(DibFromBuf, RefusesHostileHeaders) {
    DibPtr d = make(4, 2, true);
    const std::vector<std::uint8_t> good = bytes_of(d.get());
    struct Case {
        const char* why;
        std::size_t offset;  // of a 32-bit or 16-bit field to overwrite
        std::uint32_t value;
        int width;  // 2 or 4 bytes
        std::ptrdiff_t length_change;
    };
    const Case cases[] = {
        {"one byte short", 0, 40, 4, -1},
        {"one byte long", 0, 40, 4, +1},
        {"wrong header size", 0, 12, 4, 0},
        {"zero width", 4, 0, 4, 0},
        {"negative width", 4, 0xFFFFFFFC, 4, 0},
        {"zero height", 8, 0, 4, 0},
        {"top-down height", 8, 0xFFFFFFFE, 4, 0},
        {"32-bit depth", 14, 32, 2, 0},
        {"16-bit depth", 14, 16, 2, 0},
        {"compressed", 16, 1, 4, 0},
        {"palette longer than 24-bit allows", 32, 257, 4, 0},
        // 0x40000000 x 0x4 x 3 + 40 wraps a 32-bit size back to 56; the 64-bit check refuses it.
        {"width whose size wraps", 4, 0x40000000, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::uint8_t> bad = good;
        std::memcpy(bad.data() + c.offset, &c.value, std::size_t(c.width));
        bad.resize(std::size_t(std::ptrdiff_t(bad.size()) + c.length_change));
        Tally t;
        EXPECT_EQ(Dib_FromBuf(bad.data(), bad.size()), nullptr);
        EXPECT_EQ(t.live(), 0);
    }
    EXPECT_EQ(Dib_FromBuf(nullptr, 100), nullptr);
    EXPECT_EQ(Dib_FromBuf(good.data(), 0), nullptr);
    EXPECT_EQ(Dib_FromBuf(good.data(), 39), nullptr);
}

TEST(DibFromBuf, RefusesAPaletteBeyondTheDepth) {
    // An 8-bit header may list at most 256 entries, a 4-bit one 16.
    for (std::uint16_t bits : {std::uint16_t(4), std::uint16_t(8)}) {
        const std::uint32_t too_many = (1u << bits) + 1;
        std::vector<std::uint8_t> buf(40 + too_many * 4 + 4 * 1, 0);
        packed_dib h{};
        h.biSize = 40;
        h.biWidth = 1;
        h.biHeight = 1;
        h.biBitCount = bits;
        h.biClrUsed = too_many;
        std::memcpy(buf.data(), &h, 40);
        EXPECT_EQ(Dib_FromBuf(buf.data(), buf.size()), nullptr) << bits;
        h.biClrUsed = too_many - 1;
        std::memcpy(buf.data(), &h, 40);
        buf.resize(buf.size() - 4);
        DibPtr ok(Dib_FromBuf(buf.data(), buf.size()));
        EXPECT_TRUE(ok) << bits;
    }
}

TEST(PackedDib, CloneAndCopySame) {
    DibPtr a = make(6, 4, true);
    test::paint_pattern(a.get());
    DibPtr b(dib_clone(a.get()));
    ASSERT_TRUE(b);
    EXPECT_EQ(bytes_of(a.get()), bytes_of(b.get()));

    DibPtr c = make(6, 4, true, 0xFFFFFF);
    EXPECT_EQ(dib_copy_same(c.get(), a.get()), 1);
    EXPECT_EQ(bytes_of(c.get()), bytes_of(a.get()));

    DibPtr other_size = make(6, 5, true, 0x111111);
    const auto before = bytes_of(other_size.get());
    EXPECT_EQ(dib_copy_same(other_size.get(), a.get()), 0);
    EXPECT_EQ(bytes_of(other_size.get()), before);

    DibPtr mask = make(6, 4, false);
    EXPECT_EQ(dib_copy_same(mask.get(), a.get()), 0);
    EXPECT_EQ(dib_copy_same(nullptr, a.get()), 0);
    EXPECT_EQ(dib_copy_same(a.get(), nullptr), 0);

    // Two 8-bit DIBs of one size but different palettes differ in total size: no copy.
    const std::uint8_t rgb16[16 * 3] = {};
    DibPtr small_palette(dib_create_palette(6, 4, 16, rgb16));
    EXPECT_EQ(dib_copy_same(small_palette.get(), mask.get()), 0);
    EXPECT_EQ(dib_copy_same(mask.get(), small_palette.get()), 0);
}

}  // namespace
}  // namespace raster
