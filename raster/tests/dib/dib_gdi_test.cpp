// The display conversions on the in-memory back end.
#include "raster/dib/dib_gdi.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/gfx/fake_gfx.h"
#include "raster/tests/dib/dib_test_util.h"

namespace raster {
namespace {

using platform::gfx::FakeBackend;
using platform::gfx::FakeSurface;
using platform::gfx::ScopedBackend;
using test::DibPtr;
using test::make;
using test::pattern;
using test::Tally;

// COLORREF (0x00BBGGRR) to the surface's 0x00RRGGBB.
std::uint32_t as_rgb(COLORREF c) {
    return (std::uint32_t(red_of(c)) << 16) | (green_of(c) << 8) | blue_of(c);
}

class DibGdi : public testing::Test {
protected:
    FakeBackend backend;
    ScopedBackend installed{&backend};
};

TEST_F(DibGdi, BitmapRoundTripIsExact) {
    for (int w : {1, 3, 4, 7}) {
        DibPtr d = make(w, 5, true);
        test::paint_pattern(d.get());
        auto bitmap = dib_to_hbitmap(d.get());
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->width(), w);
        DibPtr back(dib_from_hbitmap(bitmap.get()));
        ASSERT_TRUE(back);
        EXPECT_EQ(std::memcmp(back.get(), d.get(), dib_total_size(d.get())), 0) << w;
    }
}

TEST_F(DibGdi, PaletteDibsBecomeTrueColour) {
    DibPtr m = make(3, 2, false);
    *dib_pixel_ptr(m.get(), 1, 0) = 200;
    auto bitmap = dib_to_hbitmap(m.get());
    ASSERT_TRUE(bitmap);
    DibPtr back(dib_from_hbitmap(bitmap.get()));
    EXPECT_EQ(dib_bytes_per_pixel(back.get()), 3);
    EXPECT_EQ(dib_get_pixel(back.get(), 1, 0), rgb(200, 200, 200));
    EXPECT_EQ(dib_get_pixel(back.get(), 0, 0), 0u);
}

TEST_F(DibGdi, GrabsARectangleOfAPresetScreen) {
    auto screen = std::make_unique<FakeSurface>(10, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 10; ++x) screen->set_pixel(x, y, as_rgb(pattern(x, y)));
    }
    backend.set_screen(std::move(screen));
    DibPtr grab(dib_from_dc_rect(backend.screen(), backend.screen(), 2, 3, 4, 2));
    ASSERT_TRUE(grab);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(dib_get_pixel(grab.get(), x, y), pattern(x + 2, y + 3));
    }
    // Beyond the screen stays black.
    DibPtr edge(dib_from_dc_rect(nullptr, backend.screen(), 8, 0, 4, 1));
    ASSERT_TRUE(edge);
    EXPECT_EQ(dib_get_pixel(edge.get(), 1, 0), pattern(9, 0));
    EXPECT_EQ(dib_get_pixel(edge.get(), 2, 0), 0u);
}

TEST_F(DibGdi, FailuresLeaveNoBlock) {
    Tally t;
    FakeSurface failing(4, 4);
    failing.set_failing(true);
    EXPECT_EQ(dib_from_hbitmap(&failing), nullptr);
    EXPECT_EQ(dib_from_dc_rect(nullptr, &failing, 0, 0, 2, 2), nullptr);
    EXPECT_EQ(dib_from_hbitmap(nullptr), nullptr);
    FakeSurface ok(4, 4);
    EXPECT_EQ(dib_from_dc_rect(nullptr, &ok, 0, 0, 0, 2), nullptr);
    DibPtr dst = make(4, 4, true);
    EXPECT_EQ(dib_blit_from_hbitmap(&failing, 0, 0, 2, 2, dst.get(), 0, 0), 0);
    EXPECT_EQ(dib_blit_from_hbitmap(&ok, 0, 0, 2, 2, nullptr, 0, 0), 0);
    dst.reset();
    backend.set_bitmaps_fail(true);
    DibPtr d = make(2, 2, true);
    EXPECT_EQ(dib_to_hbitmap(d.get()), nullptr);
    EXPECT_EQ(dib_to_hbitmap(nullptr), nullptr);
    d.reset();
    EXPECT_EQ(t.live(), 0);
}

TEST_F(DibGdi, BlitFromBitmapIsAClippedCopy) {
    FakeSurface bitmap(6, 6);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) bitmap.set_pixel(x, y, as_rgb(pattern(x, y)));
    }
    DibPtr dst = make(4, 4, true, 0xFFFFFF);
    ASSERT_EQ(dib_blit_from_hbitmap(&bitmap, 1, 2, 3, 3, dst.get(), 2, -1), 1);
    EXPECT_EQ(dib_get_pixel(dst.get(), 2, 0), pattern(1, 3));
    EXPECT_EQ(dib_get_pixel(dst.get(), 3, 1), pattern(2, 4));
    EXPECT_EQ(dib_get_pixel(dst.get(), 1, 0), 0xFFFFFFu);
}

TEST_F(DibGdi, DrawAndDrawPart) {
    DibPtr d = make(4, 3, true);
    test::paint_pattern(d.get());
    FakeSurface target(8, 8, 0x123456);
    ASSERT_EQ(dib_draw(d.get(), &target, 1, 2), 1);
    EXPECT_EQ(target.pixel(1, 2), as_rgb(pattern(0, 0)));
    EXPECT_EQ(target.pixel(4, 4), as_rgb(pattern(3, 2)));
    EXPECT_EQ(target.pixel(0, 2), 0x123456u);

    // The part (1, 1, 2, 2) counted from the top, drawn 1:1 and then doubled.
    FakeSurface part(8, 8);
    ASSERT_EQ(dib_draw_part(d.get(), &part, 0, 0, 2, 2, 1, 1, 2, 2), 1);
    EXPECT_EQ(part.pixel(0, 0), as_rgb(pattern(1, 1)));
    EXPECT_EQ(part.pixel(1, 1), as_rgb(pattern(2, 2)));
    ASSERT_EQ(dib_draw_part(d.get(), &part, 4, 4, 4, 4, 1, 1, 2, 2), 1);
    EXPECT_EQ(part.pixel(4, 4), as_rgb(pattern(1, 1)));
    EXPECT_EQ(part.pixel(5, 5), as_rgb(pattern(1, 1)));
    EXPECT_EQ(part.pixel(7, 6), as_rgb(pattern(2, 2)));

    EXPECT_EQ(dib_draw(nullptr, &target, 0, 0), 0);
    EXPECT_EQ(dib_draw(d.get(), nullptr, 0, 0), 0);
    EXPECT_EQ(dib_draw_part(d.get(), nullptr, 0, 0, 1, 1, 0, 0, 1, 1), 0);
}

TEST(DibGdiWithoutBackend, GivesNull) {
    ScopedBackend none(nullptr);
    DibPtr d = make(2, 2, true);
    EXPECT_EQ(dib_to_hbitmap(d.get()), nullptr);
    FakeSurface s(2, 2);
    DibPtr grab(dib_from_hbitmap_rect(&s, 0, 0, 2, 2));
    EXPECT_TRUE(grab);  // reading a bitmap needs no screen
}

}  // namespace
}  // namespace raster
