// Text placement on the fake block font: every glyph is an exact block, so positions can be checked.
#include "raster/text/text_draw.h"

#include <gtest/gtest.h>

#include "platform/gfx/fake_gfx.h"
#include "raster/tests/dib/dib_test_util.h"

namespace raster {
namespace {

using platform::gfx::FakeBackend;
using platform::gfx::ScopedBackend;
using test::DibPtr;
using test::make;

class TextDraw : public testing::Test {
protected:
    FakeBackend backend;
    ScopedBackend installed{&backend};
    TextFont font = [] {
        TextFont f;
        f.pixel_size = 10;  // advance 5, blocks 4 x 10
        return f;
    }();
};

TEST_F(TextDraw, Metrics) {
    EXPECT_EQ(dib_text_width("abc", &font), 15);
    EXPECT_EQ(dib_text_height("abc", &font), 10);
    EXPECT_EQ(dib_italic_offset(&font), 0);
    TextFont italic = font;
    italic.italic = true;
    EXPECT_EQ(dib_text_width("abc", &italic), 15 + 5 / 6 + 5 / 5);
    italic.pixel_size = 24;  // advance 12: slant room 2 + 2, drawn from x = 2
    EXPECT_EQ(dib_text_width("ab", &italic), 24 + 2 + 2);
    EXPECT_EQ(dib_italic_offset(&italic), 2);
    EXPECT_EQ(dib_text_width("\xC3\xA9t\xC3\xA9", &font), 15);  // UTF-8: three characters
}

TEST_F(TextDraw, FilledTextAtAPosition) {
    DibPtr d = make(40, 20, true, 0xFFFFFF);
    dib_draw_text_at(d.get(), 3, 2, nullptr, "ab", &font, rgb(10, 20, 30), 1.0f, 0);
    EXPECT_EQ(dib_get_pixel(d.get(), 3, 2), rgb(10, 20, 30));
    EXPECT_EQ(dib_get_pixel(d.get(), 6, 11), rgb(10, 20, 30));
    EXPECT_EQ(dib_get_pixel(d.get(), 7, 2), 0xFFFFFFu);  // the gap column between blocks
    EXPECT_EQ(dib_get_pixel(d.get(), 8, 2), rgb(10, 20, 30));
    EXPECT_EQ(dib_get_pixel(d.get(), 3, 12), 0xFFFFFFu);
    EXPECT_EQ(dib_get_pixel(d.get(), 2, 2), 0xFFFFFFu);
    DibPtr half = make(40, 20, true, rgb(0, 0, 0));
    dib_draw_text_at(half.get(), 0, 0, nullptr, "a", &font, rgb(200, 200, 200), 0.5f, 0);
    EXPECT_EQ(dib_get_pixel(half.get(), 0, 0), rgb(100, 100, 100));
}

TEST_F(TextDraw, OutlineCoversOnlyTheRim) {
    DibPtr d = make(40, 20, true, 0xFFFFFF);
    dib_draw_text_at(d.get(), 0, 0, nullptr, "a", &font, 0, 1.0f, 1);
    EXPECT_EQ(dib_get_pixel(d.get(), 0, 5), 0u);
    EXPECT_EQ(dib_get_pixel(d.get(), 3, 5), 0u);
    EXPECT_EQ(dib_get_pixel(d.get(), 1, 5), 0xFFFFFFu);  // the block's inside stays
}

TEST_F(TextDraw, ClippedAtTheEdgeAndThroughARegion) {
    DibPtr d = make(10, 6, true, 0xFFFFFF);
    dib_draw_text_at(d.get(), 7, 2, nullptr, "ab", &font, 0, 1.0f, 0);  // runs off right and bottom
    EXPECT_EQ(dib_get_pixel(d.get(), 7, 2), 0u);
    EXPECT_EQ(dib_get_pixel(d.get(), 9, 5), 0u);
    rgn_region* r = rgn_alloc(2, 10, 1, 0);
    for (int i = 0; i < 20; ++i) r->cells[i] = RGN_INSIDE;
    DibPtr through = make(20, 12, true, 0xFFFFFF);
    dib_draw_text_at(through.get(), 0, 0, r, "a", &font, 0, 1.0f, 0);
    EXPECT_EQ(dib_get_pixel(through.get(), 0, 0), 0xFFFFFFu);  // outside the region
    EXPECT_EQ(dib_get_pixel(through.get(), 1, 0), 0u);
    EXPECT_EQ(dib_get_pixel(through.get(), 2, 9), 0u);
    EXPECT_EQ(dib_get_pixel(through.get(), 3, 0), 0xFFFFFFu);
    rgn_free(r);
}

TEST_F(TextDraw, CentredWithShadowFirst) {
    DibPtr d = make(40, 30, true, 0xFFFFFF);
    const RECT rect{0, 0, 40, 30};
    // Width 10, height 10, shadow 2: x offset (40 - 2 - 10) / 2 = 14, y offset (30 - 2 - 10) / 2 = 9.
    dib_draw_text("ab", rect, &font, d.get(), TextPlacement::Centred, 0, 1.0f, rgb(0, 0, 0), 2, 0);
    EXPECT_EQ(dib_get_pixel(d.get(), 14, 9), 0u);
    EXPECT_EQ(dib_get_pixel(d.get(), 13, 9), 0xFFFFFFu);
    // The shadow at a quarter of the opacity, 2 right and down, where the text does not cover it.
    EXPECT_EQ(dib_get_pixel(d.get(), 16, 19), rgb(191, 191, 191));
    EXPECT_EQ(dib_get_pixel(d.get(), 18, 20), rgb(191, 191, 191));
    // Drawn first: where both fall, the text wins.
    EXPECT_EQ(dib_get_pixel(d.get(), 16, 11), 0u);
    EXPECT_EQ(backend.render_count(), 2);
    // Too wide to fit: offset 0.
    DibPtr small = make(8, 8, true, 0xFFFFFF);
    dib_draw_text("abcd", RECT{0, 0, 8, 8}, &font, small.get(), TextPlacement::Centred, 0, 1.0f, 0, 0, 0);
    EXPECT_EQ(dib_get_pixel(small.get(), 0, 0), 0u);
}

TEST_F(TextDraw, NothingForEmptyTextOrNoDib) {
    DibPtr d = make(10, 10, true, 0xFFFFFF);
    dib_draw_text_at(d.get(), 0, 0, nullptr, "", &font, 0, 1.0f, 0);
    dib_draw_text_at(nullptr, 0, 0, nullptr, "a", &font, 0, 1.0f, 0);
    EXPECT_EQ(backend.render_count(), 0);
    dib_draw_text_blue(d.get(), "x");
    EXPECT_EQ(dib_get_pixel(d.get(), 0, 0), 0xFF0000u);
}

TEST(TextDrawWithoutBackend, DrawsNothing) {
    ScopedBackend none(nullptr);
    DibPtr d = make(10, 10, true, 0xFFFFFF);
    dib_draw_text_at(d.get(), 0, 0, nullptr, "a", nullptr, 0, 1.0f, 0);
    EXPECT_EQ(dib_get_pixel(d.get(), 0, 0), 0xFFFFFFu);
    EXPECT_EQ(dib_text_width("a", nullptr), 0);
}

}  // namespace
}  // namespace raster
