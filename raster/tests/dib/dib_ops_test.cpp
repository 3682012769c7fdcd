#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "raster/dib/packed_dib.h"
#include "raster/tests/dib/dib_test_util.h"

namespace raster {
namespace {

using test::DibPtr;
using test::make;
using test::pattern;

std::vector<std::uint8_t> rows_of(const packed_dib* d) {
    return std::vector<std::uint8_t>(dib_bits(d), dib_bits(d) + std::size_t(dib_stride(d)) * dib_height(d));
}

TEST(DibFill, WholeAndRect) {
    DibPtr d = make(5, 3, true);
    ASSERT_EQ(dib_fill(d.get(), rgb(9, 9, 9)), 1);
    for (std::uint8_t b : rows_of(d.get())) EXPECT_EQ(b, 9);  // padding included

    ASSERT_EQ(dib_fill(d.get(), rgb(1, 2, 3)), 1);
    EXPECT_EQ(dib_get_pixel(d.get(), 4, 2), rgb(1, 2, 3));
    EXPECT_EQ(dib_bits(d.get())[15], 9);  // per-pixel fills leave the padding alone

    const RECT r{-2, 1, 2, 10};
    ASSERT_EQ(dib_fill(d.get(), rgb(200, 0, 0), &r), 1);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const bool inside = x < 2 && y >= 1;
            EXPECT_EQ(dib_get_pixel(d.get(), x, y), inside ? rgb(200, 0, 0) : rgb(1, 2, 3)) << x << "," << y;
        }
    }
    const RECT grey_span{1, 0, 4, 1};
    ASSERT_EQ(dib_fill(d.get(), rgb(50, 50, 50), &grey_span), 1);
    EXPECT_EQ(dib_get_pixel(d.get(), 0, 0), rgb(1, 2, 3));
    EXPECT_EQ(dib_get_pixel(d.get(), 3, 0), rgb(50, 50, 50));
    EXPECT_EQ(dib_get_pixel(d.get(), 4, 0), rgb(1, 2, 3));

    const auto before = rows_of(d.get());
    const RECT outside{5, 0, 9, 3};
    EXPECT_EQ(dib_fill(d.get(), 0, &outside), 0);
    const RECT inverted{3, 2, 1, 1};
    EXPECT_EQ(dib_fill(d.get(), 0, &inverted), 0);
    EXPECT_EQ(rows_of(d.get()), before);
    EXPECT_EQ(dib_fill(nullptr, 0), 0);

    DibPtr m = make(5, 2, false);
    const RECT mr{1, 1, 3, 2};
    ASSERT_EQ(dib_fill(m.get(), 0x00FF77, &mr), 1);
    EXPECT_EQ(dib_get_pixel(m.get(), 1, 1), 0x77u);
    EXPECT_EQ(dib_get_pixel(m.get(), 3, 1), 0u);
    EXPECT_EQ(dib_get_pixel(m.get(), 1, 0), 0u);
}

// The unscaled copy against a pixel-by-pixel reference, over the clipping cases.
TEST(DibStretchBlit, ClippedCopyMatchesReference) {
    DibPtr src = make(6, 5, true);
    test::paint_pattern(src.get());
    struct Case {
        const char* why;
        int dx, dy, w, h, sx, sy;
    };
    const Case cases[] = {
        {"inside", 1, 1, 3, 2, 2, 1},
        {"negative destination x", -3, 0, 6, 5, 0, 0},
        {"negative destination y", 2, -2, 6, 5, 0, 0},
        {"negative source x", 0, 0, 6, 5, -3, 0},
        {"negative source y", 1, 0, 4, 4, 0, -2},
        {"overhang right and bottom", 4, 3, 6, 5, 0, 0},
        {"source overhang", 0, 0, 6, 5, 3, 2},
        {"everything negative", -1, -1, 6, 5, -2, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DibPtr dst = make(7, 6, true, 0xFFFFFF);
        dib_stretch_blit(dst.get(), c.dx, c.dy, c.w, c.h, src.get(), c.sx, c.sy, c.w, c.h, Sampling::Nearest);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 7; ++x) {
                const int j = x - c.dx, i = y - c.dy;
                const int sx = c.sx + j, sy = c.sy + i;
                const bool copied =
                    j >= 0 && j < c.w && i >= 0 && i < c.h && sx >= 0 && sx < 6 && sy >= 0 && sy < 5;
                EXPECT_EQ(dib_get_pixel(dst.get(), x, y), copied ? pattern(sx, sy) : 0xFFFFFFu)
                    << x << "," << y;
            }
        }
    }
}

TEST(DibStretchBlit, ShiftsForNegativeSourceOrigin) {
    DibPtr src = make(6, 1, true);
    test::paint_pattern(src.get());
    DibPtr dst = make(6, 1, true);
    ASSERT_EQ(dib_stretch_blit(dst.get(), 0, 0, 6, 1, src.get(), -3, 0, 6, 1, Sampling::Nearest), 1);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(dib_get_pixel(dst.get(), x, 0), 0u);
    for (int x = 3; x < 6; ++x) EXPECT_EQ(dib_get_pixel(dst.get(), x, 0), pattern(x - 3, 0));
}

TEST(DibStretchBlit, Refusals) {
    DibPtr a = make(4, 4, true), b = make(4, 4, false);
    EXPECT_EQ(dib_stretch_blit(a.get(), 0, 0, 4, 4, b.get(), 0, 0, 4, 4, Sampling::Nearest), 0);
    EXPECT_EQ(dib_stretch_blit(a.get(), 0, 0, 0, 4, a.get(), 0, 0, 4, 4, Sampling::Nearest), 0);
    EXPECT_EQ(dib_stretch_blit(a.get(), 0, 0, 4, 4, a.get(), 0, 0, 4, 0, Sampling::Nearest), 0);
    EXPECT_EQ(dib_stretch_blit(a.get(), 9, 9, 4, 4, a.get(), 0, 0, 4, 4, Sampling::Nearest), 0);
    EXPECT_EQ(dib_stretch_blit(a.get(), 0, 0, 4, 4, nullptr, 0, 0, 4, 4, Sampling::Nearest), 0);
    // Extreme origins must not overflow the clipping arithmetic.
    const int big = std::numeric_limits<int>::max(), small = std::numeric_limits<int>::min();
    EXPECT_EQ(dib_stretch_blit(a.get(), big, 0, 4, 4, a.get(), small, 0, 4, 4, Sampling::Nearest), 0);
}

TEST(DibStretchBlit, BilinearTwoByTwoIntoFourByFour) {
    DibPtr src = make(2, 2, true);
    dib_set_pixel(src.get(), 0, 0, rgb(10, 0, 100), 1.0f, false);
    dib_set_pixel(src.get(), 1, 0, rgb(21, 255, 0), 1.0f, false);
    dib_set_pixel(src.get(), 0, 1, rgb(30, 30, 30), 1.0f, false);
    dib_set_pixel(src.get(), 1, 1, rgb(40, 40, 40), 1.0f, false);
    DibPtr dst = make(4, 4, true);
    ASSERT_EQ(dib_stretch_blit(dst.get(), 0, 0, 4, 4, src.get(), 0, 0, 2, 2, Sampling::Bilinear), 1);
    EXPECT_EQ(dib_get_pixel(dst.get(), 0, 0), rgb(10, 0, 100));
    // x = 0.5: the truncated mean of the two top pixels.
    EXPECT_EQ(dib_get_pixel(dst.get(), 1, 0), rgb(15, 127, 50));
    EXPECT_EQ(dib_get_pixel(dst.get(), 2, 0), rgb(21, 255, 0));
    // x = 1.5: the right corners lie outside and fall back to P00 = (1, 0).
    EXPECT_EQ(dib_get_pixel(dst.get(), 3, 0), rgb(21, 255, 0));
    // (0.5, 0.5): top 15/127.5/50, bottom 35/35/35, mixed at 0.5.
    EXPECT_EQ(dib_get_pixel(dst.get(), 1, 1), rgb(25, 81, 42));
    // Bottom row y = 1.5: the lower corners lie outside.
    EXPECT_EQ(dib_get_pixel(dst.get(), 0, 3), rgb(30, 30, 30));
    EXPECT_EQ(dib_get_pixel(dst.get(), 3, 3), rgb(40, 40, 40));
}

TEST(DibStretchBlit, NearestDownscale) {
    DibPtr src = make(8, 4, false);
    test::paint_pattern(src.get());
    DibPtr dst = make(4, 2, false);
    ASSERT_EQ(dib_stretch_blit(dst.get(), 0, 0, 4, 2, src.get(), 0, 0, 8, 4, Sampling::Nearest), 1);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(dib_get_pixel(dst.get(), x, y), pattern(2 * x, 2 * y) & 0xFF);
    }
}

TEST(DibBilerp, ClampsAndTruncates) {
    const std::uint8_t a[] = {0, 255, 100}, b[] = {255, 255, 101};
    std::uint8_t out[3];
    dib_bilerp_bytes(out, a, a, b, b, 3, 0.5, 0.0);
    EXPECT_EQ(out[0], 127);
    EXPECT_EQ(out[1], 255);
    EXPECT_EQ(out[2], 100);
    dib_bilerp_bytes(out, a, b, a, b, 3, 0.0, 0.999);
    EXPECT_EQ(out[0], 254);
}

TEST(DibResizeInto, NearestBilinearAndEqual) {
    DibPtr src = make(3, 3, true);
    test::paint_pattern(src.get());
    DibPtr dst = make(6, 6, true);
    ASSERT_EQ(dib_resize_into(dst.get(), src.get(), Sampling::Nearest), 1);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) EXPECT_EQ(dib_get_pixel(dst.get(), x, y), pattern(x / 2, y / 2));
    }
    DibPtr same = make(3, 3, true);
    ASSERT_EQ(dib_resize_into(same.get(), src.get(), Sampling::Bilinear), 1);
    EXPECT_EQ(rows_of(same.get()), rows_of(src.get()));

    DibPtr bl = make(6, 6, true);
    ASSERT_EQ(dib_resize_into(bl.get(), src.get(), Sampling::Bilinear), 1);
    EXPECT_EQ(dib_get_pixel(bl.get(), 0, 0), pattern(0, 0));
    EXPECT_EQ(dib_get_pixel(bl.get(), 2, 2), pattern(1, 1));

    DibPtr mask = make(6, 6, false);
    EXPECT_EQ(dib_resize_into(mask.get(), src.get(), Sampling::Nearest), 0);
}

TEST(DibTile, RepeatsAndClips) {
    DibPtr src = make(3, 2, true);
    test::paint_pattern(src.get());
    DibPtr dst = make(7, 5, true);
    ASSERT_EQ(dib_tile(dst.get(), src.get()), 1);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) EXPECT_EQ(dib_get_pixel(dst.get(), x, y), pattern(x % 3, y % 2));
    }
    DibPtr mask = make(3, 2, false);
    EXPECT_EQ(dib_tile(dst.get(), mask.get()), 0);
}

TEST(DibPaste, CopiesWholeSourceClipped) {
    DibPtr src = make(3, 3, true);
    test::paint_pattern(src.get());
    DibPtr dst = make(4, 4, true);
    ASSERT_EQ(dib_paste(dst.get(), src.get(), 2, -1), 1);
    EXPECT_EQ(dib_get_pixel(dst.get(), 2, 0), pattern(0, 1));
    EXPECT_EQ(dib_get_pixel(dst.get(), 3, 1), pattern(1, 2));
    EXPECT_EQ(dib_get_pixel(dst.get(), 1, 0), 0u);
    DibPtr mask = make(3, 3, false);
    EXPECT_EQ(dib_paste(dst.get(), mask.get(), 0, 0), 0);
}

TEST(DibSetPixel, OpacityRules) {
    struct Case {
        float opacity;
        std::uint8_t old_byte, new_byte, want;
    };
    const Case cases[] = {
        {0.995f, 10, 200, 200},  // within 0.01 of 1: the colour exactly
        {1.005f, 10, 200, 200},       {0.5f, 0, 255, 127},
        {0.5f, 255, 0, 127},  // 255 - 127.5 = 127.5, truncated
        {0.0f, 77, 200, 77},          {0.25f, 100, 200, 125},
        {1.5f, 10, 200, 200},  // limited to 1
        {-0.5f, 10, 200, 10},  // limited to 0
        {std::nanf(""), 10, 200, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.opacity << " " << int(c.old_byte) << "->" << int(c.new_byte));
        DibPtr d = make(1, 1, true, rgb(c.old_byte, c.old_byte, c.old_byte));
        ASSERT_EQ(dib_set_pixel(d.get(), 0, 0, rgb(c.new_byte, c.new_byte, c.new_byte), c.opacity, false), 1);
        EXPECT_EQ(dib_get_pixel(d.get(), 0, 0), rgb(c.want, c.want, c.want));
        std::uint8_t px[3] = {c.old_byte, c.old_byte, c.old_byte};
        dib_blend_pixel(px, rgb(c.new_byte, c.new_byte, c.new_byte), c.opacity);
        EXPECT_EQ(px[0], c.want);
    }
}

TEST(DibSetPixel, InvertAndRefusals) {
    DibPtr d = make(2, 1, true, rgb(0x10, 0x20, 0x30));
    ASSERT_EQ(dib_set_pixel(d.get(), 0, 0, 0, 1.0f, true), 1);
    EXPECT_EQ(dib_get_pixel(d.get(), 0, 0), rgb(0xEF, 0xDF, 0xCF));
    EXPECT_EQ(dib_set_pixel(d.get(), 2, 0, 0, 1.0f, false), 0);
    EXPECT_EQ(dib_set_pixel(d.get(), 0, -1, 0, 1.0f, false), 0);
    EXPECT_EQ(dib_set_pixel(nullptr, 0, 0, 0, 1.0f, false), 0);
    // An 8-bit DIB would take three bytes per pixel written past its block.
    DibPtr m = make(3, 1, false);
    EXPECT_EQ(dib_set_pixel(m.get(), 2, 0, 0xFFFFFF, 1.0f, false), 0);
    EXPECT_EQ(dib_get_pixel(m.get(), 2, 0), 0u);
    dib_blend_pixel(nullptr, 0, 1.0f);
}

}  // namespace
}  // namespace raster

namespace raster {
namespace {

// The scaled blit against the per-pixel samplers it must agree with, over up- and downscales, odd
// origins and overhangs, at widths that reach loop heads and tails.
TEST(DibStretchBlit, ScaledPathEqualsPerPixelSamplers) {
    struct Case {
        int dx, dy, dw, dh, sx, sy, sw, sh;
    };
    const Case cases[] = {
        {0, 0, 13, 9, 0, 0, 5, 4},  {0, 0, 3, 2, 0, 0, 11, 7},  {-4, -2, 20, 15, 1, 1, 6, 5},
        {3, 1, 7, 9, -2, -1, 9, 4}, {0, 0, 17, 3, 2, 0, 3, 17}, {5, 5, 30, 30, 0, 0, 11, 7},
        {0, 0, 33, 1, 0, 3, 11, 1}, {1, 0, 8, 8, 10, 6, 3, 3},
    };
    for (bool is24 : {true, false}) {
        DibPtr src = make(11, 7, is24);
        test::paint_pattern(src.get());
        for (Sampling sampling : {Sampling::Nearest, Sampling::Bilinear}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << is24 << " " << int(sampling) << " " << c.dw << "x" << c.dh
                                                << " from " << c.sw << "x" << c.sh);
                DibPtr got = make(21, 13, is24, 0x505050);
                DibPtr want = make(21, 13, is24, 0x505050);
                ASSERT_EQ(dib_stretch_blit(got.get(), c.dx, c.dy, c.dw, c.dh, src.get(), c.sx, c.sy, c.sw,
                                           c.sh, sampling),
                          1);
                const double step_x = double(c.sw) / c.dw, step_y = double(c.sh) / c.dh;
                double y = c.sy;
                for (int i = 0; i < c.dh; ++i, y += step_y) {
                    double x = c.sx;
                    for (int j = 0; j < c.dw; ++j, x += step_x) {
                        std::uint8_t* d = dib_pixel_ptr(want.get(), c.dx + j, c.dy + i);
                        if (d == nullptr) continue;
                        if (sampling == Sampling::Bilinear) {
                            dib_sample_bilinear(d, src.get(), x, y);
                        } else {
                            dib_sample_nearest(d, src.get(), x, y);
                        }
                    }
                }
                EXPECT_EQ(rows_of(got.get()), rows_of(want.get()));
            }
        }
    }
}

}  // namespace
}  // namespace raster
