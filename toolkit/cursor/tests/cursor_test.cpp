#include <gtest/gtest.h>

#include "board/board_services.h"
#include "board/desk/kest_cursor.h"
#include "toolkit/funpanels/kest_fun_panels.h"
#include "toolkit/panelwidgets/kest_common_canvas.h"
#include "toolkit/panelwidgets/tests/widget_fixture.h"

namespace wb = platform::wb;

namespace {

// Pixels of the back buffer inside the rectangle that are not the white page.
int inked(const raster::RECT& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const std::uint8_t* p = raster::dib_pixel_ptr(app_back_buffer(), x, y);
            if (p && (p[0] != 0xFF || p[1] != 0xFF || p[2] != 0xFF)) ++n;
        }
    return n;
}

class SoftwareCursor : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        app_set_board_maker(&kest_make_board);
    }
    void TearDown() override {
        WidgetFixture::TearDown();
        app_set_board_maker(nullptr);
    }
    board::kest_cursor* cursor() { return board::board_app().cursor; }
    void deliver(std::uint32_t msg, std::uintptr_t w, int x, int y) {
        window()->deliver(msg, w, wb::make_point_lparam(x, y));
    }
    void repaint() {
        window()->invalidate(nullptr);
        window()->update_now();
    }
    bool system_cursor_shown() const { return m_system.cursor_count() >= 0; }
};

}  // namespace

TEST_F(SoftwareCursor, ThePenImageFollowsThePointerOverThePageAndGivesWayOverAPanel) {
    ASSERT_TRUE(start());
    ASSERT_NE(cursor(), nullptr);
    // The board starts with the pen: its image is the board cursor.
    ASSERT_EQ(cursor()->kind(), board::cursor_kind::Board);
    ASSERT_TRUE(cursor()->board().loaded());

    deliver(wb::WM_MOUSEMOVE, 0, 640, 400);
    ASSERT_TRUE(cursor()->board().shown());
    EXPECT_EQ(cursor()->board().left(), 640 - cursor()->board().hot_x());
    EXPECT_EQ(cursor()->board().top(), 400 - cursor()->board().hot_y());
    EXPECT_FALSE(system_cursor_shown());
    repaint();
    const raster::RECT at = cursor()->rect();
    EXPECT_GT(inked(at), 0);

    // Over the function panel the system cursor shows and the image leaves the page.
    const app_win_body* f = frame();
    deliver(wb::WM_MOUSEMOVE, 0, f->x() + f->width() / 2, f->y() + f->height() / 2);
    EXPECT_FALSE(cursor()->board().shown());
    EXPECT_TRUE(system_cursor_shown());
    repaint();
    EXPECT_EQ(inked(at), 0);

    // Back on the page the image returns, its second frame while the button is held.
    deliver(wb::WM_MOUSEMOVE, 0, 640, 400);
    EXPECT_FALSE(system_cursor_shown());
    deliver(wb::WM_LBUTTONDOWN, 1, 640, 400);
    EXPECT_EQ(cursor()->board().frame(), 1);
    deliver(wb::WM_LBUTTONUP, 0, 640, 400);
    EXPECT_EQ(cursor()->board().frame(), 0);
    EXPECT_EQ(m_system.cursor_count(), -1);  // one hide for all those moves

    app_finish();
    EXPECT_EQ(board::board_app().cursor, nullptr);
    EXPECT_TRUE(system_cursor_shown());
}

TEST_F(SoftwareCursor, AViewOperationShowsItsOwnImage) {
    ASSERT_TRUE(start());
    // The full panel's zoom-in button starts the operation with the "zoomin" cursor.
    app_win_body* f = frame();
    deliver(wb::WM_LBUTTONDOWN, 1, f->x() + 30, f->y() + 40);
    deliver(wb::WM_LBUTTONUP, 0, f->x() + 30, f->y() + 40);
    ASSERT_NE(dynamic_cast<kest_fun1*>(app_glb().panels->find(KEST_PANEL_FUN)->panel->content()), nullptr);
    f = frame();
    deliver(wb::WM_LBUTTONDOWN, 1, f->x() + 27 + 5, f->y() + 293 + 5);
    deliver(wb::WM_LBUTTONUP, 0, f->x() + 27 + 5, f->y() + 293 + 5);
    ASSERT_EQ(app_glb().board_sub_mode, 2);
    ASSERT_EQ(cursor()->kind(), board::cursor_kind::Tool);
    deliver(wb::WM_MOUSEMOVE, 0, 700, 300);
    ASSERT_TRUE(cursor()->tool().shown());
    EXPECT_FALSE(system_cursor_shown());
    repaint();
    EXPECT_GT(inked(cursor()->rect()), 0);
}
