#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/desk/kest_copyscreen.h"
#include "platform/whiteboard/wb_bar.h"
#include "raster/formats/image_files.h"
#include "toolkit/funpanels/kest_fun_panels.h"
#include "toolkit/hints/kest_hotspot.h"
#include "toolkit/minibar/kest_bar.h"
#include "toolkit/panelwidgets/tests/widget_fixture.h"

namespace fs = std::filesystem;
namespace wb = platform::wb;

namespace {

raster::packed_dib* grey_mask(int w, int h, std::uint8_t value) {
    std::uint8_t pal[256 * 3];
    for (int i = 0; i < 256; ++i) pal[i * 3] = pal[i * 3 + 1] = pal[i * 3 + 2] = static_cast<std::uint8_t>(i);
    raster::packed_dib* m = raster::dib_create_palette(w, h, 256, pal);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) raster::dib_pixel_ptr(m, x, y)[0] = value;
    return m;
}

app_point centre(const app_rect& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

std::vector<std::uint32_t> g_keys;

class MiniBarTest : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        app_set_board_maker(&kest_make_board);
        g_keys.clear();
        ASSERT_TRUE(start());
        ASSERT_EQ(bar().init(&m_window), 1);
        kest_bar_install_services();
        panel_widgets().send_key = [](std::uint32_t key) { g_keys.push_back(key); };
    }
    void TearDown() override {
        bar().destroy();
        app_set_mini_bar_show(nullptr);
        panel_widgets() = panel_widget_services{};
        WidgetFixture::TearDown();
        app_set_board_maker(nullptr);
    }
    kest_bar& bar() { return app_mini_bar(); }
    board::kest_fun_class* panel() {
        app_win_node* node = app_glb().panels->find(KEST_PANEL_FUN);
        return node ? dynamic_cast<board::kest_fun_class*>(node->panel->content()) : nullptr;
    }
    void click(int x, int y) {
        window()->deliver(wb::WM_LBUTTONDOWN, 1, wb::make_point_lparam(x, y));
        window()->deliver(wb::WM_LBUTTONUP, 0, wb::make_point_lparam(x, y));
    }
    // The full panel, as the simple one's "expert" button makes it.
    kest_fun1* full_panel() {
        click(frame()->x() + 30, frame()->y() + 40);
        return dynamic_cast<kest_fun1*>(panel());
    }
    // Desktop mode from the full panel's mode switch, as the user gets there.
    kest_fun1* enter_from_panel() {
        app_set().white_board = 0;
        kest_fun1* full = full_panel();
        if (!full) return nullptr;
        const app_point p = centre(full->system_buttons()->button(0).get_rect());
        click(p.x, p.y);
        return full;
    }

    wb::FakeBarWindow m_window;
};

}  // namespace

TEST(MiniBarRegion, OnlyValue255StaysAndRowsCountFromTheTop) {
    raster::packed_dib* m = grey_mask(4, 3, 255);
    raster::dib_pixel_ptr(m, 1, 0)[0] = 254;  // top row: a hole
    raster::dib_pixel_ptr(m, 0, 2)[0] = 0;    // bottom row: both ends cut
    raster::dib_pixel_ptr(m, 3, 2)[0] = 20;
    const std::vector<wb::Rect> expected{{0, 0, 1, 1}, {2, 0, 4, 1}, {0, 1, 4, 2}, {1, 2, 3, 3}};
    EXPECT_EQ(kest_region_from_mask(m), expected);
    raster::dib_free(m);
    raster::packed_dib* colour = raster::dib_create(4, 3, true, 0xFFFFFF);
    EXPECT_TRUE(kest_region_from_mask(colour).empty());
    raster::dib_free(colour);
    EXPECT_TRUE(kest_region_from_mask(nullptr).empty());
}

TEST(MiniBarRegion, FilesThatCannotBeUsedGiveNoRegion) {
    const fs::path dir = fs::temp_directory_path() / ("minibar_zone_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    bool ok = true;
    EXPECT_TRUE(kest_region_from_mask_file((dir / "missing.bmp").string().c_str(), &ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(kest_region_from_mask_file(nullptr, &ok).empty());
    const fs::path junk = dir / "junk.bmp";
    std::ofstream(junk, std::ios::binary) << "BM not really";
    EXPECT_TRUE(kest_region_from_mask_file(junk.string().c_str(), &ok).empty());
    EXPECT_FALSE(ok);
    // A 24-bit file reads, but gives no region.
    const fs::path colour = dir / "colour.bmp";
    raster::packed_dib* c = raster::dib_create(3, 2, true, 0xFFFFFF);
    ASSERT_TRUE(raster::img_write_bmp(colour.string().c_str(), c));
    raster::dib_free(c);
    EXPECT_TRUE(kest_region_from_mask_file(colour.string().c_str(), &ok).empty());
    EXPECT_FALSE(ok);
    // An 8-bit file written bottom-up comes back with its rows from the top.
    const fs::path grey = dir / "grey.bmp";
    raster::packed_dib* m = grey_mask(3, 2, 255);
    raster::dib_pixel_ptr(m, 0, 1)[0] = 254;
    ASSERT_TRUE(raster::img_write_bmp(grey.string().c_str(), m));
    raster::dib_free(m);
    const std::vector<wb::Rect> expected{{0, 0, 3, 1}, {1, 1, 3, 2}};
    EXPECT_EQ(kest_region_from_mask_file(grey.string().c_str(), &ok), expected);
    EXPECT_TRUE(ok);
    fs::remove_all(dir);
}

TEST(MiniBarHit, ActiveAreasOfBothPanels) {
    struct Case {
        int x, y, kind, hit;
    };
    const Case cases[] = {
        {82, 10, 1, 1},  {98, 26, 1, 1},   {99, 27, 1, 0},   {81, 10, 1, 0},   // hide button
        {93, 39, 1, 1},  {114, 60, 1, 1},  {115, 60, 1, 0},                    // close button
        {14, 33, 1, 1},  {48, 66, 1, 1},   {49, 66, 1, 0},                     // expert / simple
        {28, 70, 1, 1},  {103, 557, 1, 1}, {104, 300, 1, 0}, {60, 558, 1, 0},  // full tool column
        {60, 229, 0, 1}, {60, 230, 0, 0},  {60, 400, 0, 0},  {27, 100, 0, 0},  // simple tool column
        {5, 5, 1, 0},    {120, 300, 1, 0}, {60, 5, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kest_bar::hit(c.x, c.y, c.kind), c.hit) << c.x << "," << c.y << " kind " << c.kind;
}

TEST_F(MiniBarTest, TheModeSwitchShowsTheShapedBarAtThePanelAndHidesTheBoard) {
    kest_fun1* full = enter_from_panel();
    ASSERT_NE(full, nullptr);
    app_win_body* body = frame();
    ASSERT_TRUE(bar().shown());
    EXPECT_EQ(bar().panel_kind(), 1);
    EXPECT_EQ(app_glb().ui_mode, 1);
    EXPECT_EQ(app_glb().board_sub_mode, 0);
    EXPECT_TRUE(app_ui().mini_bar_shown);
    EXPECT_FALSE(app_ui().button_down);
    EXPECT_TRUE(m_window.is_shown);
    EXPECT_EQ(m_window.rect,
              (wb::Rect{body->x(), body->y(), body->x() + body->width(), body->y() + body->height()}));
    EXPECT_FALSE(m_window.shape.empty());  // from "Rwin\fun\zone1.bmp"
    EXPECT_EQ(window()->show_state(), wb::SHOW_STATE_HIDDEN);
    EXPECT_EQ(m_window.focus_passes, 1);  // the program below gets the keys
    // The picture is the panel as the board showed it.
    ASSERT_NE(bar().picture(), nullptr);
    EXPECT_EQ(raster::dib_width(bar().picture()), body->width());
    EXPECT_EQ(m_window.picture.width, body->width());
    const std::uint8_t* in_bar = raster::dib_pixel_ptr(bar().picture(), 40, 190);
    const std::uint8_t* on_board = raster::dib_pixel_ptr(app_back_buffer(), body->x() + 40, body->y() + 190);
    ASSERT_TRUE(in_bar && on_board);
    EXPECT_EQ(std::vector<int>(in_bar, in_bar + 3), std::vector<int>(on_board, on_board + 3));
    // The bar's mode switch is normal while it shows.
    EXPECT_EQ(bar().mode_widget()->button(0).state(), 0);
    EXPECT_EQ(bar().enter(), 0);  // already in desktop mode

    ASSERT_EQ(bar().leave(), 1);
    EXPECT_EQ(app_glb().ui_mode, 0);
    EXPECT_FALSE(app_ui().mini_bar_shown);
    EXPECT_FALSE(m_window.is_shown);
    EXPECT_TRUE(m_window.shape.empty());
    EXPECT_EQ(window()->show_state(), wb::SHOW_STATE_NORMAL);
    EXPECT_EQ(m_window.picture.rows, nullptr);
    EXPECT_EQ(bar().mode_widget()->button(0).state(), 1);
    EXPECT_EQ(bar().leave(), 0);
}

TEST_F(MiniBarTest, TheSimplePanelGivesABar330PixelsShorterShapedByItsOwnZone) {
    app_win_body* body = frame();
    ASSERT_NE(dynamic_cast<kest_fun0*>(panel()), nullptr);
    ASSERT_EQ(bar().enter(), 1);
    EXPECT_EQ(bar().panel_kind(), 0);
    EXPECT_EQ(m_window.rect.bottom - m_window.rect.top, body->height() - 330);
    ASSERT_FALSE(m_window.shape.empty());  // "Rwin\fun\zone0.bmp"
    for (const wb::Rect& part : m_window.shape) EXPECT_LE(part.bottom, body->height() - 330);
    // Beside the simple panel's shorter tool column a press drags.
    bar().on_button_down(60, 240);
    EXPECT_TRUE(m_window.dragging);
}

TEST_F(MiniBarTest, ADragMovesTheBarOnTheScreenAndThePanelComesBackThere) {
    ASSERT_NE(enter_from_panel(), nullptr);
    bar().on_button_down(60, 5);  // beside every active area: a drag
    EXPECT_TRUE(m_window.dragging);
    EXPECT_EQ(m_window.bounds, SCREEN);
    EXPECT_TRUE(bar().shown());
    m_window.drag_by(400, 30);
    const wb::Rect moved = m_window.rect;
    ASSERT_EQ(bar().leave(), 1);
    EXPECT_EQ(frame()->x(), moved.left);
    EXPECT_EQ(frame()->y(), moved.top);
    // A drag past the screen's edge keeps the bar on it.
    ASSERT_EQ(bar().enter(), 1);
    bar().on_button_down(60, 5);
    m_window.drag_by(5000, 5000);
    EXPECT_EQ(m_window.rect.right, SCREEN.right);
    EXPECT_EQ(m_window.rect.bottom, SCREEN.bottom);
}

TEST_F(MiniBarTest, AToolPressBringsTheBoardBackOverAFreshCaptureAndSelectsTheTool) {
    kest_fun1* full = enter_from_panel();
    ASSERT_NE(full, nullptr);
    bar().on_button_down(60, 5);
    m_window.drag_by(300, 20);
    const wb::Rect at = m_window.rect;
    // The panel's third tool, in bar coordinates.
    const board::kest_tool_row* row = full->page()->row(2);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->button, nullptr);
    const app_point p = centre(row->button->get_rect());
    const int bx = p.x - frame()->x(), by = p.y - frame()->y();
    ASSERT_TRUE(kest_bar::hit(bx, by, 1));
    ASSERT_NE(full->current_tool_index(), 2);
    const int waited = m_system.waited_ms();
    app_glb().capture->capture(false);
    const raster::packed_dib* old_capture = app_glb().capture->capture();
    bar().on_button_down(bx, by);  // the button came up while the bar was hidden
    EXPECT_FALSE(bar().shown());
    EXPECT_EQ(app_glb().ui_mode, 0);
    EXPECT_EQ(window()->show_state(), wb::SHOW_STATE_NORMAL);
    EXPECT_EQ(frame()->x(), at.left);
    EXPECT_EQ(frame()->y(), at.top);
    EXPECT_EQ(m_system.waited_ms() - waited, 750);  // the board was hidden for the capture
    EXPECT_NE(app_glb().capture->capture(), old_capture);
    EXPECT_EQ(full->current_tool_index(), 2);
    EXPECT_FALSE(app_ui().button_down);
}

TEST_F(MiniBarTest, AReleaseStillToComeIsHandedOnToThePanel) {
    kest_fun1* full = enter_from_panel();
    ASSERT_NE(full, nullptr);
    const board::kest_tool_row* row = full->page()->row(3);
    ASSERT_NE(row, nullptr);
    const app_point p = centre(row->button->get_rect());
    const int bx = p.x - frame()->x(), by = p.y - frame()->y();
    m_window.held = true;
    bar().on_button_down(bx, by);
    // The press has reached the board window and waits for its release.
    EXPECT_TRUE(app_ui().button_down);
    bar().on_move(bx + 1, by);
    bar().on_release(bx + 1, by);
    EXPECT_FALSE(app_ui().button_down);
    EXPECT_EQ(full->current_tool_index(), 3);
    // Only once.
    bar().on_release(bx + 1, by);
    EXPECT_EQ(full->current_tool_index(), 3);
}

TEST_F(MiniBarTest, TheBarsModeSwitchGoesBackToTheBoardOverACapture) {
    ASSERT_NE(enter_from_panel(), nullptr);
    const app_point p = centre(bar().mode_widget()->button(0).get_rect());
    const int waited = m_system.waited_ms();
    bar().on_button_down(p.x, p.y);
    EXPECT_FALSE(bar().shown());
    EXPECT_EQ(app_glb().ui_mode, 0);
    EXPECT_EQ(window()->show_state(), wb::SHOW_STATE_NORMAL);
    EXPECT_EQ(m_system.waited_ms() - waited, 750);
    EXPECT_FALSE(m_window.dragging);
}

TEST_F(MiniBarTest, PageKeysOnTheBarGoToTheProgramBelowWithoutACapture) {
    ASSERT_NE(enter_from_panel(), nullptr);
    const int waited = m_system.waited_ms();
    for (int i : {1, 2}) {
        const app_point p = centre(bar().mode_widget()->button(i).get_rect());
        bar().on_button_down(p.x, p.y);
    }
    EXPECT_EQ(g_keys, (std::vector<std::uint32_t>{VK_PRIOR, VK_NEXT}));
    EXPECT_EQ(m_system.waited_ms(), waited);
    EXPECT_TRUE(bar().shown());
    EXPECT_EQ(window()->show_state(), wb::SHOW_STATE_HIDDEN);
}

TEST_F(MiniBarTest, TheMinimiseButtonMinimisesTheBarAndASecondStartBringsItBack) {
    ASSERT_NE(enter_from_panel(), nullptr);
    const app_point p = centre(bar().window_buttons()->button(0).get_rect());
    bar().on_button_down(p.x, p.y);
    EXPECT_EQ(m_window.minimized, 1);
    EXPECT_TRUE(bar().shown());
    m_window.is_shown = false;
    bar().show_again();
    EXPECT_TRUE(m_window.is_shown);
    EXPECT_EQ(window()->show_state(), wb::SHOW_STATE_HIDDEN);  // the board stays aside
}

TEST_F(MiniBarTest, TheCloseButtonOnTheBarGoesBackToTheBoardFirst) {
    ASSERT_NE(enter_from_panel(), nullptr);
    const app_point p = centre(bar().window_buttons()->button(1).get_rect());
    ASSERT_TRUE(kest_bar::hit(p.x, p.y, 1));
    bar().on_button_down(p.x, p.y);
    EXPECT_FALSE(bar().shown());
    EXPECT_EQ(window()->show_state(), wb::SHOW_STATE_NORMAL);
    EXPECT_TRUE(window()->is_alive());
}

TEST_F(MiniBarTest, HintsOverTheBarComeFromItsWidgetsAndFollowWithTheButtonHeld) {
    ASSERT_NE(enter_from_panel(), nullptr);
    const app_point p = centre(bar().window_buttons()->button(0).get_rect());
    app_ui().button_down = true;
    EXPECT_EQ(app_hotspot().on_move(0, bar().as_window(), p.x, p.y), 1);
    EXPECT_EQ(app_hotspot().current(), 0);
    app_ui().button_down = false;
    // Where the bar has nothing, the board's panels are not asked in the bar's coordinates.
    ASSERT_TRUE(app_glb().panels->hit_panel(60, 200));
    bar().on_move(60, 200);
    EXPECT_EQ(app_hotspot().current(), -1);
    bar().on_move(p.x, p.y);
    m_clock.advance(600);
    // The bar never holds the focus: the delay runs with the program inactive.
    window()->deliver(wb::WM_ACTIVATEAPP, 0, 0);
    window()->deliver(wb::WM_TIMER, TIMER_FRAME, 0);
    EXPECT_TRUE(app_hotspot().shown());
    const app_rect r = app_hotspot().rect();
    EXPECT_GE(r.left, 0);
    EXPECT_LE(r.right, m_window.rect.right - m_window.rect.left);
    bar().on_paint(wb::Rect{0, 0, 124, 580});
    // Leaving takes the bubble away with the bar.
    ASSERT_EQ(bar().leave(), 1);
    EXPECT_EQ(app_hotspot().current(), -1);
}

TEST_F(MiniBarTest, NothingWithoutABarOrWithoutTheFunctionPanel) {
    bar().destroy();
    EXPECT_EQ(bar().enter(), 0);
    EXPECT_EQ(bar().on_button_down(60, 5), 0);
    EXPECT_FALSE(m_window.is_shown);
    EXPECT_EQ(app_glb().ui_mode, 0);
    EXPECT_EQ(bar().init(nullptr), 0);
    ASSERT_EQ(bar().init(&m_window), 1);
    app_glb().panels->find(KEST_PANEL_FUN)->panel->frame();
    app_win_manager* panels = app_glb().panels;
    app_glb().panels = nullptr;
    EXPECT_EQ(bar().enter(), 0);
    app_glb().panels = panels;
    EXPECT_FALSE(m_window.is_shown);
}
