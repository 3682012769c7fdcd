/*
 * Drives the panel widgets and the view buttons through the fixture's window, settings and back
 * buffer, and checks return values, settings, queued messages and pixels. A test calls start(),
 * prepares the settings and then attaches the widget, since attach() is where many of them are
 * read. Presses go mostly to the centre of a rect that the widget itself reports. Some widgets
 * store their settings on destruction, so those tests close an inner scope before looking.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/document/kest_file.h"
#include "board/page/draw_layer.h"
#include "board/view/kest_file_canvas.h"
#include "platform/clock.h"
#include "platform/gfx/fake_gfx.h"
#include "platform/registry.h"
#include "platform/whiteboard/wb_fake.h"
#include "toolkit/panelwidgets/kest_common_canvas.h"
#include "toolkit/panelwidgets/panel_widgets.h"
#include "toolkit/shell/app_shell.h"
#include "wbkit/base/app_config.h"
#include "wbkit/base/app_state.h"
#include "wbkit/base/app_system.h"
#include "wbkit/panels/kest_winbody.h"
#include "widget_fixture.h"

namespace wb = platform::wb;

namespace {

app_color_record record_of(app_colorref c) {
    app_color_record r;
    r.words[0] = 1;
    r.words[4] = r.words[5] = static_cast<std::int32_t>(c);
    return r;
}

app_point centre(const app_rect& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The colour dialog as a script: what it answers and the colour it sets.
struct ColourDialog {
    // The members are static because edit_colour is a plain function pointer that can carry no
    // object. They outlive a test, so SetUp() resets the count and the answer.
    static inline int runs = 0;
    static inline bool confirm = true;
    static inline app_colorref colour = 0x123456;
    static bool run(app_color_record& r) {
        ++runs;
        if (confirm) r = record_of(colour);
        return confirm;
    }
};

}  // namespace

class PanelWidgets : public WidgetFixture {
protected:
    // The service table is one static for the whole process. It is cleared so that only the colour
    // dialog is present; a test adds the entries it wants to see called, and null ones are
    // skipped.
    void SetUp() override {
        WidgetFixture::SetUp();
        ColourDialog::runs = 0;
        ColourDialog::confirm = true;
        panel_widgets() = panel_widget_services{};
        panel_widgets().edit_colour = &ColourDialog::run;
    }
    // Entries may point to lambdas that reach a test's local data, so they are removed before the
    // fixture goes down.
    void TearDown() override {
        panel_widgets() = panel_widget_services{};
        WidgetFixture::TearDown();
    }
};

// Expected rects are relative to the frame and shifted by at(). With two slots cell 15 is column
// 3, row 3: 48 + 54 = 102 and 494 + 54 = 548. With one slot, cells 10 and 15 are the left ends of
// the two lower rows.
TEST_F(PanelWidgets, ColourLayoutFollowsColorSame) {
    ASSERT_TRUE(start());
    app_win_body* f = frame();
    const app_point o{f->x(), f->y()};
    struct Case {
        int color_same;
        int slots;
        app_rect slot0, cell10, cell15;
    };
    const Case cases[] = {
        {1, 1, {22, 494, 53, 525}, {22, 528, 36, 542}, {22, 545, 36, 559}},
        {0, 2, {16, 494, 40, 518}, {84, 530, 98, 544}, {102, 548, 116, 562}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color_same);
        // Set before attach(), which fixes the layout for the widget's lifetime; hence a new
        // widget for each case.
        app_cfg().color_same = c.color_same;
        kest_common_clr clr;
        ASSERT_EQ(clr.attach(f), 1);
        EXPECT_EQ(clr.slot_count(), c.slots);
        auto at = [&](app_rect r) {
            return app_rect{r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
        };
        EXPECT_EQ(clr.slot_rect(0), at(c.slot0));
        EXPECT_EQ(clr.cell_rect(10), at(c.cell10));
        EXPECT_EQ(clr.cell_rect(15), at(c.cell15));
    }
}

TEST_F(PanelWidgets, PaletteRecoloursTheCurrentSlotAndOnlyHitsAreTaken) {
    ASSERT_TRUE(start());
    app_cfg().color_same = 0;
    app_set().color_set = 1;
    // Cell i gets the grey 0x010101 * i, so a colour tells which cell it came from: cell 5 is
    // 0x050505.
    for (int i = 0; i < 16; ++i) app_set().recent[i] = record_of(0x010101u * static_cast<unsigned>(i));
    {
        kest_common_clr clr;
        ASSERT_EQ(clr.attach(frame()), 1);
        EXPECT_EQ(clr.current_slot(), 1);
        // Empties the queue so that the NOTIFY_COLOR found below can only come from the press.
        drain_queue();

        const app_point cell = centre(clr.cell_rect(5));
        EXPECT_EQ(clr.down(window(), cell.x, cell.y), 1);
        EXPECT_EQ(clr.pen(1).colour(), 0x050505u);
        EXPECT_EQ(app_set().pen_sets[1].colour(), 0x050505u);
        EXPECT_TRUE(queued(NOTIFY_COLOR));

        // The other slot only selects; the current one opens the dialog.
        const app_point slot0 = centre(clr.slot_rect(0));
        EXPECT_EQ(clr.down(window(), slot0.x, slot0.y), 1);
        EXPECT_EQ(clr.current_slot(), 0);
        EXPECT_EQ(app_set().color_set, 0);
        EXPECT_EQ(ColourDialog::runs, 0);
        // A refused dialog must leave the pen as it was, though the press still counts as taken.
        ColourDialog::confirm = false;
        EXPECT_EQ(clr.down(window(), slot0.x, slot0.y), 1);
        EXPECT_EQ(ColourDialog::runs, 1);
        EXPECT_NE(clr.pen(0).colour(), ColourDialog::colour);
        ColourDialog::confirm = true;
        EXPECT_EQ(clr.down(window(), slot0.x, slot0.y), 1);
        EXPECT_EQ(clr.pen(0).colour(), ColourDialog::colour);
        EXPECT_EQ(app_set().pen_sets[0].colour(), ColourDialog::colour);

        // A press between the cells goes on to the widgets below.
        const app_rect c0 = clr.cell_rect(0);
        // Cells are 14 pixels wide at an 18-pixel step, so one past the right edge lies in the
        // 4-pixel gap before cell 1.
        EXPECT_EQ(clr.down(window(), c0.right + 1, c0.top), 0);

        // A double click on a cell edits the cell itself.
        const app_point cell3 = centre(clr.cell_rect(3));
        EXPECT_EQ(clr.dblclk(window(), cell3.x, cell3.y), 1);
        EXPECT_EQ(clr.cell(3).colour(), ColourDialog::colour);
    }
    // The palette goes back to the settings with the widget.
    EXPECT_EQ(app_set().recent[3].colour(), ColourDialog::colour);
}

TEST_F(PanelWidgets, OneSlotOpensTheDialogAtOnceAndPaintsWithoutNumber) {
    ASSERT_TRUE(start());
    app_cfg().color_same = 1;
    // A stored slot of 1 has no place in the one-slot layout; attach() must bring both the widget
    // and the setting back to 0.
    app_set().color_set = 1;
    app_set().pen_sets[0] = record_of(0x0000FF);
    kest_common_clr clr;
    ASSERT_EQ(clr.attach(frame()), 1);
    EXPECT_EQ(clr.current_slot(), 0);
    EXPECT_EQ(app_set().color_set, 0);
    raster::packed_dib* buffer = app_back_buffer();
    clr.paint(buffer, nullptr);
    const app_rect r = clr.slot_rect(0);
    EXPECT_EQ(raster::dib_get_pixel(buffer, r.left, r.top), 0x808080u);
    // An offset of 15 is the middle of the 31-pixel slot, where the number would be drawn if there
    // were two slots.
    EXPECT_EQ(raster::dib_get_pixel(buffer, r.left + 15, r.top + 15), 0x0000FFu);  // no number, no frame
    const app_point p = centre(r);
    EXPECT_EQ(clr.down(window(), p.x, p.y), 1);
    EXPECT_EQ(ColourDialog::runs, 1);
}

TEST_F(PanelWidgets, TwoSlotsMarkTheCurrentOneInTheInvertedColour) {
    ASSERT_TRUE(start());
    app_cfg().color_same = 0;
    app_set().color_set = 0;
    app_set().pen_sets[0] = record_of(0x00FF00);
    kest_common_clr clr;
    ASSERT_EQ(clr.attach(frame()), 1);
    raster::packed_dib* buffer = app_back_buffer();
    clr.paint(buffer, nullptr);
    const app_rect r = clr.slot_rect(0);  // 24 x 24: inner frame 16 x 16 at +4
    // The first point is the corner of the inner frame, with 0x00FF00 flipped to 0xFF00FF; the
    // second lies between the two frames and still shows the pen's colour.
    EXPECT_EQ(raster::dib_get_pixel(buffer, r.left + 4, r.top + 4), 0xFF00FFu);
    EXPECT_EQ(raster::dib_get_pixel(buffer, r.left + 2, r.top + 2), 0x00FF00u);
}

TEST_F(PanelWidgets, SizeButtonsPickTheNearestAndStoreTheChoice) {
    ASSERT_TRUE(start());
    struct Case {
        int pen_size, selected;
    };
    // The middle button stands for 50. It is 9 away from 41, so the expected 0 means the first
    // button is at least as near; 100 lies above all three and goes to the last.
    for (const Case c : {Case{50, 1}, Case{33, 0}, Case{41, 0}, Case{100, 2}}) {
        SCOPED_TRACE(c.pen_size);
        app_set().pen_size = c.pen_size;
        kest_common_size0 size;
        ASSERT_EQ(size.attach(frame()), 1);
        EXPECT_EQ(size.selected(), c.selected);
    }
    app_set().pen_size = 50;
    {
        kest_common_size0 size;
        ASSERT_EQ(size.attach(frame()), 1);
        EXPECT_FLOAT_EQ(size.value(), 0.5f);
        const app_point p = centre(size.button(2).get_rect());
        EXPECT_EQ(size.down(window(), p.x, p.y), 1);
        EXPECT_EQ(size.selected(), 2);
    }
    // Button 2 shows frame 5 of 0 to 6, and 5 / 6 * 100 = 83.33 is cut to 83 by the destructor.
    EXPECT_EQ(app_set().pen_size, 83);
    {
        kest_common_size0 size;  // unchanged: nothing written
        ASSERT_EQ(size.attach(frame()), 1);
        // Changed behind the widget's back: it selected the button for 83 without a press, so a
        // destructor that wrote would replace the 7.
        app_set().pen_size = 7;
    }
    EXPECT_EQ(app_set().pen_size, 7);
}

TEST_F(PanelWidgets, SliderFollowsThePenSizeAndWritesOnlyWhenItCameUp) {
    ASSERT_TRUE(start());
    app_set().pen_size = 50;
    {
        kest_common_size1 slider;
        ASSERT_EQ(slider.attach(frame()), 1);
        EXPECT_EQ(slider.roll()->position(), 50);
        EXPECT_FLOAT_EQ(slider.value(), 0.5f);
        const app_rect track = slider.roll()->track_rect();
        // A press at the far right of the track is enough to move the position there, without a
        // drag.
        EXPECT_EQ(slider.down(window(), track.right - 1, track.top + 1), 1);
        slider.up(window(), track.right - 1, track.top + 1);
        EXPECT_GT(slider.roll()->position(), 90);
        panel_hint h;
        EXPECT_EQ(slider.hint(track.left + 1, track.top + 1, h), 1);
        EXPECT_EQ(h.style, HINT_STYLE_TEXT);
    }
    EXPECT_GT(app_set().pen_size, 90);
    // The next widget is destroyed without attach(), so its destructor has no slider to read and
    // must leave the 12 alone.
    app_set().pen_size = 12;
    { kest_common_size1 never_attached; }
    EXPECT_EQ(app_set().pen_size, 12);
}

TEST_F(PanelWidgets, WindowButtonsCloseAndMinimiseButNotFromTheMiniBar) {
    ASSERT_TRUE(start());
    kest_common_hwnd hwnd;
    ASSERT_EQ(hwnd.attach(frame()), 1);
    const app_point close = centre(hwnd.button(1).get_rect());
    // The number of waiting messages shows whether a close was posted; with the mini bar up the
    // press is refused and the number stays.
    const std::size_t pending = m_system.loop().pending();
    app_ui().mini_bar_shown = true;
    EXPECT_EQ(hwnd.down(window(), close.x, close.y), 0);
    EXPECT_EQ(m_system.loop().pending(), pending);
    app_ui().mini_bar_shown = false;
    const int waited = m_system.waited_ms();
    EXPECT_EQ(hwnd.down(window(), close.x, close.y), 1);
    EXPECT_EQ(m_system.waited_ms() - waited, 100);
    EXPECT_EQ(hwnd.button(1).state(), 0);
    EXPECT_GT(m_system.loop().pending(), pending);
    const app_point min = centre(hwnd.button(0).get_rect());
    // The close was only posted and the queue has not run since, so the window is still there to
    // be minimised.
    EXPECT_EQ(hwnd.down(window(), min.x, min.y), 1);
    EXPECT_EQ(window()->show_state(), wb::SHOW_STATE_MINIMIZED);
    panel_hint h;
    EXPECT_EQ(hwnd.hint(close.x, close.y, h), 1);
    EXPECT_STREQ(h.hint.text, "hwnd_but1");
}

TEST_F(PanelWidgets, SystemButtonsRestWhileTheWhiteBoardIsUp) {
    ASSERT_TRUE(start());
    std::vector<std::uint32_t> keys;
    // The entries are plain function pointers, so the lambdas can capture nothing and reach the
    // local vector through this static.
    static std::vector<std::uint32_t>* s_keys;
    s_keys = &keys;
    // Bit 0x1000 marks a key that came with a capture: VK_NEXT is 34, or 0x22, so it is logged as
    // 0x1022 here and as 0x22 by send_key.
    panel_widgets().capture_to_page = [](std::uint32_t k) { s_keys->push_back(k | 0x1000); };
    panel_widgets().send_key = [](std::uint32_t k) { s_keys->push_back(k); };
    static int s_bar_opened;
    s_bar_opened = 0;
    panel_widgets().open_mini_bar = [] { ++s_bar_opened; };
    kest_common_sys sys;
    ASSERT_EQ(sys.attach(frame(), true), 1);
    const app_point mode = centre(sys.button(0).get_rect());
    const app_point down = centre(sys.button(2).get_rect());

    // On the white board neither button takes a press; the mode button keeps a hint in style 1,
    // while the page button has none.
    app_set().white_board = 1;
    EXPECT_EQ(sys.down(window(), mode.x, mode.y), 0);
    EXPECT_EQ(sys.down(window(), down.x, down.y), 0);
    panel_hint h;
    EXPECT_EQ(sys.hint(mode.x, mode.y, h), 1);
    EXPECT_EQ(h.style, 1);
    EXPECT_EQ(sys.hint(down.x, down.y, h), 0);

    app_set().white_board = 0;
    EXPECT_EQ(sys.hint(down.x, down.y, h), 1);
    EXPECT_STREQ(h.hint.text, "sys_pagedown");
    EXPECT_EQ(sys.down(window(), down.x, down.y), 1);
    app_ui().mini_bar_shown = true;
    EXPECT_EQ(sys.down(window(), down.x, down.y), 1);
    app_ui().mini_bar_shown = false;
    // The same button was pressed twice: with the board up it went through a capture, with the
    // mini bar up as the bare key.
    EXPECT_EQ(keys, (std::vector<std::uint32_t>{VK_NEXT | 0x1000, VK_NEXT}));
    EXPECT_EQ(sys.down(window(), mode.x, mode.y), 1);
    EXPECT_EQ(s_bar_opened, 1);
}

TEST_F(PanelWidgets, UndoButtonsFollowTheDocument) {
    ASSERT_TRUE(start());
    kest_common_undo undo;
    ASSERT_EQ(undo.attach(frame()), 1);
    EXPECT_EQ(undo.button(0).state(), 2);
    EXPECT_EQ(undo.button(1).state(), 2);
    board::kest_file* doc = app_glb().document;
    ASSERT_EQ(doc->record_undo(), 1);
    // The buttons do not watch the document; a recorded step shows only after the notification.
    EXPECT_EQ(undo.notify(window(), NOTIFY_UNDO), 1);
    EXPECT_EQ(undo.button(0).state(), 0);
    const app_point p = centre(undo.button(0).get_rect());
    EXPECT_EQ(undo.down(window(), p.x, p.y), 1);
    EXPECT_EQ(undo.button(0).state(), 1);
    EXPECT_EQ(undo.up(window(), 5, 5), 1);  // released anywhere
    // The only step has been undone, so undo is disabled and redo becomes available.
    EXPECT_EQ(undo.button(0).state(), 2);
    EXPECT_EQ(undo.button(1).state(), 0);
}

// ---- view buttons

class ViewButtons : public PanelWidgets {
protected:
    board::kest_file_canvas* view() { return panel_view(); }
    // A press here has to land on the page; the zoom tests rely on it.
    app_point page_point() const { return {900, 300}; }
};

TEST_F(ViewButtons, PanIsUsableOnlyWhenMagnified) {
    ASSERT_TRUE(start());
    kest_common_canvas canvas;
    ASSERT_EQ(canvas.build(frame()), 1);
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(canvas.button(kest_common_canvas::OP_PAN).state(), 2);
    // Zooming out from 1 gives -2, so these are the plain view and the first step below it;
    // neither is magnified.
    for (int zoom : {1, -2}) {
        view()->set_view(zoom, 0, 0);
        canvas.notify(window(), NOTIFY_VIEW, 0);
        EXPECT_EQ(canvas.button(kest_common_canvas::OP_PAN).state(), 2) << zoom;
    }
    view()->set_view(2, 0, 0);
    EXPECT_EQ(canvas.notify(window(), NOTIFY_VIEW, 0), 1);
    EXPECT_EQ(canvas.button(kest_common_canvas::OP_PAN).state(), 0);
}

TEST_F(ViewButtons, ZoomInTwiceZoomsAtTheMiddleAndKeepsTheOperation) {
    ASSERT_TRUE(start());
    kest_common_canvas canvas;
    ASSERT_EQ(canvas.build(frame()), 1);
    const app_point zin = centre(canvas.button(kest_common_canvas::OP_ZOOM_IN).get_rect());
    // The first click only starts the operation: the sub mode becomes 2 but the zoom stays at 1.
    // The second click, with it running, zooms.
    EXPECT_EQ(canvas.click(window(), zin.x, zin.y), 1);
    EXPECT_EQ(canvas.op_index(), kest_common_canvas::OP_ZOOM_IN);
    EXPECT_EQ(app_glb().board_sub_mode, 2);
    EXPECT_EQ(canvas.button(kest_common_canvas::OP_ZOOM_IN).state(), 1);
    EXPECT_EQ(view()->zoom(), 1);
    EXPECT_EQ(canvas.click(window(), zin.x, zin.y), 1);
    EXPECT_EQ(view()->zoom(), 2);
    EXPECT_EQ(canvas.op_index(), kest_common_canvas::OP_ZOOM_IN);
    // A press on the page zooms there.
    EXPECT_EQ(canvas.board_down(window(), page_point().x, page_point().y), 1);
    EXPECT_EQ(view()->zoom(), 3);
    canvas.board_up(window(), page_point().x, page_point().y);
    // No limit.
    for (int i = 0; i < 5; ++i) canvas.click(window(), zin.x, zin.y);
    // The zoom was 3 after the press on the page, and five clicks add one each.
    EXPECT_EQ(view()->zoom(), 8);
}

TEST_F(ViewButtons, ResetActsOnReleaseAndEndsTheOperation) {
    ASSERT_TRUE(start());
    kest_common_canvas canvas;
    ASSERT_EQ(canvas.build(frame()), 1);
    const app_point zout = centre(canvas.button(kest_common_canvas::OP_ZOOM_OUT).get_rect());
    // The click starts the operation, and the press on the page then takes the zoom from 1 to -2.
    canvas.click(window(), zout.x, zout.y);
    canvas.board_down(window(), page_point().x, page_point().y);
    EXPECT_EQ(view()->zoom(), -2);
    const app_point reset = centre(canvas.button(kest_common_canvas::BUTTON_RESET).get_rect());
    // Pressing reset only shows the button as pressed; the zoom must stay at -2 until release().
    EXPECT_EQ(canvas.click(window(), reset.x, reset.y), 1);
    EXPECT_EQ(canvas.button(kest_common_canvas::BUTTON_RESET).state(), 1);
    EXPECT_EQ(view()->zoom(), -2);
    EXPECT_EQ(canvas.release(window()), 1);
    EXPECT_EQ(view()->zoom(), 1);
    EXPECT_EQ(view()->pan_x(), 0);
    EXPECT_EQ(view()->pan_y(), 0);
    EXPECT_EQ(canvas.op_index(), kest_common_canvas::OP_NONE);
    EXPECT_EQ(app_glb().board_sub_mode, 0);
}

TEST_F(ViewButtons, PanDragsThePageAndEndsOnNotification) {
    ASSERT_TRUE(start());
    static std::vector<app_point> warps;
    // The list is static so that a lambda without captures can fill it, and it outlives the test,
    // so it is emptied first.
    warps.clear();
    panel_widgets().warp_pointer = [](int x, int y) { warps.push_back({x, y}); };
    kest_common_canvas canvas;
    ASSERT_EQ(canvas.build(frame()), 1);
    // Pan is disabled at zoom 1, so the view is magnified first and the notification makes the
    // buttons take note of it.
    view()->set_view(2, 0, 0);
    canvas.notify(window(), NOTIFY_VIEW, 0);
    const app_point pan = centre(canvas.button(kest_common_canvas::OP_PAN).get_rect());
    EXPECT_EQ(canvas.click(window(), pan.x, pan.y), 1);
    ASSERT_EQ(canvas.op_index(), kest_common_canvas::OP_PAN);
    const int before_x = view()->pan_x();
    canvas.board_down(window(), 900, 500);
    canvas.board_move(window(), 880, 500);
    EXPECT_NE(view()->pan_x(), before_x);
    canvas.board_up(window(), 880, 500);
    // The page point under the press stays under the pointer, so no warp along an accepted axis.
    EXPECT_TRUE(warps.empty());
    // Pan again toggles it off; a document notification ends it too.
    EXPECT_EQ(canvas.click(window(), pan.x, pan.y), 1);
    EXPECT_EQ(canvas.op_index(), kest_common_canvas::OP_NONE);
    canvas.click(window(), pan.x, pan.y);
    EXPECT_EQ(canvas.op_index(), kest_common_canvas::OP_PAN);
    canvas.notify(window(), NOTIFY_DOCUMENT, 0);
    EXPECT_EQ(canvas.op_index(), kest_common_canvas::OP_NONE);
    EXPECT_EQ(app_glb().board_sub_mode, 0);
}

TEST_F(ViewButtons, NothingReactsOrPaintsOffTheWhiteBoardAndDestructionEndsTheOperation) {
    ASSERT_TRUE(start());
    {
        kest_common_canvas canvas;
        ASSERT_EQ(canvas.build(frame()), 1);
        const app_point zin = centre(canvas.button(kest_common_canvas::OP_ZOOM_IN).get_rect());
        app_set().white_board = 0;
        EXPECT_EQ(canvas.click(window(), zin.x, zin.y), 0);
        panel_hint h;
        EXPECT_EQ(canvas.hint(zin.x, zin.y, h), 0);
        app_set().white_board = 1;
        EXPECT_EQ(canvas.click(window(), zin.x, zin.y), 1);
        EXPECT_EQ(app_glb().board_sub_mode, 2);
        // The flag going away while it runs still lets it end.
        app_set().white_board = 0;
        EXPECT_EQ(canvas.notify(window(), NOTIFY_WINDOW, 0), 1);
        EXPECT_EQ(app_glb().board_sub_mode, 0);
        app_set().white_board = 1;
        // Starts an operation again and leaves it running, so that the destructor has to put the
        // sub mode back to 0.
        canvas.click(window(), zin.x, zin.y);
    }
    EXPECT_EQ(app_glb().board_sub_mode, 0);
}

TEST_F(ViewButtons, AClickBesideThePageEndsTheZoomAndReachesThePanels) {
    ASSERT_TRUE(start());
    kest_common_canvas canvas;
    ASSERT_EQ(canvas.build(frame()), 1);
    const app_point zin = centre(canvas.button(kest_common_canvas::OP_ZOOM_IN).get_rect());
    canvas.click(window(), zin.x, zin.y);
    view()->set_view(-4, 0, 0);  // the page no longer fills the board
    // Checks the premise: at zoom -4 this point must lie beside the page, or the press would zoom
    // instead of ending the operation.
    ASSERT_FALSE(app_point_on_page(1275, 795, 1));
    EXPECT_EQ(canvas.board_down(window(), 1275, 795), 1);
    EXPECT_EQ(canvas.op_index(), kest_common_canvas::OP_NONE);
    EXPECT_EQ(app_glb().board_sub_mode, 0);
    EXPECT_EQ(view()->zoom(), -4);
    EXPECT_TRUE(app_ui().button_down);  // the press went through the window's routing again
}

// The view buttons and kest_common_sys lie at the same places, and the white board flag decides
// which are drawn. Each paints into its own white DIB, so a centre that is no longer white means
// that widget drew there. EXPECT_NE demands exactly one of them; the last check says which.
TEST_F(ViewButtons, SharedPlacesHaveOneOwnerForEachBoardMode) {
    ASSERT_TRUE(start());
    kest_common_canvas canvas;
    kest_common_sys sys;
    ASSERT_EQ(canvas.build(frame()), 1);
    ASSERT_EQ(sys.attach(frame(), true), 1);
    for (int white : {0, 1}) {
        app_set().white_board = white;
        raster::packed_dib* a = raster::dib_create(1280, 800, true, 0xFFFFFF);
        raster::packed_dib* b = raster::dib_create(1280, 800, true, 0xFFFFFF);
        canvas.paint(a, nullptr);
        sys.paint(b, nullptr, true);
        for (int i = 0; i < 4; ++i) {
            const app_point p = centre(canvas.button(i).get_rect());
            const bool canvas_painted = raster::dib_get_pixel(a, p.x, p.y) != 0xFFFFFFu;
            const bool sys_painted = raster::dib_get_pixel(b, p.x, p.y) != 0xFFFFFFu;
            EXPECT_NE(canvas_painted, sys_painted) << white << " " << i;
            EXPECT_EQ(canvas_painted, white == 1);
        }
        raster::dib_free(a);
        raster::dib_free(b);
    }
}
