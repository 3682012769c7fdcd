/*
 * Checks the bubble's delay, placement, drawing and choice of painter, with a clock the tests move
 * by hand. Most tests use the scripted provider in row 1 and change g_scripted between calls of
 * on_move, so the hint changes without real panels. The last two call init() to bring back the
 * standard providers, then go through window messages and a drawn dialog.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../../dialogs/tests/dialog_fixture.h"
#include "toolkit/dialogs/dlg_msg.h"
#include "toolkit/hints/kest_hotspot.h"
#include "toolkit/pagepanel/kest_layer.h"
#include "wbkit/panels/kest_winbody.h"

using namespace dialog_test;

namespace {

// A provider that answers from the test's table.
struct Scripted {
    bool has = true;
    int x = 100, y = 100, style = 0, item = 0;
    std::string key = "layer_but0";
};
// Global because a provider is a plain function pointer and cannot carry a test object. It
// outlives each test, so SetUp resets it.
Scripted g_scripted;

// Ignores the pointer position: g_scripted alone decides what lies there. It has to work without
// an output, since on_move first calls it that way.
int scripted(int, int, int, app_hint* out) {
    if (!g_scripted.has) return 0;
    if (out) {
        out->x = g_scripted.x;
        out->y = g_scripted.y;
        out->style = g_scripted.style;
        out->frame_id = g_scripted.item;
        std::snprintf(out->text, sizeof out->text, "%s", g_scripted.key.c_str());
    }
    return 1;
}

class HotspotTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        g_scripted = Scripted{};
        ASSERT_EQ(start(), 1);
        // The panels' row answers from the script; the others have nothing.
        app_hotspot().set_provider(1, scripted);
        // A null provider turns the row into one that never answers.
        app_hotspot().set_provider(2, nullptr);
    }
    kest_hotspot& bubble() { return app_hotspot(); }
    std::uint32_t at(const raster::packed_dib* dib, int x, int y) {
        const std::uint8_t* p = raster::dib_pixel_ptr(dib, x, y);
        // The bytes lie blue first, so blue ends up in the high byte. A missing pixel gives
        // 0xFFFFFFFF, which no three-byte colour can equal.
        return p ? (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2] : 0xFFFFFFFF;  // COLORREF
    }
};

}  // namespace

TEST_F(HotspotTest, ShowsHalfASecondAfterArrivalAndMovingOnTheSameItemKeepsTheTime) {
    // The start is 256 ticks before the wrap, so after 300 ticks the counter reads 44. At 300 +
    // 199 = 499 it is still too early; one more tick reaches the 500 that on_timer accepts.
    m_clock.set(0xFFFFFF00u);  // the delay runs across the wrap of the tick counter
    EXPECT_EQ(bubble().on_move(0, window(), 100, 100), 1);
    EXPECT_STREQ(bubble().text(), "Add a page");
    EXPECT_FALSE(bubble().shown());
    m_clock.advance(300);
    EXPECT_EQ(bubble().on_move(0, window(), 102, 101), 0);  // same item: no change, the time runs on
    EXPECT_EQ(bubble().on_timer(), 0);
    m_clock.advance(199);
    EXPECT_EQ(bubble().on_timer(), 0);
    m_clock.advance(1);
    EXPECT_EQ(bubble().on_timer(), 1);
    EXPECT_TRUE(bubble().shown());
    // Another item starts again.
    g_scripted.key = "layer_but1";
    EXPECT_EQ(bubble().on_move(0, window(), 300, 100), 1);
    EXPECT_FALSE(bubble().shown());
    // The new key restarted the change time, so the 500 ticks already spent do not count.
    m_clock.advance(499);
    EXPECT_EQ(bubble().on_timer(), 0);
    // Nothing under the pointer: the bubble goes.
    g_scripted.has = false;
    EXPECT_EQ(bubble().on_move(0, window(), 5, 5), 1);
    EXPECT_EQ(bubble().current(), -1);
    EXPECT_EQ(bubble().bubble(), nullptr);
    // No row was current and none answers, so there is nothing to remove and no change to report.
    EXPECT_EQ(bubble().on_move(0, window(), 6, 6), 0);
}

TEST_F(HotspotTest, AHeldButtonStopsItUnlessTheMiniBarShows) {
    app_ui().button_down = true;
    EXPECT_EQ(bubble().on_move(0, window(), 100, 100), 0);
    // The exception also needs mini_bar_hints and the ready flag, so the 1 below relies on the
    // fixture having both set.
    app_ui().mini_bar_shown = true;
    EXPECT_EQ(bubble().on_move(0, window(), 100, 100), 1);
    app_ui().mini_bar_shown = false;
    app_ui().button_down = false;
    app_ui().panel_capture = true;
    // With a new key this move would normally give 1, so the 0 below must come from the capture
    // and not from an unchanged hint.
    g_scripted.key = "layer_but1";
    EXPECT_EQ(bubble().on_move(0, window(), 100, 100), 0);
}

TEST_F(HotspotTest, TheBubbleStaysInsideTheWindow) {
    struct Case {
        int x, y;
        bool left, top, right, bottom;
    };
    // At (0, 0) the centred bubble would begin at minus half its width and is pushed to 0. At the
    // far corner it is pushed back from the right and bottom. In the middle it stays as computed.
    const Case cases[] = {{0, 0, true, true, false, false},
                          {SCREEN.right, SCREEN.bottom, false, false, true, true},
                          {640, 400, false, false, false, false}};
    int n = 0;
    for (const Case& c : cases) {
        g_scripted.x = c.x;
        g_scripted.y = c.y;
        // Each case needs its own text: set_hint ignores a changed position alone, and on_move
        // would then return 0.
        g_scripted.key = "layer_but" + std::to_string(n++);
        ASSERT_EQ(bubble().on_move(0, window(), 1, 1), 1);
        const app_rect r = bubble().rect();
        ASSERT_FALSE(r.empty());
        if (c.left) {
            EXPECT_EQ(r.left, 0);
        }
        if (c.top) {
            EXPECT_EQ(r.top, 0);
        }
        if (c.right) {
            EXPECT_EQ(r.right, SCREEN.right);
        }
        if (c.bottom) {
            EXPECT_EQ(r.bottom, SCREEN.bottom);
        }
        if (!c.left && !c.right) {
            EXPECT_EQ(r.left, c.x - r.width() / 2);
        }
        if (!c.top && !c.bottom) {
            EXPECT_EQ(r.top, c.y);
        }
    }
}

TEST_F(HotspotTest, AMissingTextStaysPendingAndPaintsNothing) {
    g_scripted.key = "no_such_key";
    bubble().on_move(0, window(), 100, 100);
    // update stores the row before it fetches the text, so row 1 is current although no bitmap
    // exists. on_timer then stops at its bitmap check, however long the wait.
    EXPECT_EQ(bubble().current(), 1);
    EXPECT_EQ(bubble().bubble(), nullptr);
    m_clock.advance(1000);
    EXPECT_EQ(bubble().on_timer(), 0);
    EXPECT_FALSE(bubble().shown());
}

TEST_F(HotspotTest, StylesAndTheBevel) {
    g_scripted.style = 11;  // the key is the text; dimmed
    g_scripted.key = "Own words";
    ASSERT_EQ(bubble().on_move(0, window(), 100, 100), 1);
    EXPECT_STREQ(bubble().text(), "Own words");
    EXPECT_EQ(bubble().style(), 1);
    const raster::packed_dib* b = bubble().bubble();
    ASSERT_NE(b, nullptr);
    const int w = raster::dib_width(b), h = raster::dib_height(b);
    EXPECT_EQ(at(b, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(at(b, 1, 1), KEST_HINT_BACK);
    EXPECT_EQ(at(b, w - 1, h - 1), 0x000000u);
    EXPECT_EQ(at(b, w - 2, h / 2), 0x000000u);  // the dark pen is two pixels wide
    EXPECT_EQ(at(b, w / 2, h - 2), 0x000000u);
    // The text cannot reach this pixel: with a text 100 wide, w is 110 and the shadow covers
    // columns 5 to 104, while w - 3 is 107.
    EXPECT_EQ(at(b, w - 3, h - 3), KEST_HINT_BACK);
    EXPECT_EQ(at(b, 5, 4), 0x808080u);  // dimmed text (the fake fonts fill each character cell)
    // The same text without regard to case and the same style: no change.
    g_scripted.key = "OWN WORDS";
    EXPECT_EQ(bubble().on_move(0, window(), 100, 100), 0);
    // 10 still means literal text but leaves style 0, so the style alone makes this a new hint.
    g_scripted.style = 10;
    EXPECT_EQ(bubble().on_move(0, window(), 100, 100), 1);
    // The rebuild freed the bitmap that b points to, so the new one is fetched here.
    EXPECT_EQ(at(bubble().bubble(), 5, 4), 0x404040u);
}

TEST_F(HotspotTest, OnlyItsOwnPainterPaintsIt) {
    g_scripted.item = KEST_PANEL_LAYER;
    ASSERT_EQ(bubble().on_move(0, window(), 100, 100), 1);
    EXPECT_EQ(bubble().item(), KEST_PANEL_LAYER);
    m_clock.advance(500);
    ASSERT_EQ(bubble().on_timer(), 1);
    // As large as the screen, so the bubble's coordinates apply directly, and black, so a pasted
    // background pixel stands out.
    raster::packed_dib* target = raster::dib_create(SCREEN.right, SCREEN.bottom, true, 0x000000);
    const app_rect r = bubble().rect();
    // This call and the next two each fail a single condition of paint: the item, the clip, then
    // the hints setting. The probed pixel lies inside the bevel and outside the text, so a paste
    // would change it.
    bubble().paint(target, 0, 0, nullptr);  // the board's paint
    EXPECT_EQ(at(target, r.left + 2, r.top + 2), 0x000000u);
    const app_rect away{0, 700, 10, 710};
    bubble().paint(target, 0, KEST_PANEL_LAYER, &away);  // not in the clip
    EXPECT_EQ(at(target, r.left + 2, r.top + 2), 0x000000u);
    app_set().hints = 0;
    bubble().paint(target, 0, KEST_PANEL_LAYER, nullptr);
    EXPECT_EQ(at(target, r.left + 2, r.top + 2), 0x000000u);
    app_set().hints = 1;
    bubble().paint(target, 0, KEST_PANEL_LAYER, nullptr);
    EXPECT_EQ(at(target, r.left + r.width() - 3, r.top + 2), KEST_HINT_BACK);
    raster::dib_free(target);
    // A press hides it.
    deliver(wb::WM_LBUTTONDOWN, 1, wb::make_point_lparam(640, 400));
    EXPECT_EQ(bubble().current(), -1);
}

TEST_F(HotspotTest, ThePageListsButtonsThroughTheShell) {
    app_hotspot().init();  // the real providers
    app_toggle_page_list();
    app_win_body* frame = app_glb().panels->find(KEST_PANEL_LAYER)->panel->frame();
    kest_layer* layer = kest_layer_of(app_glb().panels);
    ASSERT_NE(layer, nullptr);
    const app_rect del = layer->button(KEST_LAYER_DELETE)->get_rect();
    deliver(wb::WM_MOUSEMOVE, 0, wb::make_point_lparam(del.left + 5, del.top + 5));
    EXPECT_STREQ(bubble().text(), "Delete the page");
    EXPECT_EQ(bubble().style(), 1);  // one page: delete is disabled
    EXPECT_EQ(bubble().item(), KEST_PANEL_LAYER);
    // The provider's y is the bubble's top edge, so this holds as long as the bubble fits below
    // the button.
    EXPECT_EQ(bubble().rect().top, del.bottom + 2);
    m_clock.advance(520);
    deliver(wb::WM_TIMER, TIMER_FRAME);
    EXPECT_TRUE(bubble().shown());
    window()->invalidate(nullptr);
    // on_timer only invalidates; the bubble reaches the back buffer in the paint that runs here.
    window()->update_now();
    const app_rect r = bubble().rect();
    const std::uint8_t* p = raster::dib_pixel_ptr(app_back_buffer(), r.right - 3, r.top + 3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ((std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2], KEST_HINT_BACK);
    (void)frame;
}

TEST_F(HotspotTest, DrawnDialogsAskTheirOwnRow) {
    app_hotspot().init();
    // Starts at a value current() does not take, so the test also fails if the scripted step never
    // runs.
    int got = -2;
    // Queued before the dialog runs, since current() has to be read while it is open; the Escape
    // key then ends it.
    m_host.add_script({wb::FakeDialogHost::mouse(wb::WM_MOUSEMOVE, 103, 160),
                       wb::FakeDialogHost::act([&] { got = bubble().current(); }),
                       wb::FakeDialogHost::key(wb::vk::ESCAPE)});
    EXPECT_EQ(dlg_msg_run(window(), 0), 0);
    EXPECT_EQ(got, -1);  // the question's buttons have no hint keys
}
