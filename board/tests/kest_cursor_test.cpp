#include "board/desk/kest_cursor.h"

#include <gtest/gtest.h>

#include <vector>

#include "board/tests/skin_folder.h"
#include "wbkit/base/app_state.h"

namespace board {
namespace {

class FakeCursorHost : public cursor_host {
public:
    void invalidate(const raster::RECT& r) override { invalidated.push_back(r); }
    bool point_on_page(int x, int y) const override { return x >= 0 && y >= 0 && x < 200 && y < 150; }
    bool panel_at(int x, int y) const override {
        return x >= panel.left && x < panel.right && y >= panel.top && y < panel.bottom;
    }
    bool panel_meets(const raster::RECT& r) const override {
        return r.left < panel.right && panel.left < r.right && r.top < panel.bottom && panel.top < r.bottom;
    }
    void show_system_cursor(bool shown) override {
        if (shown != system_shown) ++changes;
        system_shown = shown;
    }

    std::vector<raster::RECT> invalidated;
    raster::RECT panel{150, 0, 200, 50};
    bool system_shown = true;
    int changes = 0;
};

bool same(const raster::RECT& a, const raster::RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class CursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        app_ui() = app_ui_state{};
        app_ui().ready = true;
        // "pen": two 32 x 32 frames, visible over (4, 6)-(14, 30).
        ASSERT_TRUE(
            skins.write_strip("RES/cursor/pen.jpg", "RES/cursor/pena.bmp", 2, 32, 32, {4, 6, 14, 30}));
        ASSERT_TRUE(
            skins.write_strip("RES/cursor/zoomin.jpg", "RES/cursor/zoomina.bmp", 4, 24, 24, {0, 0, 24, 24}));
    }
    void TearDown() override { app_ui() = app_ui_state{}; }

    testing::SkinFolder skins;
    FakeCursorHost host;
};

TEST_F(CursorTest, LoadNeedsBothFilesOfAgreeingSize) {
    kest_cursor_board c;
    EXPECT_EQ(c.load("pen", 1, 28), 1);
    EXPECT_TRUE(c.loaded());
    EXPECT_EQ(c.hot_x(), 1);
    EXPECT_EQ(c.hot_y(), 28);
    EXPECT_EQ(c.load("rub", 8, 29), 0);  // no files
    EXPECT_FALSE(c.loaded());
    ASSERT_TRUE(skins.write("RES/cursor/half.jpg", raster::dib_create(64, 32, true, 0)));
    EXPECT_EQ(c.load("half", 0, 0), 0);  // mask missing
    // A mask of another size than the picture's frames is refused, not drawn out of the strip.
    ASSERT_TRUE(skins.write("RES/cursor/halfa.bmp", raster::dib_create(40, 32, false, 255)));
    EXPECT_EQ(c.load("half", 0, 0), 0);
}

TEST_F(CursorTest, BoardCursorFollowsThePointerAndHidesTheSystemCursor) {
    kest_cursor_board c;
    ASSERT_EQ(c.load("pen", 1, 28), 1);
    c.move(host, 50, 60);
    EXPECT_TRUE(c.shown());
    EXPECT_FALSE(host.system_shown);
    EXPECT_EQ(c.left(), 49);
    EXPECT_EQ(c.top(), 32);
    ASSERT_EQ(host.invalidated.size(), 1u);
    EXPECT_TRUE(same(host.invalidated[0], {49 + 4, 32 + 6, 49 + 14, 32 + 30}));  // the mask's box
    host.invalidated.clear();
    c.move(host, 60, 60);  // old and new rectangles
    ASSERT_EQ(host.invalidated.size(), 2u);
    EXPECT_TRUE(same(host.invalidated[0], {53, 38, 63, 62}));
    EXPECT_TRUE(same(host.invalidated[1], {63, 38, 73, 62}));
    host.invalidated.clear();
    c.move(host, 60, 60);  // unchanged: only the old rectangle
    EXPECT_EQ(host.invalidated.size(), 1u);

    c.move(host, 160, 20);  // over a panel: the system cursor instead
    EXPECT_FALSE(c.shown());
    EXPECT_TRUE(host.system_shown);
    EXPECT_EQ(c.left(), 0);
    c.move(host, 60, 60);
    EXPECT_TRUE(c.shown());
    EXPECT_FALSE(host.system_shown);
    c.move(host, 500, 60);  // off the page
    EXPECT_FALSE(c.shown());
    EXPECT_EQ(host.changes, 4);  // balanced: one change per switch
}

TEST_F(CursorTest, BoardCursorNeedsStartUpAndNoPanelDrag) {
    kest_cursor_board c;
    ASSERT_EQ(c.load("pen", 1, 28), 1);
    app_ui().ready = false;
    c.move(host, 50, 60);
    EXPECT_FALSE(c.shown());
    app_ui().ready = true;
    app_ui().panel_capture = true;
    c.move(host, 50, 60);
    EXPECT_FALSE(c.shown());
    app_ui().panel_capture = false;
    c.move(host, 50, 60);
    EXPECT_TRUE(c.shown());
}

TEST_F(CursorTest, SecondFrameWhileTheButtonIsDown) {
    kest_cursor_board c;
    ASSERT_EQ(c.load("pen", 0, 0), 1);
    c.move(host, 10, 10);
    raster::packed_dib* buffer = raster::dib_create(200, 150, true, 0xFFFFFF);
    c.paint(buffer, nullptr);
    const raster::COLORREF up = raster::dib_get_pixel(buffer, 10 + 8, 10 + 10);
    app_ui().button_down = true;
    EXPECT_EQ(c.frame(), 1);
    c.paint(buffer, nullptr);
    const raster::COLORREF down = raster::dib_get_pixel(buffer, 10 + 8, 10 + 10);
    EXPECT_NE(up, down);
    EXPECT_NE(up, 0xFFFFFFu);
    EXPECT_EQ(raster::dib_get_pixel(buffer, 10 + 20, 10 + 10), 0xFFFFFFu);  // outside the mask
    raster::dib_free(buffer);
}

TEST_F(CursorTest, ToolCursorKeepsItsImageOverPanelsWhileDragging) {
    kest_cursor_tool t;
    ASSERT_EQ(t.load("zoomin", 1, 12, 12), 1);
    EXPECT_EQ(t.frames(), 4);
    t.move(host, 160, 20);
    EXPECT_FALSE(t.shown());
    app_ui().button_down = true;
    t.move(host, 160, 20);
    EXPECT_TRUE(t.shown());
    EXPECT_EQ(t.frame(), 1);
    t.key_down(host, true);
    EXPECT_EQ(t.frame_offset(), 2);
    EXPECT_EQ(t.frame(), 3);
    t.key_up(host, true);  // Ctrl still held
    EXPECT_EQ(t.frame_offset(), 2);
    t.key_up(host, false);
    EXPECT_EQ(t.frame_offset(), 0);

    kest_cursor_tool two;
    ASSERT_EQ(two.load("pen", 0, 1, 28), 1);
    two.move(host, 50, 50);
    two.key_down(host, true);
    EXPECT_EQ(two.frame_offset(), 0);  // only four-frame cursors change with Ctrl
}

TEST_F(CursorTest, HideAllShowsTheSystemCursorAndReportsInvalidation) {
    kest_cursor cursor;
    cursor.init();
    EXPECT_EQ(cursor.kind(), cursor_kind::None);
    ASSERT_EQ(cursor.board().load("pen", 1, 28), 1);
    cursor.set_kind(cursor_kind::Board);
    cursor.board().move(host, 50, 60);
    EXPECT_TRUE(cursor.visible(host));
    cursor.board().move(host, 149, 40);  // shown, but its rectangle reaches under the panel
    EXPECT_TRUE(cursor.board().shown());
    EXPECT_FALSE(cursor.visible(host));
    host.invalidated.clear();
    EXPECT_EQ(cursor.hide_all(host, true), 1);
    EXPECT_EQ(host.invalidated.size(), 1u);
    EXPECT_TRUE(host.system_shown);
    EXPECT_FALSE(cursor.board().shown());
    EXPECT_EQ(cursor.board().left(), 0);
    EXPECT_EQ(cursor.hide_all(host, true), 0);
    EXPECT_TRUE(cursor.rect().right <= cursor.rect().left);
}

}  // namespace
}  // namespace board
