#include "platform/gfx/fake_gfx.h"

#include <gtest/gtest.h>

namespace platform::gfx {
namespace {

TEST(FakeGfx, StretchedDrawCountsSourceRowsFromTheBottom) {
    // A 1 x 3 source: stored rows bottom-up hold 1, 2, 3, so the top row (y = 0) is 3.
    const std::uint8_t rows[] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
    RowsView v{1, 3, 4, 24, rows, nullptr, 0};
    FakeSurface s(1, 6);
    ASSERT_TRUE(s.draw_rows(0, 0, 1, 6, v, 0, 0, 1, 3));
    const std::uint32_t want[] = {3, 3, 2, 2, 1, 1};
    for (int y = 0; y < 6; ++y) EXPECT_EQ(s.pixel(0, y), want[y]) << y;
    // sy = 1 from the bottom with sh = 2: rows 2 and 3 of the stored order, top row first.
    FakeSurface part(1, 2);
    ASSERT_TRUE(part.draw_rows(0, 0, 1, 2, v, 0, 1, 1, 2));
    EXPECT_EQ(part.pixel(0, 0), 3u);
    EXPECT_EQ(part.pixel(0, 1), 2u);
}

TEST(FakeGfx, PaletteIndicesOutsideThePaletteAreBlack) {
    const std::uint8_t palette[] = {10, 20, 30, 0};
    const std::uint8_t rows[] = {0, 1, 0, 0};
    RowsView v{2, 1, 4, 8, rows, palette, 1};
    EXPECT_EQ(source_pixel(v, 0, 0), 0x1E140Au);
    EXPECT_EQ(source_pixel(v, 1, 0), 0u);
}

TEST(FakeGfx, RefusesEmptySizes) {
    const std::uint8_t rows[4] = {};
    RowsView v{1, 1, 4, 24, rows, nullptr, 0};
    FakeSurface s(2, 2);
    EXPECT_FALSE(s.draw_rows(0, 0, 0, 1, v, 0, 0, 1, 1));
    EXPECT_FALSE(s.draw_rows(0, 0, 1, 1, v, 0, 0, 1, -1));
    FakeBackend b;
    EXPECT_EQ(b.create_bitmap(0, 3), nullptr);
    EXPECT_EQ(b.screen(), nullptr);
}

}  // namespace
}  // namespace platform::gfx
