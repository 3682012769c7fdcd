/*
 * Drives the function panels inside a running board and checks panels, view, page and screen
 * pixels afterwards. Tests call start() and then send mouse, timer and device messages to the
 * window, so input passes through the board's own routing before it reaches a panel hook. Button
 * positions are frame offsets or rectangles read from the widgets. The application objects behind
 * app_glb() and app_set() are shared state, so tests read back or set what they depend on. Pixel
 * checks either render the current page or repaint the window and read the back buffer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <vector>

#include "board/board_services.h"
#include "board/desk/kest_copyscreen.h"
#include "board/desk/kest_cursor.h"
#include "board/document/kest_file.h"
#include "board/page/draw_layer.h"
#include "board/page/kest_file_data.h"
#include "board/tools/pen_tool_classes.h"
#include "board/view/kest_file_canvas.h"
#include "platform/whiteboard/wb_dialogs_fake.h"
#include "raster/formats/image_files.h"
#include "toolkit/dialogs/app_dlg.h"
#include "toolkit/funpanels/kest_fun_panels.h"
#include "toolkit/hints/kest_hotspot.h"
#include "toolkit/input/app_input.h"
#include "toolkit/pagepanel/kest_layer.h"
#include "toolkit/panelwidgets/tests/widget_fixture.h"

namespace wb = platform::wb;

namespace {

// Halves are cut off towards the left and top, so for the screen rectangles used here the point
// stays inside: edges 10 and 13 give 11.
app_point centre(const app_rect& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A back-buffer pixel as the screen shows it, 0x00RRGGBB.
std::uint32_t shown_pixel(int x, int y) {
    // The bytes lie in the order blue, green, red, so 0C 62 D2 in memory gives 0xD2620C. This is
    // the reverse of a COLORREF, so the two kinds of value must not be compared. A null pointer
    // gives 0xFFFFFFFF, which no real pixel can equal because its top byte is 0.
    const std::uint8_t* p = raster::dib_pixel_ptr(app_back_buffer(), x, y);
    return p ? (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0] : 0xFFFFFFFF;
}

// Right and bottom edges are exclusive: rectangles covering 0 to 10 and 10 to 20 touch but do not
// meet.
bool meet(const app_rect& a, const app_rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

// Adds the real function panels to the widget fixture, with helpers that send mouse input in
// window coordinates.
class FunPanels : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // The maker has to be in place before a test calls start(), which brings up the board with
        // these panels.
        app_set_board_maker(&kest_make_board);
    }
    void TearDown() override {
        WidgetFixture::TearDown();
        // The maker is a global setting, so it is taken back for tests that run after this one,
        // once the base fixture has finished with the board.
        app_set_board_maker(nullptr);
    }
    // Looks the panel up afresh on each call. The switch button replaces the panel with one of
    // another class, so a pointer taken before a switch must not be used after it.
    board::kest_fun_class* panel() {
        app_win_node* node = app_glb().panels->find(KEST_PANEL_FUN);
        return node ? dynamic_cast<board::kest_fun_class*>(node->panel->content()) : nullptr;
    }
    // Both messages are needed: plain buttons are armed by the first and act on the second. The 1
    // is the Win32 flag for the left button being held.
    void click(int x, int y) {
        window()->deliver(wb::WM_LBUTTONDOWN, 1, wb::make_point_lparam(x, y));
        window()->deliver(wb::WM_LBUTTONUP, 0, wb::make_point_lparam(x, y));
    }
    // Two moves are sent, one halfway and one at the end, so the receiver sees motion in steps:
    // 900,400 to 850,380 passes through 875,390.
    void drag(int x0, int y0, int x1, int y1) {
        window()->deliver(wb::WM_LBUTTONDOWN, 1, wb::make_point_lparam(x0, y0));
        window()->deliver(wb::WM_MOUSEMOVE, 1, wb::make_point_lparam((x0 + x1) / 2, (y0 + y1) / 2));
        window()->deliver(wb::WM_MOUSEMOVE, 1, wb::make_point_lparam(x1, y1));
        window()->deliver(wb::WM_LBUTTONUP, 0, wb::make_point_lparam(x1, y1));
    }
    board::kest_file_canvas* view() { return panel_view(); }
};

TEST_F(FunPanels, TheSimplePanelAnswersForItsPensOnly) {
    ASSERT_TRUE(start());
    auto* simple = dynamic_cast<kest_fun0*>(panel());
    ASSERT_NE(simple, nullptr);
    EXPECT_TRUE(simple->ready());
    EXPECT_EQ(simple->tool_count(), 4);
    // This word is what colour() reports for set 0, and pen -1 asks for the current pen colour, so
    // the next check sees the same value.
    app_set().pen_sets[0].words[5] = 0x0000FF;
    EXPECT_EQ(simple->pen_color(0, -1), 0x0000FFu);
    // Tool 3 is the eraser, outside the simple panel's colour range of 0 to 2, so the answer is 0.
    EXPECT_EQ(simple->pen_color(3, -1), 0u);
    EXPECT_FLOAT_EQ(simple->pen_opacity(1), 0.5f);
    EXPECT_FLOAT_EQ(simple->pen_opacity(2), 1.0f);
    // 4 is one past the last tool, the first number the factory refuses.
    EXPECT_EQ(simple->create_tool(4), nullptr);
    EXPECT_NE(simple->create_tool(0), nullptr);
}

TEST_F(FunPanels, ExpertAndSimpleSwitchAfterTheRelease) {
    ASSERT_TRUE(start());
    ASSERT_NE(dynamic_cast<kest_fun0*>(panel()), nullptr);
    app_win_body* f = frame();
    // The switch button starts at 14,33 in the frame, so 30,40 falls inside it. The press alone
    // must leave the simple panel in place.
    window()->deliver(wb::WM_LBUTTONDOWN, 1, wb::make_point_lparam(f->x() + 30, f->y() + 40));
    EXPECT_NE(dynamic_cast<kest_fun0*>(panel()), nullptr);
    window()->deliver(wb::WM_LBUTTONUP, 0, wb::make_point_lparam(f->x() + 30, f->y() + 40));
    // The switch is posted as a notification, yet it has happened by the time the release message
    // has been delivered.
    auto* full = dynamic_cast<kest_fun1*>(panel());
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(full->ready());
    EXPECT_EQ(full->tool_count(), 10);
    // Tool 7 would give 0 on the simple panel; the full panel has no such limit and answers with
    // the current pen colour.
    EXPECT_EQ(full->pen_color(7, -1), app_pen_color());
    // The frame is asked for again after the switch, and the same offset now hits the button that
    // leads back.
    click(frame()->x() + 30, frame()->y() + 40);
    EXPECT_NE(dynamic_cast<kest_fun0*>(panel()), nullptr);
}

// The expert and simple buttons leave the window buttons and the tool buttons uncovered.
TEST_F(FunPanels, TheSwitchButtonCoversNoOtherButton) {
    ASSERT_TRUE(start());
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        if (index == 1) click(frame()->x() + 30, frame()->y() + 40);  // expert
        auto* p = dynamic_cast<kest_fun_common*>(panel());
        ASSERT_NE(p, nullptr);
        // Also makes the static casts below valid, since index 0 is kest_fun0 and index 1 is
        // kest_fun1.
        ASSERT_EQ(p->panel_index(), index);
        const kest_common_hwnd* hwnd = index == 0 ? static_cast<kest_fun0*>(p)->window_buttons()
                                                  : static_cast<kest_fun1*>(p)->window_buttons();
        ASSERT_NE(hwnd, nullptr);
        const app_rect own = p->switch_button().get_rect();
        ASSERT_FALSE(own.empty());
        // 14 and 33 are the coordinates load_buttons passes for the switch button on both panels.
        EXPECT_EQ(own.left - frame()->x(), 14);
        EXPECT_EQ(own.top - frame()->y(), 33);
        EXPECT_LE(own.right - frame()->x(), frame()->width());
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            ASSERT_FALSE(hwnd->button(i).get_rect().empty());
            EXPECT_FALSE(meet(own, hwnd->button(i).get_rect()));
        }
        const board::kest_tool_row* rows = p->tool_table();
        for (int i = 0; i < p->tool_count(); ++i) {
            SCOPED_TRACE(rows[i].hint_key);
            // The live button hangs on the row of the static tool table, so the table gives real
            // positions only while the panel is built.
            ASSERT_NE(rows[i].button, nullptr);
            EXPECT_FALSE(meet(own, rows[i].button->get_rect()));
        }
    }
}

// The current tool's frame and the selected size button's frame share one brush: red 0xD2, green
// 0x62, blue 0x0C.
TEST_F(FunPanels, TheToolFrameAndTheSizeFrameShowOneColour) {
    ASSERT_TRUE(start());
    auto* simple = dynamic_cast<kest_fun0*>(panel());
    ASSERT_NE(simple, nullptr);
    // The check needs tool 0 to be current, whichever tool the board happened to start with.
    if (simple->current_tool_index() != 0) {
        const app_point p = centre(simple->tool_table()[0].button->get_rect());
        click(p.x, p.y);
    }
    ASSERT_EQ(simple->current_tool_index(), 0);
    // The whole window is repainted at once so that the back buffer holds the current frames
    // before pixels are read.
    window()->invalidate(nullptr);
    window()->update_now();
    const app_rect tool = simple->tool_table()[0].button->get_rect();
    const app_rect size = simple->sizes()->button(simple->sizes()->selected()).get_rect();
    EXPECT_EQ(shown_pixel(tool.left + 1, tool.bottom - 5), 0xD2620Cu);  // inside the button's edge
    EXPECT_EQ(shown_pixel(size.left - 1, size.top + 5), 0xD2620Cu);     // just outside the button
}

TEST_F(FunPanels, ZoomInAndPanByClicksChangeTheView) {
    ASSERT_TRUE(start());
    app_win_body* f = frame();
    click(f->x() + 30, f->y() + 40);  // expert
    auto* full = dynamic_cast<kest_fun1*>(panel());
    ASSERT_NE(full, nullptr);
    ASSERT_NE(view(), nullptr);
    kest_common_canvas* canvas = full->view_buttons();
    const app_point zin = centre(canvas->button(kest_common_canvas::OP_ZOOM_IN).get_rect());
    // This starts the view operation, which sub mode 2 shows. The next click lands on the page and
    // performs the zoom.
    click(zin.x, zin.y);
    EXPECT_EQ(app_glb().board_sub_mode, 2);
    click(900, 400);
    EXPECT_EQ(view()->zoom(), 2);
    // Pan is available once the page is zoomed; at actual size it is disabled.
    EXPECT_EQ(canvas->button(kest_common_canvas::OP_PAN).state(), 0);
    const app_point pan = centre(canvas->button(kest_common_canvas::OP_PAN).get_rect());
    click(pan.x, pan.y);
    // Choosing pan while zoom-in is running replaces the operation without leaving sub mode 2, as
    // the view buttons still get clicks there.
    EXPECT_EQ(canvas->op_index(), kest_common_canvas::OP_PAN);
    const int pan_x = view()->pan_x(), pan_y = view()->pan_y();
    drag(900, 400, 850, 380);
    // Only a change on both axes is required, so the test does not fix how far a given drag moves
    // the page.
    EXPECT_NE(view()->pan_x(), pan_x);
    EXPECT_NE(view()->pan_y(), pan_y);
    // The tools wait for the view operation to end.
    click(pan.x, pan.y);
    // A second click on the running operation's button ends it, and the panel's other widgets take
    // input again.
    EXPECT_EQ(app_glb().board_sub_mode, 0);
    const app_point reset = centre(canvas->button(kest_common_canvas::BUTTON_RESET).get_rect());
    click(reset.x, reset.y);
    EXPECT_EQ(view()->zoom(), 1);
}

TEST_F(FunPanels, AToolButtonMakesItsToolAndTheSizeButtonsGiveTheWidth) {
    ASSERT_TRUE(start());
    auto* simple = dynamic_cast<kest_fun0*>(panel());
    ASSERT_NE(simple, nullptr);
    // Set before the click. The expected width is read from the size widget, so the test holds
    // whatever width that setting leads to.
    app_set().pen_size = 50;
    const board::kest_tool_row* r = simple->page()->row(1);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->button, nullptr);
    const app_point p = centre(r->button->get_rect());
    click(p.x, p.y);
    EXPECT_EQ(simple->current_tool_index(), 1);
    ASSERT_NE(simple->current_tool(), nullptr);
    EXPECT_FLOAT_EQ(simple->pen_width(1), simple->sizes()->value());
}

TEST_F(FunPanels, PageDownOverTheDesktopTakesTheNextPictureIntoThePage) {
    ASSERT_TRUE(start());
    click(frame()->x() + 30, frame()->y() + 40);  // expert
    auto* full = dynamic_cast<kest_fun1*>(panel());
    ASSERT_NE(full, nullptr);
    // Written straight into the settings instead of through the radio, which would make a capture
    // and a wait of its own.
    app_set().white_board = 0;
    // The counter keeps running, so the wait caused by the click is measured as a difference.
    const int waited = m_system.waited_ms();
    const app_point down = centre(full->system_buttons()->button(2).get_rect());
    click(down.x, down.y);
    EXPECT_EQ(m_system.waited_ms() - waited, 750);
    ASSERT_NE(app_glb().capture, nullptr);
    EXPECT_NE(app_glb().capture->capture(), nullptr);
    // The board was out of sight for the capture and must be back on the screen afterwards.
    EXPECT_EQ(window()->show_state(), wb::SHOW_STATE_NORMAL);
}

// The capture becomes the page's background over cleared ink, and undo brings the ink back.
TEST_F(FunPanels, PageDownMakesTheCaptureThePageBackground) {
    ASSERT_TRUE(start());
    click(frame()->x() + 30, frame()->y() + 40);  // expert
    auto* full = dynamic_cast<kest_fun1*>(panel());
    ASSERT_NE(full, nullptr);
    app_set().white_board = 0;
    board::kest_file* doc = app_glb().document;
    ASSERT_TRUE(doc && doc->pages());
    // One black pixel stands for the user's ink, and 600,400 stays free of ink to show the
    // background alone.
    board::draw_layer_set_pixel(*doc->pages()->current_page()->draw, 300, 300, raster::rgb(0, 0, 0), 1.0f);
    auto page_pixel = [&](int x, int y) {
        // Each call renders a new picture that the caller owns, so it is freed after the one pixel
        // has been read.
        raster::packed_dib* page = doc->pages()->render_current_page();
        const raster::COLORREF c = raster::dib_get_pixel(page, x, y);
        raster::dib_free(page);
        return c;
    };
    EXPECT_EQ(page_pixel(600, 400), 0xFFFFFFu);  // the board started white
    EXPECT_EQ(page_pixel(300, 300), 0u);
    const app_point down = centre(full->system_buttons()->button(2).get_rect());
    click(down.x, down.y);
    const raster::packed_dib* capture = app_glb().capture->capture();
    ASSERT_NE(capture, nullptr);
    const raster::COLORREF screen = raster::dib_get_pixel(capture, 600, 400);
    // The captured screen must differ from the white page, or the next checks would pass without
    // any change of background.
    EXPECT_NE(screen, 0xFFFFFFu);
    EXPECT_EQ(page_pixel(600, 400), screen);
    EXPECT_EQ(page_pixel(300, 300), screen);  // the ink is gone
    ASSERT_EQ(doc->can_undo(), 1);
    doc->undo();
    // Undo brings the ink back but not the old background: the black pixel returns, while 600,400
    // still shows the capture.
    EXPECT_EQ(page_pixel(300, 300), 0u);
    EXPECT_EQ(page_pixel(600, 400), screen);
}

// The import button arms on the press; its release opens the add-picture dialog, and the chosen picture
// becomes the current page's background.
TEST_F(FunPanels, ImportOpensThePictureDialogOnTheReleaseAndSetsTheBackground) {
    wb::FakeFileChooser chooser;
    // The dialog asks this object instead of the user. It is a local installed by address, so it
    // has to be removed before the test ends.
    app_set_file_chooser(&chooser);
    ASSERT_TRUE(start());
    click(frame()->x() + 30, frame()->y() + 40);  // expert
    ASSERT_NE(dynamic_cast<kest_fun1*>(panel()), nullptr);
    std::filesystem::create_directories(m_root / "WORK/background");
    const std::string picture_path = (m_root / "WORK/background/green.bmp").string();
    raster::packed_dib* picture =
        raster::dib_create(SCREEN.right, SCREEN.bottom, true, raster::rgb(10, 200, 30));
    ASSERT_EQ(raster::img_write_bmp(picture_path.c_str(), picture), 1);
    raster::dib_free(picture);
    // The answer is queued before the click, because the dialog runs within the release message.
    chooser.add_answer(wb::FakeFileChooser::pick(picture_path));
    // 27 and 451 are where kest_fun1 loads the import button, and 8 more on both axes lands inside
    // it.
    const int x = frame()->x() + 27 + 8, y = frame()->y() + 451 + 8;  // the import button
    window()->deliver(wb::WM_LBUTTONDOWN, 1, wb::make_point_lparam(x, y));
    EXPECT_TRUE(chooser.requests().empty());
    window()->deliver(wb::WM_LBUTTONUP, 0, wb::make_point_lparam(x, y));
    app_set_file_chooser(nullptr);
    // Exactly one request: the press made none, and the release must not open the dialog twice.
    ASSERT_EQ(chooser.requests().size(), 1u);
    board::kest_file* doc = app_glb().document;
    ASSERT_TRUE(doc && doc->pages());
    raster::packed_dib* page = doc->pages()->render_current_page();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(raster::dib_get_pixel(page, 600, 400), raster::rgb(10, 200, 30));
    raster::dib_free(page);
}

namespace {
// Stands for the pen hardware. The reader's lambdas capture nothing and look at this flag when
// they are called, so the test can unplug the device while the board runs.
bool g_pen_device = true;
}  // namespace

// With the coloured pens read, a pen button makes a coloured pen; when the device goes, the same button's
// tool becomes a touch pen, and when it comes back (after the poll delay) a coloured pen again.
TEST_F(FunPanels, PenButtonsFollowTheColouredPenReader) {
    // Written before start(). The temporary stream is closed at the end of the statement, so the
    // file is complete by then. COLOR_SAME=0 lets the pens have colours of their own.
    std::ofstream(m_root / "zr_conf.ini", std::ios::binary)
        << "[CONFIG]\nINI=QuillBoxPanelTest\nWHITE=1\nPPT_HIDE=0\nCOLOR_SAME=0\n";
    // Set again here because the flag outlives a single run of the test.
    g_pen_device = true;
    app_pen_reader reader;
    reader.is_device_exist = [] { return g_pen_device ? 1 : 0; };
    reader.start_read_data = [](const void*) { return g_pen_device ? 1 : -1; };
    reader.stop_read_data = [] { return 0; };
    app_set_pen_reader(reader);
    const bool started = start();
    // The global reader is cleared before the assertion, so a failed start does not leave it
    // behind. The running board still follows g_pen_device, as the steps below show.
    app_set_pen_reader(app_pen_reader{});
    ASSERT_TRUE(started);
    auto* simple = dynamic_cast<kest_fun0*>(panel());
    ASSERT_NE(simple, nullptr);
    // Clicks only if another tool is current, so the test does not depend on the tool the board
    // starts with.
    if (simple->current_tool_index() != 1) {
        const app_point p = centre(simple->tool_table()[1].button->get_rect());
        click(p.x, p.y);
    }
    ASSERT_EQ(simple->current_tool_index(), 1);
    EXPECT_NE(dynamic_cast<board::kest_fun_pentrel*>(simple->current_tool()), nullptr);

    g_pen_device = false;
    // Removal takes effect within this message: the tool number stays 1 while the object behind it
    // is replaced.
    window()->deliver(wb::WM_DEVICECHANGE, platform::touch::DBT_DEVICEREMOVECOMPLETE, 0);
    EXPECT_EQ(simple->current_tool_index(), 1);
    EXPECT_NE(dynamic_cast<board::kest_fun_pentouch*>(simple->current_tool()), nullptr);

    g_pen_device = true;
    // Arrival alone changes nothing; the board waits for its poll timer before it turns to the
    // device again.
    window()->deliver(wb::WM_DEVICECHANGE, platform::touch::DBT_DEVICEARRIVAL, 0);
    EXPECT_NE(dynamic_cast<board::kest_fun_pentouch*>(simple->current_tool()), nullptr);  // not yet
    // The timer message is delivered by hand, so the test does not have to wait for the delay.
    window()->deliver(wb::WM_TIMER, TIMER_PEN_POLL, 0);
    EXPECT_EQ(simple->current_tool_index(), 1);
    EXPECT_NE(dynamic_cast<board::kest_fun_pentrel*>(simple->current_tool()), nullptr);
}

// The clear button arms on the press; its release clears the page's ink as one undo step and keeps the
// page's background.
TEST_F(FunPanels, ClearTakesTheInkOnTheReleaseKeepsTheBackgroundAndCanBeUndone) {
    ASSERT_TRUE(start());
    board::kest_file* doc = app_glb().document;
    ASSERT_TRUE(doc && doc->pages());
    raster::packed_dib* picture =
        raster::dib_create(SCREEN.right, SCREEN.bottom, true, raster::rgb(10, 200, 30));
    doc->pages()->set_page_background(picture);
    // The test made the picture and frees it itself once the page has been given its background.
    raster::dib_free(picture);
    board::draw_layer_set_pixel(*doc->pages()->current_page()->draw, 300, 300, raster::rgb(0, 0, 0), 1.0f);
    auto page_pixel = [&](int x, int y) {
        raster::packed_dib* page = doc->pages()->render_current_page();
        const raster::COLORREF c = raster::dib_get_pixel(page, x, y);
        raster::dib_free(page);
        return c;
    };
    ASSERT_EQ(page_pixel(300, 300), 0u);
    // 27 and 200 are the clear button's position on the simple panel, and 8 more reaches inside
    // it.
    const int x = frame()->x() + 27 + 8, y = frame()->y() + 200 + 8;  // the clear button
    window()->deliver(wb::WM_LBUTTONDOWN, 1, wb::make_point_lparam(x, y));
    // The press only arms the button, so the ink must still be there.
    EXPECT_EQ(page_pixel(300, 300), 0u);
    window()->deliver(wb::WM_LBUTTONUP, 0, wb::make_point_lparam(x, y));
    EXPECT_EQ(page_pixel(300, 300), raster::rgb(10, 200, 30));
    // A place that had no ink, which shows that clearing leaves the background alone.
    EXPECT_EQ(page_pixel(600, 400), raster::rgb(10, 200, 30));
    // The undo step recorded before the clearing makes it possible to get the ink back.
    ASSERT_EQ(doc->can_undo(), 1);
    doc->undo();
    EXPECT_EQ(page_pixel(300, 300), 0u);
    EXPECT_EQ(page_pixel(600, 400), raster::rgb(10, 200, 30));
}

// The white-board radio acts on the press: off takes the desktop, captured with the board out of sight
// for 750 ms, as the page's background; on gives the page its white background again.
TEST_F(FunPanels, TheWhiteRadioSwitchesTheBackgroundOnThePress) {
    ASSERT_TRUE(start());
    board::kest_file* doc = app_glb().document;
    ASSERT_TRUE(doc && doc->pages());
    auto page_pixel = [&](int x, int y) {
        raster::packed_dib* page = doc->pages()->render_current_page();
        const raster::COLORREF c = raster::dib_get_pixel(page, x, y);
        raster::dib_free(page);
        return c;
    };
    // The test needs to start with the white board on, so that the first press turns it off.
    ASSERT_EQ(app_set().white_board, 1);
    // The radio lies at 73,200 in the simple panel's frame.
    const int x = frame()->x() + 73 + 8, y = frame()->y() + 200 + 8;  // the white-board radio
    // Taken just before the press, so that waits made during the start do not count.
    const int waited = m_system.waited_ms();
    window()->deliver(wb::WM_LBUTTONDOWN, 1, wb::make_point_lparam(x, y));
    EXPECT_EQ(app_set().white_board, 0);
    EXPECT_EQ(m_system.waited_ms() - waited, 750);
    EXPECT_EQ(window()->show_state(), wb::SHOW_STATE_NORMAL);
    // This is the colour the test desktop shows, so the page now has the captured screen as its
    // background.
    EXPECT_EQ(page_pixel(600, 400), raster::rgb(0x33, 0x66, 0x99));
    window()->deliver(wb::WM_LBUTTONUP, 0, wb::make_point_lparam(x, y));
    // The radio acted on the press, and the release must not toggle it a second time.
    EXPECT_EQ(app_set().white_board, 0);
    window()->deliver(wb::WM_LBUTTONDOWN, 1, wb::make_point_lparam(x, y));
    EXPECT_EQ(app_set().white_board, 1);
    EXPECT_EQ(page_pixel(600, 400), 0xFFFFFFu);
    window()->deliver(wb::WM_LBUTTONUP, 0, wb::make_point_lparam(x, y));
}

// The bubble over the full panel's widgets: ready texts show as they are, disabled buttons dimmed.
TEST_F(FunPanels, WidgetHintsKeepTheirReadyTextsAndDimmedLooks) {
    ASSERT_TRUE(start());
    click(frame()->x() + 30, frame()->y() + 40);  // expert
    auto* full = dynamic_cast<kest_fun1*>(panel());
    ASSERT_NE(full, nullptr);
    // The expected texts are built from the current colour and slider position, so they hold for
    // any defaults.
    const raster::COLORREF pen = app_set().pen_sets[0].colour();
    char colour[64], size[64];
    std::snprintf(colour, sizeof colour, "Colour %d,%d,%d", raster::red_of(pen), raster::green_of(pen),
                  raster::blue_of(pen));
    std::snprintf(size, sizeof size, "Pen size %d%%", full->slider()->roll()->position());
    // Style 0 is the normal look of the bubble and 1 the dimmed one used for disabled buttons.
    struct Case {
        const char* what;
        app_rect rect;
        const char* text;
        int style;
    };
    const Case cases[] = {
        {"colour slot", full->colours()->slot_rect(0), colour, 0},
        {"size slider", full->slider()->roll()->track_rect(), size, 0},
        {"undo, nothing to undo", full->undo_buttons()->button(0).get_rect(), "Undo", 1},
        {"redo, nothing to redo", full->undo_buttons()->button(1).get_rect(), "Redo", 1},
        {"pan, at actual size", full->view_buttons()->button(kest_common_canvas::OP_PAN).get_rect(),
         "Move the page", 1},
        {"minimise", full->window_buttons()->button(0).get_rect(), "Minimise", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.rect.empty());
        const app_point p = centre(c.rect);
        // Hidden first, so that a bubble left by the case before cannot satisfy the checks of this
        // one.
        app_hotspot().hide();
        app_hotspot().on_move(0, window(), p.x, p.y);
        EXPECT_STREQ(app_hotspot().text(), c.text);
        EXPECT_EQ(app_hotspot().style(), c.style);
        EXPECT_NE(app_hotspot().bubble(), nullptr);
    }
}

// A view operation keeps the page panel out of the input, not off the screen.
TEST_F(FunPanels, ThePagePanelStaysDrawnWhileTheViewIsZoomed) {
    ASSERT_TRUE(start());
    // The page list must be shown before its slots have anything to draw.
    app_toggle_page_list();
    click(frame()->x() + 30, frame()->y() + 40);  // expert
    auto* full = dynamic_cast<kest_fun1*>(panel());
    ASSERT_NE(full, nullptr);
    kest_layer* layer = kest_layer_of(app_glb().panels);
    ASSERT_NE(layer, nullptr);
    const app_rect slot = layer->slot_rect(0);
    // Repaints the whole window and then reads one pixel just left of the first slot, where the
    // current page's frame runs.
    auto slot_frame = [&] {
        window()->invalidate(nullptr);
        window()->update_now();
        return shown_pixel(slot.left - 1, slot.top + 10);
    };
    const std::uint32_t current = 0xD2620C;  // the current page's frame, as the screen shows it
    // Confirms that the pixel shows the frame before any view operation, so the later comparisons
    // mean something.
    ASSERT_EQ(slot_frame(), current);
    kest_common_canvas* canvas = full->view_buttons();
    const app_point zin = centre(canvas->button(kest_common_canvas::OP_ZOOM_IN).get_rect());
    click(zin.x, zin.y);
    click(900, 400);
    ASSERT_EQ(view()->zoom(), 2);
    ASSERT_EQ(app_glb().board_sub_mode, 2);
    EXPECT_EQ(slot_frame(), current);
    const app_point pan = centre(canvas->button(kest_common_canvas::OP_PAN).get_rect());
    // The first click changes the running operation from zoom-in to pan, and the second ends it.
    click(pan.x, pan.y);
    click(pan.x, pan.y);
    ASSERT_EQ(app_glb().board_sub_mode, 0);
    // Ending the operation leaves the page zoomed, so the last check covers a zoomed view back in
    // ordinary input mode.
    EXPECT_EQ(view()->zoom(), 2);
    EXPECT_EQ(slot_frame(), current);
}

// Pen strokes on a zoomed view: what one stroke leaves on the screen is what a repaint of that place
// shows, at every zoom, for many short strokes over a 160 x 120 area of the shown page.
class ZoomedStrokes : public FunPanels, public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(ZoomedStrokes, LeaveNoStalePixels) {
    // The parameters are the zoom and the tool. Four zooms and two tools make eight runs, with
    // negative zooms meaning zoomed out.
    const int zoom = std::get<0>(GetParam());
    ASSERT_TRUE(start());
    auto* simple = dynamic_cast<kest_fun0*>(panel());
    ASSERT_NE(simple, nullptr);
    const int tool = std::get<1>(GetParam());
    const app_point pen = centre(simple->tool_table()[tool].button->get_rect());
    click(pen.x, pen.y);
    ASSERT_EQ(simple->current_tool_index(), tool);
    // Without the board's cursor, whose own repaints around the pointer would hide what a stroke misses.
    board::board_app().cursor->set_kind(board::cursor_kind::None);
    board::kest_file* doc = app_glb().document;
    board::kest_file_canvas* v = view();
    ASSERT_TRUE(doc && v);
    // Zooms one step at a time until the wanted factor is reached, around 640,400, which is the
    // middle of the area used below.
    while (v->zoom() != zoom)
        v->zoom_at(640, 400, zoom > 0 ? board::zoom_direction::In : board::zoom_direction::Out);
    // The area: inside the shown page, clear of the panels.
    const int left = 560, top = 340, width = 160, height = 120;
    // The eraser (tool 3) needs ink to take away; on an empty page its strokes would change
    // nothing and the count of inked strokes would fail. The filled block reaches past the stroke
    // area by 40 on the left and top and 60 on the right and bottom.
    if (tool == 3) {
        const int px0 = doc->client_to_page_x(left - 40, top - 40),
                  py0 = doc->client_to_page_y(left - 40, top - 40);
        const int px1 = doc->client_to_page_x(left + width + 60, top + height + 60),
                  py1 = doc->client_to_page_y(left + width + 60, top + height + 60);
        for (int y = py0; y < py1; ++y)
            for (int x = px0; x < px1; ++x)
                board::draw_layer_set_pixel(*doc->pages()->current_page()->draw, x, y, raster::rgb(0, 0, 0),
                                            1.0f);
        // The pixels were set directly in the draw layer, so the page has to be told that its
        // rendered picture is out of date.
        doc->pages()->invalidate_page(doc->pages()->current());
        doc->record_undo();
    }
    window()->invalidate(nullptr);
    window()->update_now();
    // A negative page coordinate would mean that the area begins outside the shown page.
    ASSERT_TRUE(doc->client_to_page_x(left, top) >= 0);
    auto read = [&](const wb::Rect& r) {
        std::vector<std::uint32_t> out;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) out.push_back(shown_pixel(x, y));
        return out;
    };
    // Wide enough to hold each compared area: those span 514 to 784 across and 289 to 516 down,
    // inside 480 to 820 and 260 to 560.
    const wb::Rect inked_area{left - 80, top - 80, left + width + 100, top + height + 100};
    int strokes = 0, stale = 0, inked = 0;
    // A step prime to every zoom factor still meets every phase of the zoomed pixel grid.
    for (int y0 = top; y0 < top + height; y0 += 19)
        for (int x0 = left; x0 < left + width; x0 += 19)
            for (const app_point d : {app_point{40, 0}, app_point{0, 30}, app_point{30, 20},
                                      app_point{-30, 20}, app_point{35, -10}, app_point{-10, -35}}) {
                const int x1 = x0 + d.x, y1 = y0 + d.y;
                // The margin around the stroke leaves room for the pen's width. The stroke from
                // 560,340 to 600,340 is compared over 544,324 to 632,372.
                const wb::Rect area{std::min(x0, x1) - 16, std::min(y0, y1) - 16, std::max(x0, x1) + 32,
                                    std::max(y0, y1) + 32};
                const std::vector<std::uint32_t> before = read(area);
                // Each step painted at once: the window's dirty area is one rectangle, which would
                // cover what the step left out.
                window()->deliver(wb::WM_LBUTTONDOWN, 1, wb::make_point_lparam(x0, y0));
                window()->update_now();
                window()->deliver(wb::WM_MOUSEMOVE, 1, wb::make_point_lparam(x1, y1));
                window()->update_now();
                window()->deliver(wb::WM_LBUTTONUP, 0, wb::make_point_lparam(x1, y1));
                window()->update_now();
                const std::vector<std::uint32_t> left_by_stroke = read(area);
                // Adds 1 if the stroke changed at least one pixel in its area.
                inked += left_by_stroke != before;
                // Repainting the same area gives the reference picture. A difference from what the
                // stroke left means that the stroke did not repaint all it had changed.
                window()->invalidate(&area);
                window()->update_now();
                stale += left_by_stroke != read(area);
                ++strokes;
                // The Undo button repaints the whole view; here the strokes' surroundings do, since
                // a wide eraser reaches past the area compared.
                doc->undo();
                // Runs the notifications still waiting after the undo, so the next stroke starts
                // from a settled state.
                app_notify_run();
                window()->invalidate(&inked_area);
                window()->update_now();
            }
    // Guards against an empty success, since a stroke that draws nothing could not leave stale
    // pixels. With 9 starts across, 7 down and 6 directions, a run makes 378 strokes.
    EXPECT_EQ(inked, strokes);
    EXPECT_EQ(stale, 0) << "of " << strokes << " strokes";
}

// The pen and the eraser (over ink), at zooms in and out.
INSTANTIATE_TEST_SUITE_P(PenAndEraser, ZoomedStrokes,
                         ::testing::Combine(::testing::Values(2, 3, -2, -3), ::testing::Values(0, 3)));
