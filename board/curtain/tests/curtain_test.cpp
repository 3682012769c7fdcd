// The screen curtain on the generated skins: edge handles 60 x 14 (two frames of 120 x 14), close
// buttons 20 x 20 (three frames of 60 x 20), on a 640 x 480 screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "board/board_services.h"
#include "board/curtain/kest_fun_mask.h"
#include "board/curtain/kest_fun_spot1.h"
#include "board/document/kest_file.h"
#include "board/tests/notify_recorder.h"
#include "platform/clock.h"
#include "platform/message.h"
#include "platform/whiteboard/wb_fake.h"
#include "raster/dib/packed_dib.h"
#include "wbkit/base/app_config.h"
#include "wbkit/base/app_state.h"
#include "wbkit/panels/app_win.h"

namespace board {
namespace {

struct RecordingShell : board_shell {
    std::vector<int> modes;
    void set_board_sub_mode(int mode) override { modes.push_back(mode); }
};

class Curtain : public ::testing::Test {
protected:
    void SetUp() override {
        const char* stage = std::getenv("QB_STAGE_DIR");
        ASSERT_NE(stage, nullptr);
        std::snprintf(app_paths().install_root, APP_PATH_CHARS, "%s/", stage);
        std::snprintf(app_paths().fallback_root, APP_PATH_CHARS, "%s/", stage);
        board_services& app = board_app();
        app = board_services{};
        app.document = &doc;
        app.shell = &shell;
        app.panels = &panels;
        app.notify = &notify;
        app_ui().ready = true;
        auto body = std::make_unique<app_win_body>();
        body->id = 7;
        node = panels.add(std::make_unique<app_win>(std::move(body)));
        node->panel->visible = true;
    }
    void TearDown() override {
        board_app() = board_services{};
        app_ui() = app_ui_state{};
        app_paths().install_root[0] = 0;
        app_paths().fallback_root[0] = 0;
    }
    static document_setup setup() {
        document_setup s;
        s.screen_width = 640;
        s.screen_height = 480;
        return s;
    }

    testing::NotifyRecorder notify;
    kest_file doc{setup()};
    RecordingShell shell;
    app_win_manager panels;
    app_win_node* node = nullptr;
};

TEST_F(Curtain, ActivationCoversTheScreenTakesTheBoardAndLaysOutTheButtons) {
    {
        kest_fun_mask mask;
        ASSERT_EQ(mask.activate(), 1);
        EXPECT_EQ(mask.curtain(), (app_rect{0, 0, 640, 480}));
        EXPECT_EQ(shell.modes, std::vector<int>{1});
        EXPECT_FALSE(node->panel->visible);
        // l = (640 - 20 - 60) / 2 = 280, m = (14 - 20) / 2 = -3, f = (480 - 20 - 60) / 2 = 200.
        EXPECT_EQ(mask.edge(kest_fun_mask::TOP).get_rect(), (app_rect{280, 0, 340, 14}));
        EXPECT_EQ(mask.close_button(kest_fun_mask::TOP).get_rect(), (app_rect{340, -3, 360, 17}));
        EXPECT_EQ(mask.edge(kest_fun_mask::BOTTOM).get_rect(), (app_rect{280, 466, 340, 480}));
        EXPECT_EQ(mask.close_button(kest_fun_mask::BOTTOM).get_rect(), (app_rect{340, 463, 360, 483}));
        EXPECT_EQ(mask.edge(kest_fun_mask::LEFT).get_rect(), (app_rect{0, 200, 14, 260}));
        EXPECT_EQ(mask.close_button(kest_fun_mask::LEFT).get_rect(), (app_rect{-3, 260, 17, 280}));
        EXPECT_EQ(mask.edge(kest_fun_mask::RIGHT).get_rect(), (app_rect{626, 200, 640, 260}));
        EXPECT_EQ(mask.close_button(kest_fun_mask::RIGHT).get_rect(), (app_rect{623, 260, 643, 280}));
    }
    // Leaving gives the board back and shows the panels again.
    EXPECT_EQ(shell.modes, (std::vector<int>{1, 0}));
    EXPECT_TRUE(node->panel->visible);
}

TEST_F(Curtain, MissingSkinRefusesTheTool) {
    app_paths().install_root[0] = 0;
    std::snprintf(app_paths().fallback_root, APP_PATH_CHARS, "/nonexistent/");
    {
        kest_fun_mask mask;
        EXPECT_EQ(mask.activate(), 0);
    }
    EXPECT_TRUE(shell.modes.empty());  // never taken, never given back
}

TEST_F(Curtain, TopHandleDragStopsAtTheMinimumHeight) {
    kest_fun_mask mask;
    ASSERT_EQ(mask.activate(), 1);
    // Minimum height 2b + e + a = 28 + 20 + 60 = 108.
    ASSERT_EQ(mask.on_button_down(nullptr, 300, 5, 0), 1);
    EXPECT_EQ(mask.drag_mode(), 1);
    EXPECT_EQ(mask.on_move(nullptr, 300, 105, 0), 1);
    EXPECT_EQ(mask.curtain(), (app_rect{0, 100, 640, 480}));
    EXPECT_EQ(mask.on_move(nullptr, 300, 377, 0), 1);  // height 108: still allowed
    EXPECT_EQ(mask.curtain().top, 372);
    EXPECT_EQ(mask.on_move(nullptr, 300, 378, 0), 0);  // 107: refused, the last size stays
    EXPECT_EQ(mask.curtain().top, 372);
    EXPECT_EQ(mask.on_move(nullptr, 300, -50, 0), 1);  // above the screen: cut to it
    EXPECT_EQ(mask.curtain().top, 0);
    EXPECT_EQ(mask.on_button_up(nullptr, 300, -50, 0), 1);
    EXPECT_EQ(mask.drag_mode(), 0);
}

TEST_F(Curtain, RightHandleDragStopsAtTheMinimumWidth) {
    kest_fun_mask mask;
    ASSERT_EQ(mask.activate(), 1);
    // Minimum width d + 2b + a = 20 + 28 + 60 = 108.
    ASSERT_EQ(mask.on_button_down(nullptr, 630, 230, 0), 1);
    EXPECT_EQ(mask.on_move(nullptr, 98, 230, 0), 1);
    EXPECT_EQ(mask.curtain().right, 108);
    EXPECT_EQ(mask.on_move(nullptr, 97, 230, 0), 0);
    EXPECT_EQ(mask.curtain().right, 108);
}

TEST_F(Curtain, MoveDragIsNotKeptOnTheScreen) {
    kest_fun_mask mask;
    ASSERT_EQ(mask.activate(), 1);
    mask.set_curtain(app_rect{100, 100, 300, 300});
    ASSERT_EQ(mask.on_button_down(nullptr, 150, 150, 0), 1);
    EXPECT_EQ(mask.drag_mode(), 2);
    EXPECT_EQ(mask.on_move(nullptr, 10, 20, 0), 1);
    EXPECT_EQ(mask.curtain(), (app_rect{-40, -30, 160, 170}));
    EXPECT_EQ(mask.on_move(nullptr, 10, 20, 0), 0);  // no change, nothing to repaint
    EXPECT_EQ(mask.edge(kest_fun_mask::TOP).get_rect().top, -30);
    mask.on_button_up(nullptr, 10, 20, 0);
    EXPECT_EQ(mask.on_button_down(nullptr, 400, 400, 0), 0);  // outside: nothing
}

TEST_F(Curtain, OverlayBlacksOutTheCurtainAndDrawsItsButtons) {
    kest_fun_mask mask;
    ASSERT_EQ(mask.activate(), 1);
    mask.set_curtain(app_rect{-40, 100, 300, 400});
    raster::packed_dib* buffer = raster::dib_create(640, 480, true, 0xFFFFFF);
    ASSERT_NE(buffer, nullptr);
    mask.paint_overlay(buffer, raster::RECT{0, 0, 640, 480});
    EXPECT_EQ(raster::dib_get_pixel(buffer, 0, 150), 0x000000u);
    EXPECT_EQ(raster::dib_get_pixel(buffer, 299, 399), 0x000000u);
    EXPECT_EQ(raster::dib_get_pixel(buffer, 300, 150), 0xFFFFFFu);
    EXPECT_EQ(raster::dib_get_pixel(buffer, 100, 99), 0xFFFFFFu);
    const app_rect handle = mask.edge(kest_fun_mask::TOP).get_rect();
    EXPECT_NE(raster::dib_get_pixel(buffer, (handle.left + handle.right) / 2, handle.top + 7), 0x000000u);
    raster::dib_free(buffer);
}

TEST_F(Curtain, HintsOverHandlesAndCloseButtons) {
    kest_fun_mask mask;
    ASSERT_EQ(mask.activate(), 1);
    app_hint hint;
    ASSERT_EQ(mask.hint_at(310, 7, hint), 1);
    EXPECT_STREQ(hint.text, "mask_move");
    EXPECT_EQ(hint.x, 310);
    EXPECT_EQ(hint.y, 16);
    ASSERT_EQ(mask.hint_at(350, 7, hint), 1);
    EXPECT_STREQ(hint.text, "mask_close");
    EXPECT_EQ(mask.hint_at(320, 240, hint), 0);
    mask.on_button_down(nullptr, 310, 7, 0);
    EXPECT_EQ(mask.hint_at(310, 7, hint), 0);  // not while dragging
}

// ---- spotlight (bar 160 x 30, buttons 24 x 24 of strips of 72 x 24)

using Spotlight = Curtain;

raster::packed_dib* pattern(int w, int h) {
    raster::packed_dib* dib = raster::dib_create(w, h, true, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = raster::dib_pixel_ptr(dib, x, y);
            p[0] = 7;                      // blue
            p[1] = std::uint8_t(y % 256);  // green
            p[2] = std::uint8_t(x % 256);  // red
        }
    return dib;
}

void click(kest_fun_spot1& spot, int button) {
    const app_rect r = spot.spot_button(button).get_rect();
    spot.on_button_down(nullptr, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 0);
    spot.on_button_up(nullptr, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 0);
}

TEST_F(Spotlight, ActivationCentresTheSpotAndPutsTheBarBelowIt) {
    {
        kest_fun_spot1 spot;
        ASSERT_EQ(spot.activate(), 1);
        EXPECT_EQ(spot.radius(), 80);  // max(640, 480) / 8
        EXPECT_EQ(spot.centre_x(), 320);
        EXPECT_EQ(spot.centre_y(), 240);
        // The generated bar is 270 x 48.
        EXPECT_EQ(spot.bar().get_rect(), (app_rect{185, 320, 455, 368}));
        EXPECT_EQ(spot.spot_button(0).get_rect().left, 206);
        EXPECT_EQ(spot.spot_button(0).get_rect().top, 337);
        EXPECT_EQ(spot.spot_button(3).get_rect().left, 420);
        EXPECT_EQ(shell.modes, std::vector<int>{1});
        EXPECT_FALSE(node->panel->visible);
        // Near the bottom the bar goes above the spot, near both edges it stays on the screen.
        spot.set_spot(630, 470, 80, 1);
        EXPECT_EQ(spot.bar().get_rect(), (app_rect{370, 342, 640, 390}));
        spot.set_spot(700, -20, 80, 1);  // clamped into the screen
        EXPECT_EQ(spot.centre_x(), 640);
        EXPECT_EQ(spot.centre_y(), 0);
    }
    EXPECT_EQ(shell.modes, (std::vector<int>{1, 0}));
    EXPECT_TRUE(node->panel->visible);
}

TEST_F(Spotlight, ResizeNeverGoesBelowFiftyAndMoveTakesTheGrabbedPoint) {
    kest_fun_spot1 spot;
    ASSERT_EQ(spot.activate(), 1);
    ASSERT_EQ(spot.on_button_down(nullptr, 320 + 70, 240, 0), 1);  // on the rim band: resize
    EXPECT_EQ(spot.drag_mode(), 2);
    EXPECT_EQ(spot.on_move(nullptr, 330, 240, 0), 1);
    spot.on_button_up(nullptr, 330, 240, 0);
    EXPECT_EQ(spot.radius(), 50);
    ASSERT_EQ(spot.on_button_down(nullptr, 320 + 10, 240 + 5, 0), 1);  // inside the rim: move
    EXPECT_EQ(spot.drag_mode(), 1);
    EXPECT_EQ(spot.on_move(nullptr, 110, 105, 0), 1);
    EXPECT_EQ(spot.on_move(nullptr, 110, 105, 0), 0);
    spot.on_button_up(nullptr, 110, 105, 0);
    EXPECT_EQ(spot.centre_x(), 100);
    EXPECT_EQ(spot.centre_y(), 100);
    EXPECT_EQ(spot.drag_mode(), 0);
}

TEST_F(Spotlight, MagnificationButtonsDoubleHalveAndDisableAtTheEnds) {
    kest_fun_spot1 spot;
    ASSERT_EQ(spot.activate(), 1);
    EXPECT_EQ(spot.spot_button(kest_fun_spot1::REDUCE).state(), kest_fun_spot1::DISABLED);
    EXPECT_EQ(spot.spot_button(kest_fun_spot1::MAGNIFY).state(), kest_fun_spot1::NORMAL);
    for (int expected : {2, 4, 8, 16, 32}) {
        click(spot, kest_fun_spot1::MAGNIFY);
        EXPECT_EQ(spot.magnification(), expected);
    }
    EXPECT_EQ(spot.spot_button(kest_fun_spot1::MAGNIFY).state(), kest_fun_spot1::DISABLED);
    click(spot, kest_fun_spot1::MAGNIFY);  // disabled: nothing, not even a drag
    EXPECT_EQ(spot.magnification(), 32);
    click(spot, kest_fun_spot1::REDUCE);
    EXPECT_EQ(spot.magnification(), 16);
    click(spot, kest_fun_spot1::ONE);
    EXPECT_EQ(spot.magnification(), 1);
    app_hint hint;
    const app_rect r = spot.spot_button(kest_fun_spot1::REDUCE).get_rect();
    EXPECT_EQ(spot.hint_at(r.left + 2, r.top + 2, hint), 2);  // a disabled button says so
    EXPECT_STREQ(hint.text, "spot_but2");
}

TEST_F(Spotlight, LensEnlargesAroundTheCentreWithTheRimGradient) {
    kest_fun_spot1 spot;
    ASSERT_EQ(spot.activate(), 1);
    spot.set_spot(320, 240, 80, 2);
    raster::packed_dib* buffer = pattern(640, 480);
    spot.paint_overlay(buffer, raster::RECT{0, 0, 640, 480});
    const raster::packed_dib* lens = spot.lens();
    ASSERT_NE(lens, nullptr);
    ASSERT_EQ(raster::dib_width(lens), 160);
    // (dx, dy) = (10, 6) reads the board at the centre + (5, 3).
    EXPECT_EQ(raster::dib_get_pixel(lens, 90, 86), raster::rgb(325 % 256, 243, 7));
    // (-9, -9): the division truncates towards zero, so the board at the centre - (4, 4).
    EXPECT_EQ(raster::dib_get_pixel(lens, 80 - 9, 80 - 9), raster::rgb(316 % 256, 236, 7));
    EXPECT_EQ(raster::dib_get_pixel(lens, 80, 0), SPOT_RIM_COLOUR);  // the border: the full rim colour
    EXPECT_EQ(raster::dib_get_pixel(lens, 80, 15), 0x000000u);       // where the rim begins: black
    const int g = int(std::sqrt(7.0 / 15.0) * 0xC0);                 // 7 pixels into the rim
    EXPECT_EQ(raster::dib_get_pixel(lens, 80, 8), raster::rgb(g, g, g));
    // Outside the spot the board is black; the lens is pasted over the spot.
    EXPECT_EQ(raster::dib_get_pixel(buffer, 10, 10), 0x000000u);
    EXPECT_EQ(raster::dib_get_pixel(buffer, 330, 246), raster::rgb(325 % 256, 243, 7));
    raster::dib_free(buffer);
}

TEST_F(Spotlight, SpotInACornerOrOverASmallBufferReadsOnlyInsideIt) {
    kest_fun_spot1 spot;
    ASSERT_EQ(spot.activate(), 1);
    struct Case {
        int cx, cy, w, h, m;
    } cases[] = {{0, 0, 640, 480, 1}, {640, 480, 640, 480, 1}, {640, 0, 640, 480, 4}, {320, 240, 100, 80, 1}};
    for (const Case& c : cases) {
        spot.set_spot(c.cx, c.cy, 80, c.m);
        raster::packed_dib* buffer = pattern(c.w, c.h);
        spot.paint_overlay(buffer, raster::RECT{0, 0, c.w, c.h});
        ASSERT_NE(spot.lens(), nullptr);
        // Up and to the left of a spot at (0, 0) lies off the board: black.
        if (c.cx == 0) {
            EXPECT_EQ(raster::dib_get_pixel(spot.lens(), 40, 40), 0x000000u);
        }
        raster::dib_free(buffer);
    }
}

TEST_F(Spotlight, DragRestoresTheSnapshotUnderTheBand) {
    kest_fun_spot1 spot;
    ASSERT_EQ(spot.activate(), 1);
    raster::packed_dib* buffer = pattern(640, 480);
    spot.paint_overlay(buffer, raster::RECT{0, 0, 640, 480});
    const raster::COLORREF inside = raster::dib_get_pixel(buffer, 320, 240);
    ASSERT_EQ(spot.on_button_down(nullptr, 320, 240, 0), 1);
    spot.on_move(nullptr, 200, 200, 0);
    raster::dib_fill(buffer, 0xFFFFFF);  // the page repainted under the drag
    spot.paint_overlay(buffer, raster::RECT{0, 0, 640, 480});
    EXPECT_EQ(raster::dib_get_pixel(buffer, 320, 240), inside);  // from the snapshot
    EXPECT_EQ(raster::dib_get_pixel(buffer, 10, 470), 0x000000u);
    // The band: the drag circle of radius 80 around (200, 200), drawn inverted.
    EXPECT_NE(raster::dib_get_pixel(buffer, 200, 120), raster::dib_get_pixel(buffer, 200, 110));
    raster::dib_free(buffer);
}

// The board as the window paints it: the page (the pattern) under the spotlight's overlay, only where
// the window was invalidated.
struct SpotBoard : platform::wb::WindowProc {
    kest_fun_spot1* spot = nullptr;
    raster::packed_dib* page = nullptr;
    raster::packed_dib* buffer = nullptr;
    std::intptr_t on_message(std::uint32_t, std::uintptr_t, std::intptr_t) override { return 0; }
    void on_paint(const platform::wb::Rect& u) override {
        const int w = u.right - u.left, h = u.bottom - u.top;
        raster::dib_stretch_blit(buffer, u.left, u.top, w, h, page, u.left, u.top, w, h,
                                 raster::Sampling::Nearest);
        spot->paint_overlay(buffer, raster::RECT{u.left, u.top, u.right, u.bottom});
    }
};

// Every step of a move or resize drag leaves the board as one full paint of that step would: only the
// current drag circle, no arcs of the earlier ones.
TEST_F(Spotlight, DragStepsLeaveOnlyTheCurrentCircle) {
    struct Case {
        const char* what;
        int press_x, press_y;
    };
    for (const Case& c : {Case{"move", 330, 245}, Case{"resize", 320 + 75, 240}}) {
        SCOPED_TRACE(c.what);
        kest_fun_spot1 spot;
        ASSERT_EQ(spot.activate(), 1);
        SpotBoard board;
        board.spot = &spot;
        board.page = pattern(640, 480);
        board.buffer = pattern(640, 480);
        platform::ManualClock clock;
        platform::ManualMessageLoop loop{clock};
        platform::wb::FakeWindow window(board, platform::wb::WindowOptions{}, loop, {0, 0, 640, 480});
        window.set_geometry({0, 0, 640, 480});
        window.invalidate(nullptr);
        window.update_now();
        ASSERT_EQ(spot.on_button_down(&window, c.press_x, c.press_y, 0), 1);
        window.update_now();
        raster::packed_dib* whole = pattern(640, 480);
        for (int step = 1; step <= 6; ++step) {
            SCOPED_TRACE(step);
            ASSERT_EQ(spot.on_move(&window, c.press_x + 9 * step, c.press_y + 4 * step, 0), 1);
            window.update_now();
            raster::dib_copy_same(whole, board.page);
            spot.paint_overlay(whole, raster::RECT{0, 0, 640, 480});
            int stale = 0;
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x)
                    stale += raster::dib_get_pixel(board.buffer, x, y) != raster::dib_get_pixel(whole, x, y);
            EXPECT_EQ(stale, 0);
        }
        raster::dib_free(whole);
        raster::dib_free(board.page);
        raster::dib_free(board.buffer);
    }
}

}  // namespace
}  // namespace board
