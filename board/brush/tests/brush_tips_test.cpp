// Tips, tone tables, the brush data folder and brush builds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "board/brush/brush_engine.h"
#include "board/brush/brush_tips.h"
#include "board/brush/tests/brush_test_support.h"

namespace board {
namespace {

using testing::grey_dib;
using testing::temp_folder;

raster::packed_dib* solid_grey(int n, std::uint8_t value) {
    static std::uint8_t v;
    v = value;
    return grey_dib(n, n, [](int, int) { return v; });
}

struct dib_holder {
    raster::packed_dib* dib;
    ~dib_holder() { raster::dib_free(dib); }
};

class BrushTips : public ::testing::Test {
protected:
    void SetUp() override { brush_set_fixed_seed(1234); }
    void TearDown() override { brush_set_fixed_seed(std::nullopt); }
};

TEST_F(BrushTips, KindCodesAndUnknownKinds) {
    const char* codes[] = {"fl", "pe", "g0", "g1", "wa", "br", "ma", "cr", "ch", "to", "ca", "hr", "sr"};
    char out[3] = "xx";
    for (int k = 1; k <= 13; ++k) {
        brush_kind_folder(out, k);
        EXPECT_STREQ(out, codes[k - 1]);
    }
    for (int k : {0, 14, -1, 1000}) {
        brush_kind_folder(out, k);
        EXPECT_STREQ(out, "");
        brush_context c;
        EXPECT_EQ(brush_build(k, c, 0, 8, ""), 0) << k;
        EXPECT_EQ(c.built, 0u);
    }
}

TEST_F(BrushTips, SideAndSpacingPerKind) {
    struct row {
        int kind, size, side;
        double spacing;
    };
    const row rows[] = {
        {1, 1, 2, 0.1},        {1, 16, 16, 1.0 / 16}, {2, 8, 8, 0.1},        {3, 8, 32, 0.15},
        {3, 2, 8, 0.25},       {4, 8, 32, 0.2},       {5, 12, 12, 1.0 / 12}, {6, 20, 40, 2.0 / 40},
        {7, 4, 4, 0.25},       {8, 16, 16, 0.2},      {9, 4, 4, 0.5},        {10, 8, 16, 2.5 / 16},
        {11, 8, 16, 1.0 / 16}, {12, 32, 32, 0.1},     {13, 48, 48, 0.1},     {13, 10, 10, 0.25},
    };
    for (const row& r : rows) {
        brush_context c;
        ASSERT_EQ(brush_build(r.kind, c, 0, r.size, ""), 1) << r.kind;
        EXPECT_EQ(c.tips.side, r.side) << r.kind << " size " << r.size;
        EXPECT_NEAR(c.spacing, r.spacing, 1e-12) << r.kind << " size " << r.size;
    }
    brush_context c;
    ASSERT_EQ(brush_build(3, c, 0, 8, ""), 1);
    EXPECT_NEAR((c.tips.side - 1) * c.spacing, 4.65, 1e-9);
    ASSERT_EQ(brush_build(5, c, 0, 8, ""), 1);
    EXPECT_EQ(c.min_coverage, 160);
    ASSERT_EQ(brush_build(10, c, 0, 8, ""), 1);  // side 16: b = 7, radius 6
    EXPECT_EQ(c.relief_radius, 6);
}

TEST_F(BrushTips, OversizedBrushIsRefused) {
    brush_context c;
    EXPECT_EQ(brush_build(3, c, 0, 2000, ""), 0);
    EXPECT_EQ(c.built, 0u);
    EXPECT_EQ(c.tips.work, nullptr);
}

TEST_F(BrushTips, ThresholdToneOfKindOne) {
    brush_random random;
    std::uint8_t row[BRUSH_TONE_ROW_BYTES];
    brush_make_tone_row(1, 511, random, row);
    for (int k = 0; k < 256; ++k) EXPECT_EQ(row[k], k) << k;  // full tip
    for (int k = 0; k < 256; ++k) EXPECT_EQ(row[256 + k], k);
    brush_make_tone_row(1, 255, random, row);  // n = 128
    for (int k = 0; k < 128; ++k) EXPECT_EQ(row[k], 0) << k;
    EXPECT_EQ(row[128], 0);
    EXPECT_EQ(row[255], (255 - 128) * 256 / 128);
    for (int k = 129; k < 256; ++k) EXPECT_GE(row[k], row[k - 1]);
}

TEST_F(BrushTips, CombToneOfKindTwo) {
    brush_random random;
    std::uint8_t row[BRUSH_TONE_ROW_BYTES];
    brush_make_tone_row(2, 255, random, row);  // n = 128: teeth at 128, 129.5, 131, ...
    EXPECT_EQ(row[128], 0);
    EXPECT_EQ(row[129], std::uint8_t(1.5 * 256 / 128));
    EXPECT_EQ(row[131], std::uint8_t(3 * 256 / 128));
    EXPECT_EQ(row[130], 0);
    EXPECT_EQ(row[127], 0);
    // B ramps with t + 0.2
    EXPECT_EQ(row[256 + 100], std::uint8_t(std::trunc(100 * (255 / 511.0 + 0.2))));
}

TEST_F(BrushTips, CurveTonesRiseToTheirScale) {
    brush_random random;
    std::uint8_t row[BRUSH_TONE_ROW_BYTES];
    for (int kind : {7, 8, 13}) {
        const int scale = kind == 7 ? 64 : 255;
        for (int r : {0, 100, 255, 400, 511}) {
            brush_make_tone_row(kind, r, random, row);
            EXPECT_EQ(row[0], 0) << kind << " row " << r;
            EXPECT_GE(row[255], scale - 1) << kind << " row " << r;
            EXPECT_LE(row[255], scale) << kind << " row " << r;
            // Rising, but for a step of one where the curve touches its top before the end.
            for (int k = 1; k < 256; ++k)
                ASSERT_GE(row[k] + 1, row[k - 1]) << kind << " row " << r << " k " << k;
        }
    }
}

TEST_F(BrushTips, StripeTonesAreCombsOf255) {
    brush_random random;
    random.seed(7);
    std::uint8_t row[BRUSH_TONE_ROW_BYTES];
    for (int kind : {4, 9})
        for (int r : {0, 300, 511}) {
            brush_make_tone_row(kind, r, random, row);
            int teeth = 0;
            for (int k = 0; k < 256; ++k) {
                EXPECT_TRUE(row[k] == 0 || row[k] == 255);
                teeth += row[k] == 255;
            }
            EXPECT_GT(teeth, 0);
            EXPECT_EQ(row[255], 0);
        }
}

TEST_F(BrushTips, SquareDiscAndReliefTips) {
    brush_context c;
    ASSERT_EQ(brush_build(12, c, 0, 6, ""), 1);
    for (int i = 0; i < 36; ++i) EXPECT_EQ(c.tips.tip(0)[i], 255);

    ASSERT_EQ(brush_build(3, c, 0, 4, ""), 1);  // side 16, disc of 16 with e = 8
    const int side = c.tips.side;
    const std::uint8_t* disc = c.tips.tip(0);
    EXPECT_EQ(disc[8 * side + 8], 127);  // intensity 0.5 at the centre
    for (int i = 1; i < side; ++i)
        for (int j = 1; j < side; ++j) {
            EXPECT_EQ(disc[i * side + j], disc[j * side + i]);
            EXPECT_EQ(disc[i * side + j], disc[(16 - i) * side + j]);
        }
    EXPECT_EQ(disc[0], 0);

    ASSERT_EQ(brush_build(10, c, 0, 8, ""), 1);  // side 16: a = 7, w = 2, R = 6, inner 4
    const std::uint8_t* relief = c.tips.tip(0);
    const int s = c.tips.side;
    EXPECT_EQ(relief[7 * s + 7], 255);
    EXPECT_EQ(relief[8 * s + 8], 255);
    EXPECT_EQ(relief[0], 0);
    // Along a row through the centre the rim falls off without rising again.
    for (int l = 8; l + 1 < s; ++l) EXPECT_GE(relief[8 * s + l], relief[8 * s + l + 1]);
    EXPECT_GT(relief[8 * s + 12], 0);
    EXPECT_LT(relief[8 * s + 12], 255);
}

double centroid_x(const std::uint8_t* tip, int side) {
    double sum = 0, weight = 0;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            sum += j * double(tip[i * side + j]);
            weight += tip[i * side + j];
        }
    return sum / weight;
}

TEST_F(BrushTips, SubPixelTipsShiftATenthPerIndex) {
    brush_context c;
    ASSERT_EQ(brush_build(1, c, 0, 10, ""), 1);
    const double base = centroid_x(c.tips.tip(0), c.tips.side);
    // The largest shifts push the disc's edge out of the tip, so only the first ones are exact.
    double previous = base;
    for (int m = 1; m < 10; ++m) {
        const double x = centroid_x(c.tips.tip(m), c.tips.side);
        if (m <= 6) {
            EXPECT_NEAR(x - base, m / 10.0, 0.03) << m;
        }
        EXPECT_GT(x, previous) << m;
        previous = x;
    }
    // Shifts in y move the centroid in y: the transposed tip of index 10 n matches index n.
    for (int n = 1; n < 10; ++n) {
        const std::uint8_t* a = c.tips.tip(n);
        const std::uint8_t* b = c.tips.tip(10 * n);
        const int s = c.tips.side;
        for (int i = 0; i < s; ++i)
            for (int j = 0; j < s; ++j) ASSERT_LE(std::abs(a[i * s + j] - b[j * s + i]), 1);
    }
}

TEST_F(BrushTips, SelectTipUsesTheToneRowOfTheFlow) {
    brush_tip_store store;
    ASSERT_EQ(brush_alloc_tips(store, brush_tip_mode::SubPixel, 4), 1);
    for (int t = 0; t < 100; ++t) std::memset(store.tip(t), 7, 16);
    for (int r = 0; r < BRUSH_TONE_ROWS; ++r) store.tone_row(r)[7] = std::uint8_t(r % 256);
    struct row {
        double flow;
        int expected;
    };
    for (const row& r : {row{1.0, 511 % 256}, row{0.05, 25}, row{0.0, 0}, row{2.0, 511 % 256}, row{-1, 0}}) {
        ASSERT_EQ(brush_select_tip(1, 3.55, 2.0, r.flow, store), 1);
        EXPECT_EQ(store.work[0], r.expected) << r.flow;
    }
    // The fractional position picks the tip.
    store.tip(5 + 10 * 3)[0] = 9;
    store.tone_row(511)[9] = 99;
    brush_select_tip(1, 10.55, -7.65, 1.0, store);  // fractions 0.55 and 0.35
    EXPECT_EQ(store.work[0], 99);
}

TEST_F(BrushTips, SingleTipScalesWithFlow) {
    brush_context c;
    ASSERT_EQ(brush_build(12, c, 0, 4, ""), 1);
    brush_select_tip(12, 0, 0, 0.5, c.tips);
    EXPECT_EQ(c.tips.work[0], 127);
    brush_select_tip(12, 0, 0, 0.995, c.tips);
    EXPECT_EQ(c.tips.work[0], 255);
}

TEST_F(BrushTips, FixedSeedIsDeterministic) {
    brush_context a, b;
    ASSERT_EQ(brush_build(9, a, 0, 8, ""), 1);
    ASSERT_EQ(brush_build(9, b, 0, 8, ""), 1);
    for (int t = 0; t < 100; ++t) ASSERT_EQ(std::memcmp(a.tips.tip(t), b.tips.tip(t), 64), 0) << t;
    ASSERT_EQ(std::memcmp(a.tips.tones.get(), b.tips.tones.get(), BRUSH_TONE_ROWS * BRUSH_TONE_ROW_BYTES), 0);
    brush_select_tip(9, 1.5, 1.5, 0.7, a.tips);
    brush_select_tip(9, 1.5, 1.5, 0.7, b.tips);
    EXPECT_EQ(std::memcmp(a.tips.work.get(), b.tips.work.get(), 64), 0);

    brush_set_fixed_seed(99);
    brush_context other;
    ASSERT_EQ(brush_build(9, other, 0, 8, ""), 1);
    bool differs = false;
    for (int t = 0; t < 100 && !differs; ++t)
        differs = std::memcmp(a.tips.tip(t), other.tips.tip(t), 64) != 0;
    EXPECT_TRUE(differs);
}

TEST_F(BrushTips, CopyIsIndependentOfItsSource) {
    brush_context source, copy;
    ASSERT_EQ(brush_build(2, source, 1, 8, ""), 1);
    ASSERT_EQ(brush_copy(copy, source), 1);
    EXPECT_EQ(copy.built, 1u);
    EXPECT_EQ(copy.kind, 2u);
    EXPECT_EQ(copy.eraser, 1);
    EXPECT_EQ(copy.spacing, source.spacing);
    EXPECT_EQ(copy.min_flow, source.min_flow);
    ASSERT_NE(copy.tips.tip(0), source.tips.tip(0));
    EXPECT_EQ(std::memcmp(copy.tips.tip(44), source.tips.tip(44), 64), 0);
    const std::uint8_t before = copy.tips.tip(44)[27];
    source.tips.tip(44)[27] ^= 0xFF;
    EXPECT_EQ(copy.tips.tip(44)[27], before);
    brush_clear(source);
    EXPECT_EQ(copy.tips.tip(44)[27], before);

    brush_context unbuilt, target;
    EXPECT_EQ(brush_copy(target, unbuilt), 0);
    EXPECT_EQ(target.built, 0u);
}

TEST_F(BrushTips, BuildsFreeTheirBlocks) {
    const std::int64_t live = raster::g_dib_live_blocks.load();
    {
        brush_context c;
        for (int kind = 1; kind <= 13; ++kind) ASSERT_EQ(brush_build(kind, c, 0, 6, ""), 1) << kind;
    }
    EXPECT_EQ(raster::g_dib_live_blocks.load(), live);
}

// ---- The brush data folder -------------------------------------------------------------------

TEST_F(BrushTips, TipSheetFillsTheTipsTileByTile) {
    temp_folder data("sheet");
    dib_holder sheet{
        grey_dib(120, 120, [](int x, int y) { return std::uint8_t(x / 12 + 10 * (y / 12) + 1); })};
    data.write("fl$12.bmp", sheet.dib);
    brush_context c;
    ASSERT_EQ(brush_build(1, c, 0, 12, data.root()), 1);
    for (int t = 0; t < 100; ++t)
        for (int i = 0; i < 144; ++i) ASSERT_EQ(c.tips.tip(t)[i], t + 1) << t;

    // Below side 12 the sheet is not looked for, except for kind 13.
    dib_holder small{grey_dib(100, 100, [](int, int) { return std::uint8_t(200); })};
    data.write("fl$10.bmp", small.dib);
    data.write("sr$10.bmp", small.dib);
    ASSERT_EQ(brush_build(1, c, 0, 10, data.root()), 1);
    EXPECT_EQ(c.tips.tip(0)[0], 0);  // computed: the corner is outside the disc
    ASSERT_EQ(brush_build(13, c, 0, 10, data.root()), 1);
    EXPECT_EQ(c.tips.tip(0)[0], 200);
}

TEST_F(BrushTips, SheetTooSmallFallsBackToComputedTips) {
    temp_folder data("small_sheet");
    dib_holder sheet{grey_dib(50, 120, [](int, int) { return std::uint8_t(1); })};
    data.write("fl$12.bmp", sheet.dib);
    brush_context c, plain;
    ASSERT_EQ(brush_build(1, c, 0, 12, data.root()), 1);
    ASSERT_EQ(brush_build(1, plain, 0, 12, ""), 1);
    for (int t = 0; t < 100; ++t) ASSERT_EQ(std::memcmp(c.tips.tip(t), plain.tips.tip(t), 144), 0);
}

TEST_F(BrushTips, ToneImageWithFewerRowsLeavesTheRestZero) {
    temp_folder data("tones");
    dib_holder tones{grey_dib(512, 100, [](int x, int y) { return std::uint8_t((x + y) | 1); })};
    data.write("fl$pre.bmp", tones.dib);
    brush_context c;
    ASSERT_EQ(brush_build(1, c, 0, 6, data.root()), 1);
    for (int r = 0; r < 100; ++r)
        for (int k = 0; k < 512; ++k) ASSERT_EQ(c.tips.tone_row(r)[k], std::uint8_t((k + r) | 1));
    for (int r = 100; r < BRUSH_TONE_ROWS; ++r)
        for (int k = 0; k < 512; ++k) ASSERT_EQ(c.tips.tone_row(r)[k], 0);
}

TEST_F(BrushTips, LadderTipsComeFromTheirImages) {
    temp_folder data("ladder");
    for (int n = 2; n <= 40; n += 2) {
        dib_holder d{solid_grey(n, std::uint8_t(n))};
        data.write("br" + std::to_string(n) + ".bmp", d.dib);
    }
    brush_context c;
    ASSERT_EQ(brush_build(6, c, 0, 20, data.root()), 1);  // side 40, 40 tips
    ASSERT_EQ(c.tips.count, 40);
    brush_select_tip(6, 0, 0, 0.5, c.tips);  // index 20: image 20, centred at 10
    const std::uint8_t* work = c.tips.work.get();
    EXPECT_EQ(work[10 * 40 + 10], 20);
    EXPECT_EQ(work[29 * 40 + 29], 20);
    EXPECT_EQ(work[9 * 40 + 10], 0);
    EXPECT_EQ(work[30 * 40 + 30], 0);
    brush_select_tip(6, 0, 0, 1.0, c.tips);  // index 0: the full 40
    EXPECT_EQ(c.tips.work[0], 40);
    brush_select_tip(6, 0, 0, 0.0, c.tips);  // the last rung: index 39, image 2 centred at 19
    EXPECT_EQ(c.tips.work[19 * 40 + 19], 2);
    EXPECT_EQ(c.tips.work[18 * 40 + 18], 0);

    // Kinds 5 and 11 scale the ladder tip by the flow; kind 6 does not.
    for (int n = 2; n <= 8; n += 2) {
        dib_holder d{solid_grey(n, 200)};
        data.write("ca" + std::to_string(n) + ".bmp", d.dib);
    }
    ASSERT_EQ(brush_build(11, c, 0, 4, data.root()), 1);  // side 8
    brush_select_tip(11, 0, 0, 0.5, c.tips);              // index 4: image 4
    EXPECT_EQ(c.tips.work[3 * 8 + 3], 100);
}

TEST_F(BrushTips, MissingOrBrokenDataLeavesEmptyLaddersAndComputedTips) {
    temp_folder data("broken");
    data.write_bytes("wa8.bmp", "BM this is not a bitmap");
    data.write_bytes("wa6.bmp", std::string("BM\x36\x00\x00\x00", 6));
    data.write_bytes("fl$pre.bmp", "");
    brush_context c;
    ASSERT_EQ(brush_build(5, c, 0, 8, data.root()), 1);
    for (int t = 0; t < c.tips.count; ++t)
        for (int i = 0; i < 64; ++i) ASSERT_EQ(c.tips.tip(t)[i], 0);
    brush_context plain;
    ASSERT_EQ(brush_build(1, c, 0, 8, data.root()), 1);
    ASSERT_EQ(brush_build(1, plain, 0, 8, "/nonexistent/folder/"), 1);
    EXPECT_EQ(std::memcmp(c.tips.tones.get(), plain.tips.tones.get(), BRUSH_TONE_ROWS * BRUSH_TONE_ROW_BYTES),
              0);
}

TEST_F(BrushTips, ImageCoverageIsTheFirstByteInsideTheImage) {
    dib_holder image{grey_dib(9, 3, [](int x, int y) { return std::uint8_t(10 * x + y); })};
    EXPECT_EQ(brush_image_coverage(image.dib, 4, 1), 41);
    EXPECT_EQ(brush_image_coverage(image.dib, 8, 2), 82);
    EXPECT_EQ(brush_image_coverage(image.dib, 9, 0), 0);
    EXPECT_EQ(brush_image_coverage(image.dib, 0, 3), 0);
    EXPECT_EQ(brush_image_coverage(image.dib, -1, 0), 0);
    EXPECT_EQ(brush_image_coverage(nullptr, 0, 0), 0);
}

}  // namespace
}  // namespace board
