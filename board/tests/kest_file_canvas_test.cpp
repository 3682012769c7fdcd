#include "board/view/kest_file_canvas.h"

#include <gtest/gtest.h>

#include <random>

#include "board/tests/notify_recorder.h"
#include "raster/tests/pixel_hash.h"

namespace board {
namespace {

constexpr platform::WindowId WINDOW = 7;

raster::COLORREF pattern(int x, int y) {
    return raster::rgb(static_cast<std::uint8_t>(x * 7 + y), static_cast<std::uint8_t>(y * 13 + 5),
                       static_cast<std::uint8_t>((x ^ y) * 3 + 1));
}

struct ViewFixture {
    ViewFixture(int buffer_w, int buffer_h, int page_w, int page_h) : view(&desktop, &notify) {
        desktop.init();
        desktop.attach(WINDOW, buffer_w, buffer_h);
        view.set_page_size(page_w, page_h);
        view.attach(WINDOW);
        for (int y = 0; y < page_h; ++y)
            for (int x = 0; x < page_w; ++x)
                raster::dib_set_pixel(view.page_image(), x, y, pattern(x, y), 1, false);
    }
    kest_desktop desktop;
    testing::NotifyRecorder notify;
    kest_file_canvas view;
};

// Which page pixel an unrotated view shows at back-buffer pixel (bx, by), worked out from the zoom
// alone (block replication or point sampling), not from the view's own mapping.
bool oracle(const kest_file_canvas& v, int bx, int by, int& px, int& py) {
    const int z = v.zoom();
    auto floor_div = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    if (z >= 1) {
        px = floor_div(bx, z) - v.pan_x();
        py = floor_div(by, z) - v.pan_y();
    } else {
        px = -z * bx - v.pan_x();
        py = -z * by - v.pan_y();
    }
    return px >= 0 && px < v.page_width() && py >= 0 && py < v.page_height();
}

TEST(KestFileCanvas, ZoomSteps) {
    struct Case {
        int from;
        zoom_direction d;
        int to;
    };
    const Case cases[] = {{1, zoom_direction::In, 2},   {-2, zoom_direction::In, 1},
                          {-3, zoom_direction::In, -2}, {1, zoom_direction::Out, -2},
                          {2, zoom_direction::Out, 1},  {-2, zoom_direction::Out, -3},
                          {5, zoom_direction::In, 6}};
    for (const Case& c : cases) {
        ViewFixture f(64, 48, 64, 48);
        f.view.set_view(c.from, 0, 0);
        f.view.zoom_at(10, 10, c.d);
        EXPECT_EQ(f.view.zoom(), c.to) << c.from;
    }
}

TEST(KestFileCanvas, MapsWithRoundingHalfAwayFromZero) {
    ViewFixture f(64, 48, 64, 48);
    f.view.set_view(2, 0, 0);
    int x = 5, y = -5;
    f.view.screen_to_page(x, y);
    EXPECT_EQ(x, 3);  // 2.5
    EXPECT_EQ(y, -3);
    f.view.set_view(-2, 3, 0);
    x = 0, y = 1;
    f.view.page_to_screen(x, y);
    EXPECT_EQ(x, 2);  // (0 + 3) / 2 = 1.5
    EXPECT_EQ(y, 1);  // 0.5
    f.view.set_view(1000, 0, 0);
    x = 3000000, y = 0;
    f.view.page_to_screen(x, y);
    EXPECT_EQ(x, kest_file_canvas::OUT_OF_RANGE);
}

TEST(KestFileCanvas, ZoomOnePageOfWindowSizeCannotPan) {
    ViewFixture f(64, 48, 64, 48);
    f.view.clamp_pan();
    EXPECT_EQ(f.view.pan_x(), 0);
    EXPECT_EQ(f.view.pan_y(), 0);
    f.notify.posts.clear();
    int dx = 10, dy = -7;
    EXPECT_EQ(f.view.pan_by(0, 0, dx, dy), 0);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    EXPECT_EQ(f.notify.keys(), std::vector<std::uint32_t>{NOTIFY_VIEW});
}

TEST(KestFileCanvas, DragThatUncoversAnEdgeIsRefusedOnThatAxis) {
    ViewFixture f(64, 48, 64, 48);
    f.view.set_view(2, -10, -10);  // page spans -20 .. 108 horizontally
    int dx = 30, dy = -4;          // x would uncover the left edge; y stays covered
    EXPECT_EQ(f.view.pan_by(-10, -10, dx, dy), 1);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, -4);
    EXPECT_EQ(f.view.pan_x(), -10);
    EXPECT_EQ(f.view.pan_y(), -12);
}

TEST(KestFileCanvas, ZoomKeepsThePointUnderThePointer) {
    ViewFixture f(200, 160, 200, 160);
    int px = 120, py = 90;
    f.view.screen_to_page(px, py);
    f.view.zoom_at(120, 90, zoom_direction::In);
    ASSERT_EQ(f.view.zoom(), 2);
    int qx = 120, qy = 90;
    f.view.screen_to_page(qx, qy);
    EXPECT_EQ(qx, px);
    EXPECT_EQ(qy, py);
}

TEST(KestFileCanvas, HitPageNeedsTheBackBuffer) {
    ViewFixture f(64, 48, 64, 48);
    f.view.set_view(-2, 0, 0);
    EXPECT_EQ(f.view.hit_page(10, 10), 1);
    EXPECT_EQ(f.view.hit_page(70, 10), 0);  // would map onto the page, but lies off the back buffer
    EXPECT_EQ(f.view.hit_page(-1, 10), 0);
}

TEST(KestFileCanvas, RenderMatchesTheOracleAndPartialRendersMatchTheFullOne) {
    std::mt19937 rng(5);
    const int zooms[] = {1, 2, 3, -2, -3};
    for (int z : zooms) {
        for (int trial = 0; trial < 12; ++trial) {
            const bool smaller_page = trial % 3 == 0;
            ViewFixture f(61, 47, smaller_page ? 40 : 61, smaller_page ? 30 : 47);
            std::uniform_int_distribution<int> pan(-30, 20);
            f.view.set_view(z, pan(rng), pan(rng));
            SCOPED_TRACE(::testing::Message()
                         << "zoom " << z << " pan " << f.view.pan_x() << "," << f.view.pan_y());
            f.view.render_rect(nullptr);
            raster::packed_dib* full = raster::dib_clone(f.desktop.dib());
            for (int y = 0; y < 47; ++y)
                for (int x = 0; x < 61; ++x) {
                    int px = 0, py = 0;
                    const raster::COLORREF got = raster::dib_get_pixel(full, x, y);
                    if (oracle(f.view, x, y, px, py))
                        ASSERT_EQ(got, pattern(px, py)) << x << "," << y;
                    else
                        ASSERT_TRUE(got == 0xFFFFFF || got == kest_file_canvas::BORDER_COLOUR)
                            << x << "," << y;
                }
            std::uniform_int_distribution<int> cx(-5, 60), cy(-5, 46), size(1, 30);
            for (int r = 0; r < 6; ++r) {
                raster::dib_fill(f.desktop.dib(), 0x123456);
                const int l = cx(rng), t = cy(rng);
                const raster::RECT part{l, t, l + size(rng), t + size(rng)};
                f.view.render_rect(&part);
                for (int y = std::max(0, part.top); y < std::min(47, part.bottom); ++y)
                    for (int x = std::max(0, part.left); x < std::min(61, part.right); ++x)
                        ASSERT_EQ(raster::dib_get_pixel(f.desktop.dib(), x, y),
                                  raster::dib_get_pixel(full, x, y))
                            << "rect " << part.left << "," << part.top << " at " << x << "," << y;
            }
            raster::dib_free(full);
        }
    }
}

// Today's renders, pinned byte for byte over the whole back buffer (which starts out patterned, so a
// write outside the requested rectangle or a missing white fill shows): zooms 1, 2 and -2, full and
// partial, pages of the window's size, larger (panned) and smaller (centred with a border).
TEST(KestFileCanvas, RendersKeepTheirPixels) {
    struct Case {
        int page_w, page_h, zoom, pan_x, pan_y;
        bool full;
        raster::RECT part;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {61, 47, 1, 0, 0, true, {}, 0x2fb68844477f3e02ull},
        {61, 47, 1, 0, 0, false, {5, 7, 33, 29}, 0x93c8ebf95050a391ull},
        {90, 70, 1, -13, -9, true, {}, 0x4bb4b407ba08497full},
        {90, 70, 1, -13, -9, false, {-3, 40, 20, 60}, 0x9c801dc98431a61dull},
        {40, 30, 1, 0, 0, true, {}, 0xe529330ce1e157c3ull},
        {40, 30, 1, 11, 9, false, {2, 2, 59, 45}, 0x27daa323100d3958ull},
        {61, 47, 2, -15, -11, true, {}, 0x38b2a51f3acc7a51ull},
        {61, 47, 2, -15, -11, false, {9, 5, 30, 26}, 0x2335a1991cc05f35ull},
        {40, 30, 2, -10, -8, true, {}, 0xa272a5918f6ace1full},
        {61, 47, -2, 15, 12, true, {}, 0x4b2c4ad25a866eull},
        {61, 47, -2, 15, 12, false, {3, 2, 40, 31}, 0xfa86d492f85a9f7dull},
        {40, 30, -2, 20, 16, true, {}, 0xebec00a3739c29f4ull},
    };
    for (const Case& c : cases) {
        ViewFixture f(61, 47, c.page_w, c.page_h);
        for (int y = 0; y < 47; ++y)
            for (int x = 0; x < 61; ++x)
                raster::dib_set_pixel(f.desktop.dib(), x, y, pattern(y, x) ^ 0x5A5A5A, 1, false);
        f.view.set_view(c.zoom, c.pan_x, c.pan_y);
        f.view.render_rect(c.full ? nullptr : &c.part);
        raster::testing::pixel_hash h;
        h.add_dib(f.desktop.dib());
        EXPECT_EQ(h.value(), c.expected) << "page " << c.page_w << "x" << c.page_h << " zoom " << c.zoom
                                         << (c.full ? " full" : " part") << ": 0x" << std::hex << h.value();
    }
}

// Rows without padding on either side, where whole rows can go across as one block.
TEST(KestFileCanvas, UnpaddedRendersKeepTheirPixels) {
    struct Case {
        int pan_x, pan_y;
        bool full;
        raster::RECT part;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {0, 0, true, {}, 0x4845a50fdb4c5ba5ull},
        {0, 0, false, {0, 9, 64, 30}, 0xc93c977bc74a7f65ull},
        {0, 0, false, {0, 9, 63, 30}, 0x54ca823a9a0fd76dull},
        {0, -6, true, {}, 0x35939dbbb0047765ull},
        {0, 5, false, {0, 0, 64, 48}, 0x2ff39df8d045cce5ull},
    };
    for (const Case& c : cases) {
        ViewFixture f(64, 48, 64, 48);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                raster::dib_set_pixel(f.desktop.dib(), x, y, pattern(y, x) ^ 0x5A5A5A, 1, false);
        f.view.set_view(1, c.pan_x, c.pan_y);
        f.view.render_rect(c.full ? nullptr : &c.part);
        raster::testing::pixel_hash h;
        h.add_dib(f.desktop.dib());
        EXPECT_EQ(h.value(), c.expected) << "pan " << c.pan_x << ", " << c.pan_y
                                         << (c.full ? " full" : " part") << ": 0x" << std::hex << h.value();
    }
}

TEST(KestFileCanvas, ShrunkPageIsCentredWithABorder) {
    ViewFixture f(64, 48, 64, 48);
    f.view.zoom_at(32, 24, zoom_direction::Out);
    ASSERT_EQ(f.view.zoom(), -2);
    f.view.render_rect(nullptr);
    raster::RECT s{0, 0, 64, 48};
    f.view.page_rect_to_screen(s);
    EXPECT_EQ(s.left, 16);
    EXPECT_EQ(s.right, 48);
    EXPECT_EQ(s.top, 12);
    EXPECT_EQ(s.bottom, 36);
    const raster::packed_dib* b = f.desktop.dib();
    EXPECT_EQ(raster::dib_get_pixel(b, 14, 20), kest_file_canvas::BORDER_COLOUR);
    EXPECT_EQ(raster::dib_get_pixel(b, 15, 20), 0xFFFFFFu);
    EXPECT_EQ(raster::dib_get_pixel(b, 49, 20), kest_file_canvas::BORDER_COLOUR);
    EXPECT_EQ(raster::dib_get_pixel(b, 30, 10), kest_file_canvas::BORDER_COLOUR);
    EXPECT_EQ(raster::dib_get_pixel(b, 30, 37), kest_file_canvas::BORDER_COLOUR);
    EXPECT_EQ(raster::dib_get_pixel(b, 16, 12), pattern(0, 0));
    EXPECT_EQ(raster::dib_get_pixel(b, 17, 13), pattern(2, 2));
}

TEST(KestFileCanvas, RotatedViewRendersThePage) {
    ViewFixture f(64, 48, 64, 48);
    f.view.set_view(1, 0, 0, 90);
    EXPECT_EQ(f.view.is_rotated(), 1);
    f.view.render_rect(nullptr);
    // A quarter turn about the centre (32, 24) takes the page centre onto itself.
    int x = 32, y = 24;
    f.view.page_to_screen(x, y);
    EXPECT_EQ(x, 32);
    EXPECT_EQ(y, 24);
    int px = 32, py = 24;
    f.view.screen_to_page(px, py);
    EXPECT_EQ(raster::dib_get_pixel(f.desktop.dib(), 32, 24), pattern(px, py));
}

TEST(KestFileCanvas, WithoutWindowOrImageNothingHappens) {
    kest_desktop desktop;
    desktop.init();
    testing::NotifyRecorder notify;
    kest_file_canvas view(&desktop, &notify);
    view.set_page_size(0, 10);
    EXPECT_FALSE(view.has_image());
    view.zoom_at(1, 1, zoom_direction::In);
    EXPECT_EQ(view.zoom(), 1);
    int dx = 5, dy = 5;
    EXPECT_EQ(view.pan_by(0, 0, dx, dy), 0);
    view.render_rect(nullptr);
    EXPECT_TRUE(notify.posts.empty());
}

}  // namespace
}  // namespace board
