#include "raster/composite/composite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "raster/composite/layer_blend.h"
#include "raster/tests/dib/dib_test_util.h"

namespace raster {
namespace {

using test::DibPtr;
using test::make;

struct RegionDeleter {
    void operator()(rgn_region* r) const { rgn_free(r); }
};
using RegionPtr = std::unique_ptr<rgn_region, RegionDeleter>;

RegionPtr filled_region(int x, int y, int w, int h, rgn_cell_word word) {
    RegionPtr r(rgn_alloc(w, h, x, y));
    for (int i = 0; i < w * h; ++i) r->cells[i] = word;
    return r;
}

std::vector<std::uint8_t> rows_of(const packed_dib* d) {
    return std::vector<std::uint8_t>(dib_bits(d), dib_bits(d) + std::size_t(dib_stride(d)) * dib_height(d));
}

TEST(CompositeMasked, Formula) {
    DibPtr dst = make(3, 1, true, 0);
    DibPtr src = make(3, 1, true, rgb(255, 255, 255));
    DibPtr mask = make(3, 1, false);
    *dib_pixel_ptr(mask.get(), 0, 0) = 255;
    *dib_pixel_ptr(mask.get(), 1, 0) = 128;
    *dib_pixel_ptr(mask.get(), 2, 0) = 0;
    dib_mask_job job;
    job.dst = dst.get();
    job.src = src.get();
    job.mask = mask.get();
    job.width = 3;
    job.height = 1;
    ASSERT_EQ(dib_composite_masked(job, nullptr), 1);
    EXPECT_EQ(dib_get_pixel(dst.get(), 0, 0), rgb(255, 255, 255));
    EXPECT_EQ(dib_get_pixel(dst.get(), 1, 0), rgb(127, 127, 127));
    EXPECT_EQ(dib_get_pixel(dst.get(), 2, 0), 0u);
    // Falling: 255 + trunc(128 x (0 - 255) / 256) = 255 - 127.
    DibPtr white = make(1, 1, true, 0xFFFFFF), black = make(1, 1, true, 0);
    job.dst = white.get();
    job.src = black.get();
    job.dx = job.dy = 0;
    job.mx = 1;
    job.width = 1;
    ASSERT_EQ(dib_composite_masked(job, nullptr), 1);
    EXPECT_EQ(dib_get_pixel(white.get(), 0, 0), rgb(128, 128, 128));
}

TEST(CompositeAlpha, OpacityRules) {
    DibPtr dst = make(2, 1, true, 0);
    DibPtr mask = make(2, 1, false, 200);
    dib_alpha_job job;
    job.dst = dst.get();
    job.mask = mask.get();
    job.colour = rgb(255, 0, 100);
    job.opacity = 0.005f;
    job.width = 2;
    job.height = 1;
    EXPECT_EQ(dib_composite_alpha(job, nullptr), 0);
    EXPECT_EQ(dib_get_pixel(dst.get(), 0, 0), 0u);
    job.opacity = std::nanf("");
    EXPECT_EQ(dib_composite_alpha(job, nullptr), 0);
    job.opacity = 0.5f;  // a = trunc(0.5 x 200) = 100
    ASSERT_EQ(dib_composite_alpha(job, nullptr), 1);
    EXPECT_EQ(dib_get_pixel(dst.get(), 0, 0), rgb(255 * 100 / 256, 0, 100 * 100 / 256));
    job.opacity = 3.0f;  // taken as a byte: full
    ASSERT_EQ(dib_composite_alpha(job, nullptr), 1);
    EXPECT_EQ(dib_get_pixel(dst.get(), 1, 0), rgb(255, 0, 100));
}

TEST(CompositeColorKey, InvertKeyAndOpacity) {
    DibPtr dst = make(4, 1, true, rgb(0x10, 0x20, 0x30));
    dib_color_job inv;
    inv.dst = dst.get();
    inv.invert = 1;
    inv.colour = rgb(1, 2, 3);
    inv.opacity = 0.3f;
    inv.width = 3;
    inv.height = 1;
    ASSERT_EQ(dib_composite_colorkey(inv, nullptr), 1);
    EXPECT_EQ(dib_get_pixel(dst.get(), 0, 0), rgb(0xEF, 0xDF, 0xCF));
    EXPECT_EQ(dib_get_pixel(dst.get(), 2, 0), rgb(0xEF, 0xDF, 0xCF));
    EXPECT_EQ(dib_get_pixel(dst.get(), 3, 0), rgb(0x10, 0x20, 0x30));

    // Source pixels near the key (3 + 3 + 4 = 10 within tolerance 10) are transparent; 5 + 5 + 1 is not.
    DibPtr target = make(2, 1, true, 0);
    DibPtr src = make(2, 1, true);
    const COLORREF key = rgb(100, 100, 100);
    dib_set_pixel(src.get(), 0, 0, rgb(103, 97, 104), 1.0f, false);
    dib_set_pixel(src.get(), 1, 0, rgb(105, 95, 101), 1.0f, false);
    dib_color_job paste;
    paste.dst = target.get();
    paste.src = src.get();
    paste.key = 1;
    paste.key_colour = key;
    paste.key_tolerance = 0x10A;  // only the low byte: 10
    paste.opacity = 1.0f;
    paste.width = 2;
    paste.height = 1;
    ASSERT_EQ(dib_composite_colorkey(paste, nullptr), 1);
    EXPECT_EQ(dib_get_pixel(target.get(), 0, 0), 0u);
    EXPECT_EQ(dib_get_pixel(target.get(), 1, 0), rgb(105, 95, 101));

    // Colour mode with the key: only destination pixels near the key take the colour, at the opacity.
    DibPtr page = make(2, 1, true, rgb(50, 50, 50));
    dib_set_pixel(page.get(), 1, 0, rgb(200, 0, 0), 1.0f, false);
    dib_color_job fill;
    fill.dst = page.get();
    fill.key = 1;
    fill.key_from_source = 1;  // no source: the destination's first stored pixel, (0, 0) here
    fill.colour = rgb(150, 150, 150);
    fill.opacity = 0.5f;
    fill.width = 2;
    fill.height = 1;
    ASSERT_EQ(dib_composite_colorkey(fill, nullptr), 1);
    EXPECT_EQ(dib_get_pixel(page.get(), 0, 0), rgb(100, 100, 100));
    EXPECT_EQ(dib_get_pixel(page.get(), 1, 0), rgb(200, 0, 0));
}

// The pointer-walking path (no region, no negative origin) against the bounds-tested path, which a
// region of inside cells over the whole destination forces.
TEST(Composite, FastPathEqualsSlowPath) {
    DibPtr src = make(9, 7, true);
    test::paint_pattern(src.get());
    DibPtr mask = make(9, 7, false);
    test::paint_pattern(mask.get());
    RegionPtr all = filled_region(0, 0, 12, 10, RGN_INSIDE);
    struct Case {
        int dx, dy, sx, sy, w, h;
    };
    const Case cases[] = {{0, 0, 0, 0, 9, 7}, {2, 1, 1, 2, 9, 9}, {5, 4, 0, 0, 30, 30}, {0, 0, 3, 3, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " " << c.sx << "," << c.sy);
        for (int kind = 0; kind < 3; ++kind) {
            DibPtr fast = make(12, 10, true, rgb(40, 80, 120)), slow = make(12, 10, true, rgb(40, 80, 120));
            for (packed_dib* d : {fast.get(), slow.get()}) {
                const rgn_region* region = d == slow.get() ? all.get() : nullptr;
                if (kind == 0) {
                    dib_mask_job j{d, c.dx, c.dy, src.get(), c.sx, c.sy, mask.get(), c.sx, c.sy, 0, c.w, c.h};
                    EXPECT_EQ(dib_composite_masked(j, region), 1);
                } else if (kind == 1) {
                    dib_alpha_job j{{d, c.dx, c.dy, src.get(), c.sx, c.sy, mask.get(), 0, 0, 0, c.w, c.h},
                                    0.7f};
                    EXPECT_EQ(dib_composite_alpha(j, region), 1);
                } else {
                    dib_color_job j;
                    j.dst = d;
                    j.dx = c.dx;
                    j.dy = c.dy;
                    j.src = src.get();
                    j.sx = c.sx;
                    j.sy = c.sy;
                    j.key = 1;
                    j.key_from_source = 1;
                    j.key_tolerance = 40;
                    j.opacity = 0.6f;
                    j.width = c.w;
                    j.height = c.h;
                    EXPECT_EQ(dib_composite_colorkey(j, region), 1);
                }
            }
            EXPECT_EQ(rows_of(fast.get()), rows_of(slow.get())) << kind;
        }
    }
}

TEST(Composite, NegativeOriginsSkipMissingPixels) {
    DibPtr dst = make(4, 4, true, 0);
    DibPtr src = make(3, 3, true, rgb(9, 9, 9));
    DibPtr mask = make(3, 3, false, 255);
    dib_mask_job j{dst.get(), -1, -1, src.get(), 0, 0, mask.get(), 0, 0, 0, 3, 3};
    ASSERT_EQ(dib_composite_masked(j, nullptr), 1);
    EXPECT_EQ(dib_get_pixel(dst.get(), 0, 0), rgb(9, 9, 9));
    EXPECT_EQ(dib_get_pixel(dst.get(), 1, 1), rgb(9, 9, 9));
    EXPECT_EQ(dib_get_pixel(dst.get(), 2, 2), 0u);
    dib_mask_job nothing{dst.get(), 4, 0, src.get(), 0, 0, mask.get(), 0, 0, 0, 3, 3};
    EXPECT_EQ(dib_composite_masked(nothing, nullptr), 0);
    dib_mask_job null_dst{nullptr, 0, 0, src.get(), 0, 0, mask.get(), 0, 0, 0, 3, 3};
    EXPECT_EQ(dib_composite_masked(null_dst, nullptr), 0);
}

TEST(Composite, EntryPicksTheCompositor) {
    DibPtr src = make(2, 2, true, rgb(200, 100, 50));
    DibPtr mask = make(2, 2, false, 128);
    DibPtr a = make(2, 2, true, 0);
    ASSERT_EQ(dib_composite(a.get(), src.get(), nullptr, 0, 0, 0, 0, mask.get(), 0, 0, 0, 1.0f, 2, 2), 1);
    EXPECT_EQ(dib_get_pixel(a.get(), 1, 1), rgb(100, 50, 25));  // masked: 128/256 of the way
    DibPtr b = make(2, 2, true, 0);
    ASSERT_EQ(dib_composite(b.get(), src.get(), nullptr, 1, 0, 0, 0, nullptr, 0, 0, 0, 0.1f, 2, 2), 1);
    EXPECT_EQ(dib_get_pixel(b.get(), 1, 0), rgb(200, 100, 50));  // unscaled copy: opacity not used
    EXPECT_EQ(dib_get_pixel(b.get(), 0, 0), 0u);
    DibPtr c = make(2, 2, true, 0);
    ASSERT_EQ(
        dib_composite(c.get(), nullptr, nullptr, 0, 0, 0, 0, mask.get(), 0, 0, rgb(255, 0, 0), 1.0f, 2, 2),
        1);
    EXPECT_EQ(dib_get_pixel(c.get(), 0, 0), rgb(127, 0, 0));
    DibPtr d = make(2, 2, true, 0);
    ASSERT_EQ(dib_composite(d.get(), nullptr, nullptr, 0, 0, 0, 0, nullptr, 0, 0, rgb(0, 200, 0), 0.5f, 1, 2),
              1);
    EXPECT_EQ(dib_get_pixel(d.get(), 0, 1), rgb(0, 100, 0));
    EXPECT_EQ(dib_get_pixel(d.get(), 1, 1), 0u);
    EXPECT_EQ(dib_composite(nullptr, src.get(), nullptr, 0, 0, 0, 0, nullptr, 0, 0, 0, 1.0f, 2, 2), 0);
}

TEST(Composite, RegionPaintsEdgeCellsLikeInside) {
    RegionPtr edges = filled_region(1, 1, 2, 2, 0x21000010);  // faint alpha words everywhere
    DibPtr d = make(4, 4, true, 0);
    ASSERT_EQ(dib_composite(d.get(), nullptr, edges.get(), 0, 0, 0, 0, nullptr, 0, 0, rgb(200, 200, 200),
                            0.5f, 4, 4),
              1);
    EXPECT_EQ(dib_get_pixel(d.get(), 1, 1), rgb(100, 100, 100));  // full weight x opacity, not the alpha
    EXPECT_EQ(dib_get_pixel(d.get(), 2, 2), rgb(100, 100, 100));
    EXPECT_EQ(dib_get_pixel(d.get(), 0, 0), 0u);
    EXPECT_EQ(dib_get_pixel(d.get(), 3, 3), 0u);
    RegionPtr away = filled_region(10, 10, 2, 2, RGN_INSIDE);
    EXPECT_EQ(dib_composite(d.get(), nullptr, away.get(), 0, 0, 0, 0, nullptr, 0, 0, 0, 1.0f, 4, 4), 0);

    // Paste through a region: only cells with a word take the source.
    DibPtr src = make(3, 3, true);
    test::paint_pattern(src.get());
    RegionPtr diagonal(rgn_alloc(3, 3, 1, 1));
    for (int i = 0; i < 3; ++i) diagonal->cells[i * 3 + i] = RGN_INSIDE;
    DibPtr dst = make(5, 5, true, 0);
    ASSERT_EQ(dib_paste(dst.get(), src.get(), 1, 1, diagonal.get()), 1);
    EXPECT_EQ(dib_get_pixel(dst.get(), 1, 1), test::pattern(0, 0));
    EXPECT_EQ(dib_get_pixel(dst.get(), 3, 3), test::pattern(2, 2));
    EXPECT_EQ(dib_get_pixel(dst.get(), 2, 1), 0u);
    DibPtr mask8 = make(3, 3, false);
    EXPECT_EQ(dib_paste(mask8.get(), mask8.get(), 0, 0, diagonal.get()), 0);
}

TEST(LayerBlend, OverMix) {
    std::uint8_t px[3] = {10, 20, 30}, alpha = 0, change[4] = {};
    blend_color_alpha(200, 100, 50, change, px, &alpha, 0.5f);
    EXPECT_EQ(px[0], 50);  // a transparent pixel takes the pure colour
    EXPECT_EQ(px[1], 100);
    EXPECT_EQ(px[2], 200);
    EXPECT_EQ(alpha, 127);
    EXPECT_EQ(change[0], 200);
    EXPECT_EQ(change[3], 127);
    // Half over half: l = 0.75, old weight (0.5 x 0.5 / 0.75), new weight 0.5 / 0.75.
    std::uint8_t q[3] = {0, 0, 0}, qa = 128;
    blend_color_alpha(255, 255, 255, nullptr, q, &qa, 0.5f);
    const float a = 128.0f / 255.0f, l = 0.5f + a - 0.5f * a;
    EXPECT_EQ(q[0], std::uint8_t((0.5f / l) * 255.0f));
    EXPECT_EQ(qa, std::uint8_t(l * 255.0f));
    std::uint8_t r[3] = {100, 100, 100};
    blend_color_alpha(0, 0, 0, change, r, nullptr, 0.25f);
    EXPECT_EQ(r[0], 75);
    EXPECT_EQ(change[3], 255);
    std::uint8_t z[3] = {1, 2, 3}, za = 0;
    blend_color_alpha(9, 9, 9, nullptr, z, &za, 0.0f);  // l = 0: nothing changes
    EXPECT_EQ(z[0], 1);
    EXPECT_EQ(za, 0);
    blend_color_alpha(9, 9, 9, nullptr, nullptr, &za, 1.0f);
}

TEST(LayerBlend, SetAndErase) {
    std::uint8_t px[3] = {}, alpha = 0, change[4] = {};
    blend_set_pixel_alpha(px, change, 1, 2, 3, &alpha, 0.5f);
    EXPECT_EQ(px[0], 3);
    EXPECT_EQ(alpha, 127);
    EXPECT_EQ(change[3], 127);
    for (std::uint8_t start : {std::uint8_t(1), std::uint8_t(128), std::uint8_t(255)}) {
        std::uint8_t p[3] = {5, 6, 7}, a = start;
        blend_erase_alpha(&a, change, p, 1.0f);
        EXPECT_EQ(a, 0);
        EXPECT_EQ(p[0], 255);
        EXPECT_EQ(change[3], 0);
    }
    std::uint8_t p[3] = {5, 6, 7}, a = 255;
    blend_erase_alpha(&a, nullptr, p, 0.25f);
    EXPECT_EQ(a, std::uint8_t(0.75f * 255.0f));
    EXPECT_EQ(p[0], 5);
    std::uint8_t untouched[3] = {5, 6, 7}, zero = 0;
    blend_erase_alpha(&zero, nullptr, untouched, 0.5f);
    EXPECT_EQ(untouched[0], 5);
    std::uint8_t opaque[3] = {0, 100, 255};
    blend_erase_alpha(nullptr, change, opaque, 0.5f);
    EXPECT_EQ(opaque[0], 127);
    EXPECT_EQ(opaque[1], 177);
    EXPECT_EQ(opaque[2], 255);
}

TEST(LayerBlend, StampsReportChangedPixels) {
    DibPtr layer = make(5, 5, true, 0xFFFFFF);
    DibPtr alpha = make(5, 5, false, 0);
    blend_change_list changes;
    EXPECT_EQ(blend_stamp(2, 2, 0, &changes, layer.get(), alpha.get(), 0, 0, 0, 1.0f), 0);
    EXPECT_EQ(changes.count, 0);
    ASSERT_EQ(blend_stamp(2, 2, RGN_INSIDE, &changes, layer.get(), alpha.get(), 10, 20, 30, 1.0f), 1);
    ASSERT_EQ(changes.count, 1);
    EXPECT_EQ(changes.entries[0].x, 2);
    EXPECT_EQ(changes.entries[0].rgba[0], 10);
    EXPECT_EQ(changes.entries[0].rgba[3], 255);
    // A line step with d = -0.5: centre and both neighbours change.
    const rgn_cell_word step = 0x22228040 | (192u << 8);
    ASSERT_EQ(blend_stamp(1, 1, step, &changes, layer.get(), alpha.get(), 0, 0, 0, 1.0f), 1);
    EXPECT_EQ(changes.count, 3);
    // At the layer's corner only the pixels inside count.
    ASSERT_EQ(blend_stamp(0, 0, step, &changes, layer.get(), alpha.get(), 0, 0, 0, 1.0f), 1);
    EXPECT_EQ(changes.count, 2);
    // The clipped form needs a region for edge words and paints only the centre when d = 0.
    const rgn_cell_word centred = 0x22228080 | (192u << 8);
    EXPECT_EQ(blend_stamp_rgn(3, 3, centred, layer.get(), alpha.get(), 0, 0, 0, 1.0f, nullptr, &changes), 0);
    RegionPtr region = filled_region(0, 0, 5, 5, RGN_INSIDE);
    ASSERT_EQ(blend_stamp_rgn(3, 3, centred, layer.get(), alpha.get(), 0, 0, 0, 1.0f, region.get(), &changes),
              1);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(blend_pixel_at(nullptr, layer.get(), alpha.get(), 5, 0, 0, 0, 0, 1.0f), 0);
}

}  // namespace
}  // namespace raster
