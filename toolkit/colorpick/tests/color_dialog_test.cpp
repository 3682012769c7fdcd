/*
 * Drives the colour dialog through a scripted fake host: each script is a list of mouse, key,
 * focus and timer steps, and `Host::act` steps run test code between them, inside the dialog's
 * loop. The first group of tests sets a dialog up on a six-word record, or calls `dlg_color_run`
 * on one, and checks the model, the edit boxes, the presented pixels and the words left behind.
 * The second group starts the whiteboard with its panels and opens the dialog by clicking a slot,
 * a palette cell or a swatch. A script has to be queued before the call or click that opens the
 * dialog.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/frame/kest_fun_class.h"
#include "toolkit/colorpick/dlg_color.h"
#include "toolkit/dialogs/tests/dialog_fixture.h"
#include "toolkit/funpanels/kest_fun_panels.h"
#include "toolkit/panelwidgets/panel_widgets.h"
#include "wbkit/panels/kest_winbody.h"
#include "wbkit/widgets/app_skin.h"

using namespace dialog_test;
using Host = wb::FakeDialogHost;
using raster::rgb;

namespace {

// The colour dialog's skin is 350 x 290, centred on the 1280 x 800 window; its yes and no buttons are
// 26 x 24 at (282, 19) and (312, 19), the table 180 x 180 at (156, 55), the bar below at (156, 245).
constexpr int DLG_X = (1280 - 350) / 2, DLG_Y = (800 - 290) / 2;
// The middles of the two buttons, in the dialog's own coordinates: yes is at (282 + 13, 19 + 12) =
// (295, 31).
constexpr app_point YES{282 + 13, 19 + 12}, NO{312 + 13, 19 + 12};
// The table and the bar share their left edge and their width, so `TW` serves both for table
// indexes and for bar columns, which run from 0 to 179.
constexpr int TX = 156, TY = 55, BX = 156, BY = 245, TW = 180;
// The three box ids are consecutive, in the channel order red, green, blue.
constexpr int RED = DLG_COLOR_EDIT_RED, GREEN = RED + 1, BLUE = RED + 2;

// The record stores colours in signed words; the tests cast them back to `COLORREF` before
// comparing.
std::int32_t word(raster::COLORREF c) {
    return static_cast<std::int32_t>(c);
}

// 0x00BBGGRR as the fake host presents it (0x00RRGGBB).
std::uint32_t shown(raster::COLORREF c) {
    // Red and blue change places: rgb(200, 40, 90) is 0x005A28C8 as a `COLORREF` and comes out as
    // 0x00C8285A.
    return (std::uint32_t(raster::red_of(c)) << 16) | (std::uint32_t(raster::green_of(c)) << 8) |
           raster::blue_of(c);
}

// Adds to the dialog fixture a reference copy of the table picture, so that expected colours are
// sampled from the picture instead of being written into the tests.
class ColourDialog : public DialogFixture {
protected:
    // The table belongs to this fixture, not to a dialog, so it is released here, before the base
    // class takes its own state down.
    void TearDown() override {
        raster::dib_free(m_table);
        DialogFixture::TearDown();
    }
    // The staged colour table, as the dialog reads it.
    const raster::packed_dib* table() {
        // Loaded at the first call and kept for the rest of the test. The tests sample it only
        // after `start()` has succeeded.
        if (!m_table) m_table = app_load_image("Rdlg\\color\\tbl.bmp", 0);
        return m_table;
    }
    raster::COLORREF table_at(int x, int y) { return raster::dib_get_pixel(table(), x, y); }
    std::string box(int id) const {
        // The marker text keeps a box that was never made apart from one that is merely empty.
        const Host::Edit* e = m_host.edit(id);
        return e ? e->text : std::string("<none>");
    }
    // Runs a dialog object set up on the record with the script; its result.
    int run(dlg_color_class& dialog, const std::int32_t record[6], std::vector<Host::Step> script) {
        // A failed setup gives -2, which cannot be mistaken for the dialog's answers 0 and 1, and
        // leaves no script queued behind it.
        if (!dialog.setup(window(), record)) return -2;
        // The run does not return until the dialog has ended, so the steps must already be waiting
        // in the host.
        m_host.add_script(std::move(script));
        return app_dlg_run(dialog, window());
    }

    // Null until `table()` is first called; owned by the fixture.
    raster::packed_dib* m_table = nullptr;
};

}  // namespace

// Word 0 is 0 here, an unconfirmed record, so the dialog must work out spot and shade line from
// the colour in word 5 and ignore the stored position.
TEST_F(ColourDialog, OpensCentredWithTheBoxesFilledAndTheSpotOnTheNearestPixel) {
    ASSERT_EQ(start(), 1);
    const raster::COLORREF c = table_at(40, 30);
    // The 7s are decoys: a dialog that used them would put the shade line at column 7, not at the
    // expected 90.
    const std::int32_t record[6] = {0, 7, 7, 7, 0, word(c)};
    dlg_color_class dialog;
    app_point spot;
    int shade = -1;
    const int result = run(dialog, record,
                           {Host::act([&] {
                                spot = dialog.model().spot();
                                shade = dialog.model().shade_position();
                            }),
                            Host::key(wb::vk::ESCAPE)});
    EXPECT_EQ(result, 0);
    ASSERT_EQ(m_host.rects().size(), 1u);
    EXPECT_EQ(m_host.rects()[0], (wb::Rect{DLG_X, DLG_Y, DLG_X + 350, DLG_Y + 290}));
    EXPECT_EQ(box(RED), std::to_string(raster::red_of(c)));
    EXPECT_EQ(box(GREEN), std::to_string(raster::green_of(c)));
    EXPECT_EQ(box(BLUE), std::to_string(raster::blue_of(c)));
    // The spot goes to the first pixel of that colour from the top left, the line to the middle.
    EXPECT_EQ(table_at(spot.x, spot.y), c);
    // Pixels are compared by row-major index. (40, 30) has index 30 * 180 + 40 = 5440; the same
    // colour may occur earlier in the table, so a smaller index is fine, but a larger one would
    // mean the search missed a match.
    EXPECT_LE(spot.y * TW + spot.x, 30 * TW + 40);
    EXPECT_EQ(shade, TW / 2);
    // The fake host keeps its entry for a box after the box is destroyed, which is why text and
    // creation settings can still be read once the run is over.
    const Host::Edit* red = m_host.edit(RED);
    ASSERT_NE(red, nullptr);
    EXPECT_FALSE(red->alive);  // destroyed with the dialog
    EXPECT_EQ(red->spec.max_chars, 3);
    EXPECT_EQ(red->spec.rect, (wb::Rect{49, 55, 84, 69}));
    EXPECT_EQ(m_host.edit(BLUE)->spec.rect, (wb::Rect{49, 89, 84, 103}));
    EXPECT_EQ(red->spec.text_colour, 0x404040u);
    EXPECT_EQ(red->spec.font.weight, 700);
    // The preview shows the colour, the table and the bar their pictures.
    EXPECT_EQ(m_host.presented(100, 60), shown(c));
    EXPECT_EQ(m_host.presented(TX + 100, TY + 170), shown(table_at(100, 170)));
    // The bar goes from white in its first column to black in its last, column 179.
    EXPECT_EQ(m_host.presented(BX, BY + 3), 0xFFFFFFu);
    EXPECT_EQ(m_host.presented(BX + TW - 1, BY + 3), 0u);
    // Each column has one shade from top to bottom. The sample is taken at column 93, three to the
    // right of the shade line at 90, so that the line itself is not what gets compared.
    EXPECT_EQ(m_host.presented(BX + TW / 2 + 3, BY + 3), m_host.presented(BX + TW / 2 + 3, BY + 20));
}

// Checks both halves of the correction: the text that stays in the box and the channel value the
// model takes from it.
TEST_F(ColourDialog, TypedValuesAreCorrectedInTheirBox) {
    ASSERT_EQ(start(), 1);
    struct Case {
        const char* typed;
        int kind;  // 1 typed, 2 pasted
        const char* left;
        int value;
    };
    // A digit that would push the value over 255 is dropped, so "300" leaves "30" and "256" leaves
    // "25", while "255" stays. Letters are dropped too: "1a2" leaves "12". Leading zeros survive
    // in the text, "007" counting as 7. An emptied box stays empty and counts as 0, but a lone
    // typed letter leaves a "0".
    const Case cases[] = {
        {"300", 1, "30", 30}, {"1a2", 1, "12", 12}, {"256", 1, "25", 25}, {"255", 1, "255", 255},
        {"007", 1, "007", 7}, {"", 2, "", 0},       {"a", 1, "0", 0},     {"9x9", 2, "99", 99},
    };
    for (const Case& c : cases) {
        // Red starts at 10, a value none of the cases expects, so an edit that was not taken up
        // shows. Green and blue must come through unchanged.
        const std::int32_t record[6] = {0, 0, 0, 0, 0, word(rgb(10, 20, 30))};
        dlg_color_class dialog;
        int red = -1, green = -1;
        std::string left;
        // The first focus selects the red box's text, so what is typed replaces it.
        const Host::Step step = c.kind == 1 ? Host::type(RED, c.typed) : Host::replace(RED, c.typed);
        const int result = run(dialog, record,
                               {Host::focus(), step, Host::act([&] {
                                    // Read before Return is sent: the model has to follow the
                                    // typing itself, not just the confirmation.
                                    red = dialog.model().channel(0);
                                    green = dialog.model().channel(1);
                                    left = box(RED);
                                }),
                                Host::key(wb::vk::RETURN)});
        EXPECT_EQ(result, 1) << c.typed;
        EXPECT_EQ(left, c.left) << c.typed;
        EXPECT_EQ(red, c.value) << c.typed;
        EXPECT_EQ(green, 20) << c.typed;
        // The corrected value is what gets confirmed; for the emptied box that is rgb(0, 20, 30).
        EXPECT_EQ(static_cast<raster::COLORREF>(dialog.record()[5]), rgb(c.value, 20, 30)) << c.typed;
    }
}

// Typing a colour counts as choosing a new base colour, so the spot, the bar and its line all have
// to follow.
TEST_F(ColourDialog, ATypedColourMovesTheSpotAndCentresTheShadeLine) {
    ASSERT_EQ(start(), 1);
    const raster::COLORREF target = table_at(150, 20);
    const std::int32_t record[6] = {0, 0, 0, 0, 0, word(rgb(0, 0, 0))};
    dlg_color_class dialog;
    // The press on the bar first moves the shade line to column 20. Without it the line would be
    // in the middle from the start, and the later check for 90 would prove nothing.
    const int result =
        run(dialog, record,
            {Host::mouse(wb::WM_LBUTTONDOWN, BX + 20, BY + 5), Host::mouse(wb::WM_LBUTTONUP, BX + 20, BY + 5),
             Host::focus(), Host::type(RED, std::to_string(raster::red_of(target))), Host::key(wb::vk::TAB),
             Host::type(GREEN, std::to_string(raster::green_of(target))), Host::key(wb::vk::TAB),
             Host::type(BLUE, std::to_string(raster::blue_of(target))), Host::key(wb::vk::RETURN)});
    EXPECT_EQ(result, 1);
    const std::int32_t* r = dialog.record();
    EXPECT_EQ(static_cast<raster::COLORREF>(r[5]), target);
    // Compared by colour and not by position, since the same colour can occur at more than one
    // pixel of the table.
    EXPECT_EQ(table_at(r[1], r[2]), target);
    EXPECT_EQ(r[3], TW / 2);
    // Word 4 is the colour the bar is built from and word 5 the one picked on it; with the line in
    // the middle the two are equal.
    EXPECT_EQ(static_cast<raster::COLORREF>(r[4]), target);
}

// A focus step and the Tab key both move on by one box, and the blue box is followed by the red
// one.
TEST_F(ColourDialog, FocusGoesRoundTheBoxesWithTheirTextSelected) {
    ASSERT_EQ(start(), 1);
    const std::int32_t record[6] = {0, 0, 0, 0, 0, word(rgb(1, 2, 3))};
    dlg_color_class dialog;
    std::vector<int> focused;
    auto note = [&] { focused.push_back(m_host.focused_edit()); };
    run(dialog, record,
        {Host::focus(), Host::act(note), Host::focus(), Host::act(note), Host::focus(), Host::act(note),
         Host::focus(), Host::act(note), Host::key(wb::vk::TAB), Host::act(note),
         Host::act([&] { EXPECT_TRUE(m_host.edit(GREEN)->selected); }), Host::key(wb::vk::ESCAPE)});
    // The four focus steps give red, green, blue and red again; Tab then goes on to green.
    EXPECT_EQ(focused, (std::vector<int>{RED, GREEN, BLUE, RED, GREEN}));
}

// The press starts a drag that picks while it is inside the table, pauses outside it and ends with
// the button's release.
TEST_F(ColourDialog, TablePressAndDragPickOnlyInsideTheTable) {
    ASSERT_EQ(start(), 1);
    const std::int32_t record[6] = {0, 0, 0, 0, 0, word(rgb(255, 255, 255))};
    dlg_color_class dialog;
    std::vector<app_point> spots;
    std::vector<raster::COLORREF> colours;
    // Called after each stage of the drag, so that the stages can be compared once the dialog has
    // closed.
    auto note = [&] {
        spots.push_back(dialog.model().spot());
        colours.push_back(dialog.model().colour());
    };
    const int result =
        run(dialog, record,
            {Host::mouse(wb::WM_LBUTTONDOWN, TX + 10, TY + 100), Host::act(note),
             Host::mouse(wb::WM_MOUSEMOVE, TX + 60, TY + 90), Host::act(note),
             Host::mouse(wb::WM_MOUSEMOVE, TX - 5, TY + 90), Host::act(note),  // outside: nothing
             Host::mouse(wb::WM_LBUTTONUP, TX - 5, TY + 90), Host::mouse(wb::WM_MOUSEMOVE, TX + 120, TY + 20),
             Host::act(note),  // a move without the press picks nothing
             Host::key(wb::vk::RETURN)});
    EXPECT_EQ(result, 1);
    ASSERT_EQ(spots.size(), 4u);
    // Spots are relative to the table: a press at (166, 155) in the dialog, less the table's
    // corner (156, 55), gives (10, 100).
    EXPECT_EQ(spots[0], (app_point{10, 100}));
    EXPECT_EQ(spots[1], (app_point{60, 90}));
    EXPECT_EQ(spots[2], spots[1]);
    EXPECT_EQ(spots[3], spots[1]);
    // The bar is rebuilt from the picked pixel with its line kept in the middle: the pure colour.
    EXPECT_EQ(colours[1], table_at(60, 90));
    EXPECT_EQ(box(RED), std::to_string(raster::red_of(colours[1])));
    EXPECT_EQ(box(BLUE), std::to_string(raster::blue_of(colours[1])));
    const std::int32_t* r = dialog.record();
    // Word 0 becomes 1 on confirming and marks the position in words 1 to 3 as usable when the
    // record is opened again.
    EXPECT_EQ(r[0], 1);
    EXPECT_EQ(r[1], 60);
    EXPECT_EQ(r[2], 90);
    EXPECT_EQ(r[3], TW / 2);
    EXPECT_EQ(static_cast<raster::COLORREF>(r[4]), table_at(60, 90));
    EXPECT_EQ(static_cast<raster::COLORREF>(r[5]), table_at(60, 90));
}

// The bar is live for 24 rows, offsets 0 to 23 from its top. A drag to offset 23 still picks; one
// to offset 24 leaves the colour as it was.
TEST_F(ColourDialog, TheShadeBarPicksItsColumn) {
    ASSERT_EQ(start(), 1);
    const raster::COLORREF base = rgb(200, 40, 90);
    const std::int32_t record[6] = {0, 0, 0, 0, 0, word(base)};
    dlg_color_class dialog;
    std::vector<raster::COLORREF> colours;
    auto note = [&] { colours.push_back(dialog.model().colour()); };
    const int result =
        run(dialog, record,
            {Host::mouse(wb::WM_LBUTTONDOWN, BX + 0, BY + 10), Host::act(note),
             Host::mouse(wb::WM_MOUSEMOVE, BX + TW - 1, BY + 23), Host::act(note),
             Host::mouse(wb::WM_MOUSEMOVE, BX + 30, BY + 24), Host::act(note),  // below it
             Host::mouse(wb::WM_MOUSEMOVE, BX + 30, BY + 2), Host::act(note),
             Host::mouse(wb::WM_LBUTTONUP, BX + 30, BY + 2), Host::mouse(wb::WM_LBUTTONDOWN, YES.x, YES.y),
             Host::mouse(wb::WM_LBUTTONUP, YES.x, YES.y)});
    EXPECT_EQ(result, 1);
    ASSERT_EQ(colours.size(), 4u);
    // The ends do not depend on the base colour: column 0 is white and column 179 black, even for
    // rgb(200, 40, 90).
    EXPECT_EQ(colours[0], rgb(255, 255, 255));
    EXPECT_EQ(colours[1], 0u);
    // The move below the bar must not pick column 30 yet, so the black of the stage before is
    // still there.
    EXPECT_EQ(colours[2], 0u);
    // Row 0 stands for the whole column, because a column has one shade throughout.
    EXPECT_EQ(colours[3], raster::dib_get_pixel(dialog.model().bar(), 30, 0));
    const std::int32_t* r = dialog.record();
    EXPECT_EQ(r[3], 30);
    EXPECT_EQ(static_cast<raster::COLORREF>(r[4]), base);  // no rebuild
    EXPECT_EQ(static_cast<raster::COLORREF>(r[5]), colours[3]);
    EXPECT_EQ(box(GREEN), std::to_string(raster::green_of(colours[3])));
}

// Confirms a pick through `dlg_color_run`, then opens a second dialog on the resulting record to
// show that the six words are enough to restore it.
TEST_F(ColourDialog, ConfirmingReturnsOneAndAConfirmedRecordReopensTheSame) {
    ASSERT_EQ(start(), 1);
    std::int32_t record[6] = {0, 0, 0, 0, 0, word(rgb(0, 0, 255))};
    // Yes is pressed but released far away at (5, 5), and the dialog still confirms: the button
    // that took the press decides the answer, not the place of the release.
    m_host.add_script(
        {Host::mouse(wb::WM_LBUTTONDOWN, TX + 33, TY + 44), Host::mouse(wb::WM_LBUTTONUP, TX + 33, TY + 44),
         Host::mouse(wb::WM_LBUTTONDOWN, BX + 50, BY + 4), Host::mouse(wb::WM_LBUTTONUP, BX + 50, BY + 4),
         Host::mouse(wb::WM_LBUTTONDOWN, YES.x, YES.y), Host::mouse(wb::WM_LBUTTONUP, 5, 5)});
    EXPECT_EQ(dlg_color_run(record, window()), 1);
    EXPECT_EQ(record[0], 1);
    EXPECT_EQ(record[1], 33);
    EXPECT_EQ(record[2], 44);
    EXPECT_EQ(record[3], 50);
    EXPECT_EQ(static_cast<raster::COLORREF>(record[4]), table_at(33, 44));
    // A copy with word 0 at 1. This time the stored spot and shade must be used as they are,
    // instead of being searched for from the colour.
    const std::int32_t first[6] = {record[0], record[1], record[2], record[3], record[4], record[5]};

    dlg_color_class dialog;
    app_point spot;
    int shade = -1;
    raster::COLORREF colour = 1;
    run(dialog, first,
        {Host::act([&] {
             spot = dialog.model().spot();
             shade = dialog.model().shade_position();
             colour = dialog.model().colour();
         }),
         Host::key(wb::vk::RETURN)});
    EXPECT_EQ(spot, (app_point{33, 44}));
    EXPECT_EQ(shade, 50);
    EXPECT_EQ(colour, static_cast<raster::COLORREF>(first[5]));
    // Confirming without a change has to give back the same six words, so opening and closing the
    // dialog repeatedly cannot make a colour drift.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(dialog.record()[i], first[i]) << i;
    // The dialog object is still in scope here, so it is the end of the run that takes it off the
    // list and lifts the modal state, not its destruction.
    EXPECT_EQ(app_dialogs().count(), 0);
    EXPECT_FALSE(app_ui().modal);
}

// The caller's record may be written on confirming only; each way out below must return 0 and
// leave the six words alone.
TEST_F(ColourDialog, CancellingLeavesTheRecordAsItWas) {
    ASSERT_EQ(start(), 1);
    // The middle words hold distinct values, so that a stray write to one of them shows.
    const std::int32_t before[6] = {0, 3, 4, 5, 6, word(rgb(9, 8, 7))};
    // Changes both the spot and the red channel before each way out, so there really is a change
    // to throw away.
    const std::vector<Host::Step> picks = {Host::mouse(wb::WM_LBUTTONDOWN, TX + 70, TY + 70),
                                           Host::mouse(wb::WM_LBUTTONUP, TX + 70, TY + 70), Host::focus(),
                                           Host::type(RED, "200")};
    std::vector<Host::Step> by_button = picks, by_escape = picks, released_elsewhere = picks;
    by_button.push_back(Host::mouse(wb::WM_LBUTTONDOWN, NO.x, NO.y));
    by_button.push_back(Host::mouse(wb::WM_LBUTTONUP, NO.x, NO.y));
    by_escape.push_back(Host::key(wb::vk::ESCAPE));
    // A press beside the buttons released on yes answers nothing; the run ends without an answer.
    released_elsewhere.push_back(Host::mouse(wb::WM_LBUTTONDOWN, 10, 200));
    // The press fell on no button, so the release over yes does not count as a click on it.
    released_elsewhere.push_back(Host::mouse(wb::WM_LBUTTONUP, YES.x, YES.y));
    for (const auto& script : {by_button, by_escape, released_elsewhere}) {
        std::int32_t record[6];
        std::memcpy(record, before, sizeof record);
        m_host.add_script(script);
        EXPECT_EQ(dlg_color_run(record, window()), 0);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(record[i], before[i]) << i;
    }
    // Just the third script used up its steps with the dialog still open; no and Escape each ended
    // their run by themselves.
    EXPECT_EQ(m_host.ran_out(), 1);
}

// With the host refusing to make edit boxes there are no values to confirm, so Return and the yes
// button must both give 0 and leave the record untouched.
TEST_F(ColourDialog, EnterBeforeTheBoxesExistCancels) {
    ASSERT_EQ(start(), 1);
    m_host.refuse_edits = true;
    const std::int32_t before[6] = {0, 0, 0, 0, 0, word(rgb(9, 8, 7))};
    std::int32_t record[6];
    std::memcpy(record, before, sizeof record);
    m_host.add_script({Host::key(wb::vk::RETURN)});
    EXPECT_EQ(dlg_color_run(record, window()), 0);
    EXPECT_EQ(m_host.ran_out(), 0);  // it did end, as no
    for (int i = 0; i < 6; ++i) EXPECT_EQ(record[i], before[i]) << i;
    m_host.add_script(
        {Host::mouse(wb::WM_LBUTTONDOWN, YES.x, YES.y), Host::mouse(wb::WM_LBUTTONUP, YES.x, YES.y)});
    EXPECT_EQ(dlg_color_run(record, window()), 0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(record[i], before[i]) << i;
}

// The spot is larger than one pixel, so in a corner part of it would fall outside the table; that
// part has to be clipped.
TEST_F(ColourDialog, TheSpotNearTheTableEdgeIsNotDrawnBesideIt) {
    ASSERT_EQ(start(), 1);
    const std::int32_t record[6] = {0, 0, 0, 0, 0, word(table_at(90, 90))};
    // What the dialog shows round the table before and after picks in its corners.
    auto ring = [&] {
        // Collects a frame 7 pixels wide round the table: 194 * 194 positions less the 180 * 180
        // inside, 5236 pixels in a fixed order, so that two collections can be compared directly.
        std::vector<std::uint32_t> out;
        for (int y = TY - 7; y < TY + 180 + 7; ++y)
            for (int x = TX - 7; x < TX + 180 + 7; ++x) {
                const bool in_table = x >= TX && x < TX + 180 && y >= TY && y < TY + 180;
                const bool in_bar = x >= BX && x < BX + TW && y >= BY;
                if (!in_table && !in_bar) out.push_back(m_host.presented(x, y));
            }
        return out;
    };
    std::vector<std::uint32_t> before;
    std::vector<std::vector<std::uint32_t>> after;
    // The steps hold references to the local vectors and to `ring`, which works because the whole
    // script runs before this test returns.
    std::vector<Host::Step> script = {Host::act([&] { before = ring(); })};
    for (app_point p : {app_point{0, 0}, app_point{179, 0}, app_point{0, 179}, app_point{179, 179}}) {
        script.push_back(Host::mouse(wb::WM_LBUTTONDOWN, TX + p.x, TY + p.y));
        script.push_back(Host::mouse(wb::WM_LBUTTONUP, TX + p.x, TY + p.y));
        script.push_back(Host::act([&] { after.push_back(ring()); }));
    }
    script.push_back(Host::key(wb::vk::ESCAPE));
    dlg_color_class dialog;
    run(dialog, record, script);
    // Without this check, two empty collections would compare equal and the test would pass having
    // seen nothing.
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(after.size(), 4u);
    for (const auto& a : after) EXPECT_EQ(a, before);
    // The spot itself shows, inverted, at the last corner.
    EXPECT_EQ(m_host.presented(TX + 179, TY + 179), shown(table_at(179, 179) ^ 0xFFFFFFu));
}

// Hints can be asked for as soon as setup has succeeded, before the dialog runs; the hover states
// need the running loop and its timer.
TEST_F(ColourDialog, ButtonsGiveTheirHintsAndHoverOnTheTimer) {
    ASSERT_EQ(start(), 1);
    const std::int32_t record[6] = {0, 0, 0, 0, 0, 0};
    dlg_color_class dialog;
    ASSERT_EQ(dialog.setup(window(), record), 1);
    app_hint hint;
    ASSERT_EQ(dialog.hint_at(YES.x, YES.y, hint), 1);
    EXPECT_STREQ(hint.text, "dlg_color_yes");
    // The hint is placed at the middle of the button and 2 pixels below its lower edge: x = 295, y
    // = 45.
    EXPECT_EQ(hint.x, 282 + 13);
    EXPECT_EQ(hint.y, 19 + 24 + 2);
    ASSERT_EQ(dialog.hint_at(NO.x, NO.y, hint), 1);
    EXPECT_STREQ(hint.text, "dlg_color_no");
    EXPECT_EQ(dialog.hint_at(TX + 5, TY + 5, hint), 0);
    std::vector<std::pair<int, int>> seen;
    app_common_button_move* yes = dialog.button(0);
    auto note = [&] { seen.emplace_back(yes->state(), yes->frame()); };
    m_host.add_script({Host::mouse(wb::WM_MOUSEMOVE, YES.x, YES.y), Host::act(note), Host::timer(),
                       Host::act(note), Host::mouse(wb::WM_MOUSEMOVE, 5, 5), Host::act(note), Host::timer(),
                       Host::act(note), Host::key(wb::vk::ESCAPE)});
    EXPECT_EQ(app_dlg_run(dialog, window()), 0);
    // Pairs of state and frame. Entering gives (1, 1) and the timer settles it to (2, 1); leaving
    // gives (3, 1), still with the hover frame, and only the next timer tick returns the button to
    // (0, 0).
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 1}, {0, 0}}));
}

// Takes away one picture at a time: the table, a button's picture, and a second image for the
// other button. Each one alone must stop the dialog from opening.
TEST_F(ColourDialog, AMissingPictureShowsNothingAndKeepsTheRecord) {
    for (const char* missing : {"RES/dlg/color/tbl.bmp", "RES/dlg/color/yes.jpg", "RES/dlg/color/noa.bmp"}) {
        SCOPED_TRACE(missing);
        // Ends the application before the file is moved, so that the `start()` below begins with
        // the picture already gone.
        app_finish();
        ASSERT_TRUE(fs::exists(m_root / missing));
        const fs::path aside = m_root / "aside";
        fs::rename(m_root / missing, aside);
        ASSERT_EQ(start(), 1);
        const std::int32_t before[6] = {1, 2, 3, 4, 5, 6};
        std::int32_t record[6] = {1, 2, 3, 4, 5, 6};
        // Would confirm the dialog if it did open, and so would show up in the result.
        m_host.add_script({Host::key(wb::vk::RETURN)});
        const int runs = m_host.runs();
        EXPECT_EQ(dlg_color_run(record, window()), 0);
        // The host's run counter has not moved, so the dialog's loop was not entered at all; a
        // quick cancel would also have returned 0.
        EXPECT_EQ(m_host.runs(), runs);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(record[i], before[i]) << i;
        EXPECT_FALSE(app_ui().modal);
        fs::rename(aside, m_root / missing);
    }
}

// ---- where the whiteboard opens it

class ColourDialogShell : public ColourDialog {
protected:
    // The board maker has to be in place before a test calls `start()`, or there would be no panel
    // to click.
    void SetUp() override {
        ColourDialog::SetUp();
        app_set_board_maker(&kest_make_board);
    }
    // The base class goes first, while the board maker and the panel services are still set; these
    // are globals and would otherwise carry over into the next test.
    void TearDown() override {
        ColourDialog::TearDown();
        app_set_board_maker(nullptr);
        panel_widgets() = panel_widget_services{};
    }
    // Looks the content up afresh at each call, because switching to the full panel changes its
    // class. Gives null when the panel or a content of that class is not there.
    board::kest_fun_class* panel() {
        app_win_node* node = app_glb().panels->find(KEST_PANEL_FUN);
        return node ? dynamic_cast<board::kest_fun_class*>(node->panel->content()) : nullptr;
    }
    // Needs a started board: the panel must already be registered.
    app_win_body* frame() { return app_glb().panels->find(KEST_PANEL_FUN)->panel->frame(); }
    // A click that opens the dialog returns only after the dialog has ended, so its effects can be
    // checked on the next line.
    void click(int x, int y) {
        deliver(wb::WM_LBUTTONDOWN, 1, wb::make_point_lparam(x, y));
        deliver(wb::WM_LBUTTONUP, 0, wb::make_point_lparam(x, y));
    }
    // Follows the Windows message order: a whole ordinary click, then the double-click message in
    // place of a second press, then a release. Whatever a single click does has therefore happened
    // before the double click is seen.
    void double_click(int x, int y) {
        click(x, y);
        deliver(wb::WM_LBUTTONDBLCLK, 1, wb::make_point_lparam(x, y));
        deliver(wb::WM_LBUTTONUP, 0, wb::make_point_lparam(x, y));
    }
    // A table pick and yes, or the same pick and no.
    std::vector<Host::Step> pick_and(bool yes) {
        return {Host::mouse(wb::WM_LBUTTONDOWN, TX + 25, TY + 60),
                Host::mouse(wb::WM_LBUTTONUP, TX + 25, TY + 60),
                Host::key(yes ? wb::vk::RETURN : wb::vk::ESCAPE)};
    }
};

TEST_F(ColourDialogShell, TheColourSlotOfTheFullPanelPicksThePenColour) {
    ASSERT_EQ(start(), 1);
    // Switches from the simple panel to the full one, the one that holds the colour slots.
    click(frame()->x() + 30, frame()->y() + 40);  // the full panel
    auto* full = dynamic_cast<kest_fun1*>(panel());
    ASSERT_NE(full, nullptr);
    kest_common_clr* colours = full->colours();
    ASSERT_NE(colours, nullptr);
    const app_rect slot = colours->slot_rect(0);
    const raster::COLORREF before = app_pen_color();
    // If the pen already had the colour about to be picked, the confirming half could not show a
    // change.
    ASSERT_NE(before, table_at(25, 60));

    m_host.add_script(pick_and(false));
    click(slot.left + 5, slot.top + 5);
    EXPECT_EQ(m_host.runs(), 1);
    EXPECT_EQ(app_pen_color(), before);

    m_host.add_script(pick_and(true));
    click(slot.left + 5, slot.top + 5);
    EXPECT_EQ(m_host.runs(), 2);
    EXPECT_EQ(app_pen_color(), table_at(25, 60));
    // The pen set keeps the whole confirmed record, not just its colour, so word 0 is 1 as well.
    EXPECT_EQ(app_set().pen_sets[0].words[0], 1);
    EXPECT_FALSE(app_ui().modal);
}

TEST_F(ColourDialogShell, ADoubleClickOnAPaletteCellRecoloursTheCell) {
    ASSERT_EQ(start(), 1);
    click(frame()->x() + 30, frame()->y() + 40);  // the full panel
    auto* full = dynamic_cast<kest_fun1*>(panel());
    ASSERT_NE(full, nullptr);
    kest_common_clr* colours = full->colours();
    ASSERT_NE(colours, nullptr);
    const app_rect cell = colours->cell_rect(3);
    const raster::COLORREF old_cell = colours->cell(3).colour();
    // The cell must differ from the pick, or neither the recoloured cell nor the untouched pen
    // could be told from no change.
    ASSERT_NE(old_cell, table_at(25, 60));

    // The first press of the double click takes the cell's colour for the pen; the dialog then edits
    // the cell, and the pen keeps what it took.
    m_host.add_script(pick_and(true));
    double_click(cell.left + 3, cell.top + 3);
    EXPECT_EQ(m_host.runs(), 1);
    EXPECT_EQ(colours->cell(3).colour(), table_at(25, 60));
    EXPECT_EQ(colours->cell(3).words[0], 1);
    EXPECT_EQ(app_pen_color(), old_cell);

    // A second cell, double-clicked and then cancelled, must keep its colour although a table
    // pixel was picked in the meantime.
    m_host.add_script(pick_and(false));
    const app_rect other = colours->cell_rect(5);
    const raster::COLORREF other_colour = colours->cell(5).colour();
    double_click(other.left + 3, other.top + 3);
    EXPECT_EQ(m_host.runs(), 2);
    EXPECT_EQ(colours->cell(5).colour(), other_colour);
}

// Stays on the simple panel, where the dialog edits the pen's colour and not that of the button.
TEST_F(ColourDialogShell, ADoubleClickOnASwatchButtonPicksThePenColour) {
    ASSERT_EQ(start(), 1);
    board::kest_fun_class* simple = panel();
    ASSERT_NE(simple, nullptr);
    ASSERT_NE(simple->page(), nullptr);
    g_common_button_enum* swatch = nullptr;
    // The rows end at the first null one. A row may have no button, hence the check before its
    // swatch flag is read; the first swatch found will do.
    for (int i = 0; simple->page()->row(i); ++i)
        if (g_common_button_enum* b = simple->page()->row(i)->button; b && b->swatch) {
            swatch = b;
            break;
        }
    ASSERT_NE(swatch, nullptr);
    const app_rect r = swatch->get_rect();
    const raster::COLORREF before = app_pen_color();

    // Cancelled first, so the pen still has its old colour when the confirming run starts.
    m_host.add_script(pick_and(false));
    double_click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_EQ(m_host.runs(), 1);
    EXPECT_EQ(app_pen_color(), before);

    m_host.add_script(pick_and(true));
    double_click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_EQ(m_host.runs(), 2);
    EXPECT_EQ(app_pen_color(), table_at(25, 60));
}
