#include "board/tools/shape_regions.h"

#include <gtest/gtest.h>

#include "board/document/kest_file.h"
#include "board/tests/notify_recorder.h"
#include "board/view/kest_file_canvas.h"

namespace board {
namespace {

constexpr platform::WindowId WINDOW = 3;

// A 64 x 48 page seen through its view over a back buffer of the same size.
struct Board {
    Board() : doc(setup()) {
        desktop.init();
        desktop.attach(WINDOW, 64, 48);
        doc.init();
        doc.attach_window(WINDOW);
    }
    document_setup setup() {
        document_setup s;
        s.make_view = [this] { return make_file_canvas(&desktop, &notify); };
        s.notify = &notify;
        s.screen_width = 64;
        s.screen_height = 48;
        return s;
    }
    kest_file_canvas& view() { return *dynamic_cast<kest_file_canvas*>(doc.view()); }

    kest_desktop desktop;
    testing::NotifyRecorder notify;
    kest_file doc;
};

TEST(RegionToPage, AtZoomOneOnlyMoves) {
    Board b;
    raster::rgn_region* r = raster::rgn_ellipse(30, 20, 10, 6);
    ASSERT_NE(r, nullptr);
    const int x = r->x, y = r->y, w = r->width;
    raster::rgn_region* moved = region_to_page(b.view(), r);
    EXPECT_EQ(moved, r);
    EXPECT_EQ(moved->x, x);  // page = back buffer here
    EXPECT_EQ(moved->y, y);
    EXPECT_EQ(moved->width, w);
    raster::rgn_free(moved);
}

TEST(RegionToPage, AtZoomTwoAnEllipseHasHalfTheRadii) {
    Board b;
    b.view().set_view(2, 0, 0);
    raster::rgn_region* r = raster::rgn_ellipse(40, 30, 20, 12);
    raster::rgn_region* page = region_to_page(b.view(), r);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->kind, raster::RGN_KIND_ELLIPSE);
    EXPECT_EQ(page->params[0], 20);
    EXPECT_EQ(page->params[1], 15);
    EXPECT_EQ(page->params[2], 10);
    EXPECT_EQ(page->params[3], 6);
    raster::rgn_free(page);

    const raster::dib_point triangle[] = {{10, 10}, {50, 10}, {30, 40}};
    page = region_to_page(b.view(), raster::rgn_from_polygon(triangle, 3));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(raster::rgn_is_inside(page, 15, 8));
    EXPECT_FALSE(raster::rgn_is_inside(page, 30, 15));
    raster::rgn_free(page);
}

TEST(RegionToPage, ShapelessRegionsAreResampled) {
    Board b;
    b.view().set_view(2, 0, 0);
    raster::rgn_region* r = raster::rgn_ellipse(40, 30, 20, 12);
    raster::rgn_clear_shape(r);
    ASSERT_EQ(r->kind, raster::RGN_KIND_NONE);
    raster::rgn_region* page = region_to_page(b.view(), r);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(raster::rgn_is_inside(page, 20, 15));
    EXPECT_FALSE(raster::rgn_is_inside(page, 40, 30));
    raster::rgn_free(page);
    EXPECT_EQ(region_to_page(b.view(), nullptr), nullptr);
}

TEST(EllipseBand, InvertsTheEdgeOnly) {
    raster::packed_dib* dib = raster::dib_create(64, 48, true, 0xFFFFFF);
    app_draw_ellipse_band(0, 10, 24, 32, dib);
    for (int x = 0; x < 64; ++x) ASSERT_EQ(raster::dib_get_pixel(dib, x, 24), 0xFFFFFFu);
    app_draw_ellipse_band(20, 10, 24, 32, dib);
    EXPECT_EQ(raster::dib_get_pixel(dib, 32, 24), 0xFFFFFFu);
    int changed = 0;
    for (int x = 10; x <= 14; ++x) changed += raster::dib_get_pixel(dib, x, 24) != 0xFFFFFF;
    EXPECT_GT(changed, 0);
    raster::dib_free(dib);
}

int changed_pixels(const raster::packed_dib* dib, raster::COLORREF background) {
    int n = 0;
    for (int y = 0; y < raster::dib_height(dib); ++y)
        for (int x = 0; x < raster::dib_width(dib); ++x) n += raster::dib_get_pixel(dib, x, y) != background;
    return n;
}

TEST(SelectionOutline, PlotsTheEdgeInInvertedPixels) {
    Board b;
    raster::rgn_region* selection = raster::rgn_ellipse(30, 20, 10, 8);
    raster::packed_dib* buffer = raster::dib_create(64, 48, true, 0xFFFFFF);
    selection_outline_plot(selection, b.view(), buffer, nullptr);
    EXPECT_GT(changed_pixels(buffer, 0xFFFFFF), 20);
    EXPECT_EQ(raster::dib_get_pixel(buffer, 30, 20), 0xFFFFFFu);  // the inside stays
    EXPECT_EQ(raster::dib_get_pixel(buffer, 5, 5), 0xFFFFFFu);
    raster::dib_fill(buffer, 0xFFFFFF);
    const raster::RECT elsewhere{50, 40, 64, 48};
    selection_outline_plot(selection, b.view(), buffer, &elsewhere);  // box does not meet the target
    EXPECT_EQ(changed_pixels(buffer, 0xFFFFFF), 0);

    b.view().set_view(2, 0, 0);  // zoomed: the outline of the shape, at the mapped place
    selection_outline_plot(selection, b.view(), buffer, nullptr);
    EXPECT_GT(changed_pixels(buffer, 0xFFFFFF), 0);
    raster::dib_fill(buffer, 0xFFFFFF);
    raster::rgn_clear_shape(selection);  // no shape: edge cells at half opacity
    selection_outline_plot(selection, b.view(), buffer, nullptr);
    EXPECT_GT(changed_pixels(buffer, 0xFFFFFF), 0);
    EXPECT_EQ(changed_pixels(buffer, 0x000000), 64 * 48);  // never fully inverted
    selection_outline_plot(nullptr, b.view(), buffer, nullptr);
    raster::rgn_free(selection);
    raster::dib_free(buffer);
}

}  // namespace
}  // namespace board
