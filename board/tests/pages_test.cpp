#include <gtest/gtest.h>

#include <set>

#include "board/page/kest_file_data.h"
#include "board/tests/page_fixture.h"

namespace board {
namespace {

using testing::FakeOwner;
using testing::pixel;

constexpr raster::COLORREF WHITE = 0xFFFFFF;

struct Pages {
    Pages(int w = 160, int h = 120) : list(&owner, w, h) { list.new_document(); }
    FakeOwner owner;
    kest_file_data list;
};

TEST(Pages, NewDocumentHasOneBlankPage) {
    Pages p;
    ASSERT_EQ(p.list.count(), 1);
    EXPECT_EQ(p.list.current(), 0);
    const page_node* page = p.list.current_page();
    EXPECT_EQ(page->shown, 1);
    EXPECT_EQ(page->opacity, 1.0f);
    EXPECT_EQ(page->back->picture, nullptr);
    EXPECT_EQ(page->draw->kind, layer_kind::Alpha);
    EXPECT_EQ(pixel(page->draw->colour, 5, 5), WHITE);
    EXPECT_EQ(pixel(page->draw->alpha, 5, 5), 0u);
    EXPECT_FALSE(p.owner.modified);
    const std::vector<std::uint32_t> keys = p.owner.recorder.keys();
    const std::vector<std::uint32_t> tail(keys.end() - 5, keys.end());
    EXPECT_EQ(tail, (std::vector<std::uint32_t>{NOTIFY_VIEW, NOTIFY_UNDO, NOTIFY_DOCUMENT, NOTIFY_BUTTONS,
                                                NOTIFY_PAGE}));
}

TEST(Pages, LimitsOfAddCloneAndDelete) {
    Pages p;
    EXPECT_EQ(p.list.can_delete_page(), 0);
    for (int i = 1; i < MAX_PAGES; ++i) p.list.add_page(page_position::AtEnd);
    EXPECT_EQ(p.list.count(), 10);
    EXPECT_EQ(p.list.can_add_page(), 0);
    p.list.clone_page();
    EXPECT_EQ(p.list.count(), 10);
}

TEST(Pages, DeleteSelectsTheNeighbour) {
    struct Case {
        int deleted, selected;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}}) {
        Pages p;
        p.list.add_page(page_position::AtEnd);
        p.list.add_page(page_position::AtEnd);
        std::int32_t ids[3];
        for (int i = 0; i < 3; ++i) ids[i] = p.list.page(i)->id;
        p.list.select_page(c.deleted);
        p.list.delete_page();
        EXPECT_EQ(p.list.count(), 2);
        EXPECT_EQ(p.list.current(), c.selected) << c.deleted;
        EXPECT_EQ(p.owner.dropped, std::vector<std::int32_t>{ids[c.deleted]});
        for (int i = 0; i < 2; ++i) EXPECT_NE(p.list.page(i)->id, ids[c.deleted]);
    }
}

TEST(Pages, AddInsertsAfterTheCurrentPage) {
    Pages p;
    p.list.add_page(page_position::AtEnd);
    p.list.add_page(page_position::AtEnd);
    const std::int32_t last = p.list.page(2)->id;
    p.list.select_page(0);
    p.list.add_page(page_position::AfterCurrent);
    EXPECT_EQ(p.list.current(), 1);
    EXPECT_EQ(p.list.page(3)->id, last);
    int shown = 0;
    for (int i = 0; i < p.list.count(); ++i) shown += p.list.page(i)->shown;
    EXPECT_EQ(shown, 1);
}

TEST(Pages, IdsNeverRepeat) {
    Pages p;
    std::set<std::int32_t> seen;
    for (int round = 0; round < 3; ++round) {
        p.list.new_document();
        p.list.add_page(page_position::AtEnd);
        p.list.clone_page();
        for (int i = 0; i < p.list.count(); ++i) EXPECT_TRUE(seen.insert(p.list.page(i)->id).second);
    }
}

TEST(Pages, PlacedPicturesAreCentredAndCropped) {
    Pages p(100, 80);
    raster::packed_dib* big = raster::dib_create(120, 100, true, raster::rgb(10, 20, 30));
    raster::dib_set_pixel(big, 10, 10, raster::rgb(200, 0, 0), 1, false);  // lands on (0, 0)
    p.list.place_image(big, nullptr);
    const draw_layer& d = *p.list.current_page()->draw;
    EXPECT_EQ(pixel(d.colour, 0, 0), raster::rgb(200, 0, 0));
    EXPECT_EQ(pixel(d.colour, 99, 79), raster::rgb(10, 20, 30));
    EXPECT_EQ(pixel(d.alpha, 50, 40), 255u);
    raster::dib_free(big);

    Pages q(100, 80);
    raster::packed_dib* small = raster::dib_create(20, 10, true, raster::rgb(1, 2, 3));
    q.list.place_image(small, nullptr);
    const draw_layer& e = *q.list.current_page()->draw;
    EXPECT_EQ(pixel(e.colour, 40, 35), raster::rgb(1, 2, 3));
    EXPECT_EQ(pixel(e.alpha, 39, 35), 0u);
    EXPECT_EQ(pixel(e.alpha, 60, 35), 0u);
    EXPECT_EQ(e.painted.left, 40);
    EXPECT_EQ(e.painted.right, 60);
    raster::dib_free(small);
}

TEST(Pages, ClearedInkIsNotComposed) {
    Pages p(64, 48);
    draw_layer& d = *p.list.current_page()->draw;
    draw_layer_set_pixel(d, 3, 4, raster::rgb(0, 0, 0), 1.0f);
    EXPECT_EQ(d.painted.left, 3);
    p.list.clear_page_ink();
    EXPECT_TRUE(d.painted.right == 0 && d.painted.bottom == 0);
    raster::packed_dib* target = raster::dib_create(64, 48, true, 0x123456);
    draw_layer_compose(nullptr, d, target, 1.0f);
    EXPECT_EQ(pixel(target, 3, 4), 0x123456u);
    raster::dib_free(target);
}

TEST(Pages, ComposeLaysInkOverTheBackground) {
    Pages p(64, 48);
    raster::packed_dib* bg = raster::dib_create(64, 48, true, raster::rgb(0, 0, 255));
    p.list.set_page_background(bg);
    raster::dib_free(bg);
    EXPECT_EQ(p.owner.view_resets, 1);
    draw_layer& d = *p.list.current_page()->draw;
    draw_layer_set_pixel(d, 10, 10, raster::rgb(255, 0, 0), 1.0f);
    draw_layer_blend_pixel(d, 11, 10, raster::rgb(255, 0, 0), 0.5f);
    raster::packed_dib* target = raster::dib_create(64, 48, true, 0);
    p.list.invalidate_page(-1);
    p.list.compose_dirty(target);
    EXPECT_FALSE(p.list.dirty());
    EXPECT_EQ(pixel(target, 10, 10), raster::rgb(255, 0, 0));
    EXPECT_EQ(pixel(target, 30, 30), raster::rgb(0, 0, 255));
    // Half coverage over blue: the ink pixel is pure red at alpha 127, mixed as 127 / 256.
    EXPECT_EQ(pixel(target, 11, 10), raster::rgb(126, 0, 129));
    raster::dib_free(target);
    raster::packed_dib* rendered = p.list.render_current_page();
    EXPECT_EQ(pixel(rendered, 10, 10), raster::rgb(255, 0, 0));
    raster::dib_free(rendered);
}

TEST(Pages, ThumbnailUpdatesFollowTheSamplingGrid) {
    draw_layer_ptr d = draw_layer_new(1024, 768, THUMBNAIL_WIDTH, THUMBNAIL_HEIGHT);
    ASSERT_TRUE(d);
    EXPECT_FLOAT_EQ(d->step_x, 12.8f);
    draw_layer_set_pixel(*d, 13, 0, 0, 1.0f);  // off the grid of 12
    EXPECT_EQ(pixel(d->thumb, 1, 0), WHITE);
    draw_layer_set_pixel(*d, 24, 0, 0, 1.0f);
    EXPECT_EQ(pixel(d->thumb, 1, 0), 0u);  // trunc(24 / 12.8) = 1
}

TEST(Pages, PageThumbnailShowsBackgroundAndInk) {
    Pages p(160, 120);
    raster::packed_dib* bg = raster::dib_create(160, 120, true, raster::rgb(0, 255, 0));
    p.list.set_page_background(bg);
    raster::dib_free(bg);
    draw_layer& d = *p.list.current_page()->draw;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) draw_layer_set_pixel(d, x, y, raster::rgb(255, 0, 0), 1.0f);
    p.list.refresh_page_thumbnail(0);
    EXPECT_EQ(pixel(d.thumb, 0, 0), raster::rgb(255, 0, 0));
    EXPECT_EQ(pixel(d.thumb, 60, 50), raster::rgb(0, 255, 0));
}

TEST(Pages, FitScreenRecentresInkAndBackground) {
    Pages p(100, 80);
    draw_layer& d = *p.list.current_page()->draw;
    draw_layer_set_pixel(d, 0, 0, raster::rgb(9, 9, 9), 1.0f);
    raster::packed_dib* bg = raster::dib_create(100, 80, true, raster::rgb(0, 0, 200));
    p.list.set_page_background(bg);
    raster::dib_free(bg);
    p.owner.screen_w = 140;
    p.owner.screen_h = 100;
    p.list.fit_screen();
    EXPECT_EQ(p.owner.view_width, 140);
    const page_node& page = *p.list.current_page();
    ASSERT_EQ(page.draw->width, 140);
    EXPECT_EQ(pixel(page.draw->colour, 20, 10), raster::rgb(9, 9, 9));
    EXPECT_EQ(pixel(page.draw->alpha, 0, 0), 0u);
    EXPECT_EQ(page.draw->painted.left, 20);
    EXPECT_EQ(page.draw->painted.top, 10);
    ASSERT_EQ(page.back->width, 140);
    EXPECT_EQ(pixel(page.back->picture, 5, 5), WHITE);
    EXPECT_EQ(pixel(page.back->picture, 25, 15), raster::rgb(0, 0, 200));
}

TEST(Pages, LayerMixes) {
    draw_layer_ptr d = draw_layer_new(8, 8, 0, 0);
    // Half coverage on a transparent pixel: the pure new colour at alpha 127.
    draw_layer_blend_pixel(*d, 1, 1, raster::rgb(40, 80, 120), 0.5f);
    EXPECT_EQ(pixel(d->colour, 1, 1), raster::rgb(40, 80, 120));
    EXPECT_EQ(pixel(d->alpha, 1, 1), 127u);
    // Full erase: white and transparent.
    draw_layer_erase_pixel(*d, 1, 1, 1.0f);
    EXPECT_EQ(pixel(d->colour, 1, 1), WHITE);
    EXPECT_EQ(pixel(d->alpha, 1, 1), 0u);
    // Partial erase lowers alpha only.
    draw_layer_set_pixel(*d, 2, 2, 0, 1.0f);
    draw_layer_erase_pixel(*d, 2, 2, 0.25f);
    EXPECT_EQ(pixel(d->alpha, 2, 2), 191u);
    EXPECT_EQ(draw_layer_set_pixel(*d, 8, 0, 0, 1.0f), 0);
}

TEST(Pages, ErasingThroughRegions) {
    auto inked = [] {
        draw_layer_ptr d = draw_layer_new(40, 30, 0, 0);
        for (int y = 5; y < 20; ++y)
            for (int x = 5; x < 30; ++x) draw_layer_set_pixel(*d, x, y, raster::rgb(1, 2, 3), 1.0f);
        return d;
    };
    // A rectangle covering all the ink clears the layer outright; the per-pixel path must agree.
    const raster::dib_point cover[4] = {{0, 0}, {35, 0}, {35, 25}, {0, 25}};
    raster::rgn_region* all = raster::rgn_from_polygon(cover, 4);
    ASSERT_NE(all, nullptr);
    draw_layer_ptr a = inked();
    EXPECT_EQ(draw_layer_region_or_null(*a, all), nullptr);
    draw_layer_erase_region(*a, all, 1.0f);
    EXPECT_TRUE(a->painted.right == 0);
    const raster::dib_point pentagon[5] = {{0, 0}, {36, 0}, {38, 14}, {36, 28}, {0, 28}};
    raster::rgn_region* around = raster::rgn_from_polygon(pentagon, 5);
    draw_layer_ptr b = inked();
    EXPECT_EQ(draw_layer_region_or_null(*b, around), around);  // not a rectangle: erased pixel by pixel
    draw_layer_erase_region(*b, around, 1.0f);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            ASSERT_EQ(pixel(a->alpha, x, y), pixel(b->alpha, x, y));
            ASSERT_EQ(pixel(a->colour, x, y), pixel(b->colour, x, y));
        }
    raster::rgn_free(all);
    raster::rgn_free(around);

    // A smaller rectangle erases only what it holds.
    const raster::dib_point part[4] = {{10, 8}, {20, 8}, {20, 12}, {10, 12}};
    raster::rgn_region* some = raster::rgn_from_polygon(part, 4);
    draw_layer_ptr c = inked();
    EXPECT_EQ(draw_layer_region_or_null(*c, some), some);
    draw_layer_erase_region(*c, some, 1.0f);
    EXPECT_EQ(pixel(c->alpha, 15, 10), 0u);
    EXPECT_EQ(pixel(c->alpha, 25, 10), 255u);
    EXPECT_EQ(pixel(c->alpha, 15, 15), 255u);
    raster::rgn_free(some);
}

TEST(Pages, PlotCellsPaintsTheRim) {
    draw_layer_ptr d = draw_layer_new(40, 30, 0, 0);
    const raster::dib_point tri[3] = {{5, 5}, {30, 8}, {12, 25}};
    raster::rgn_region* r = raster::rgn_from_polygon(tri, 3);
    ASSERT_NE(r, nullptr);
    ASSERT_GT(r->cell_count, 0);
    draw_layer_plot_cells(*d, r, raster::rgb(0, 0, 0), 1.0f, nullptr, nullptr);
    int inked = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) inked += pixel(d->alpha, x, y) != 0;
    EXPECT_GT(inked, 0);
    EXPECT_GT(d->painted.right, d->painted.left);
    raster::rgn_free(r);
}

}  // namespace
}  // namespace board
