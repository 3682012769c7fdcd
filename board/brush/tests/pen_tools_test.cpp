// The pen tools and the eraser end to end on a document: ink, undo steps, dirty flags and repaints.
#include <gtest/gtest.h>

#include <vector>

#include "board/brush/tests/brush_test_support.h"
#include "board/document/kest_file.h"
#include "board/tests/notify_recorder.h"
#include "board/tools/pen_tools.h"
#include "raster/region/region.h"

namespace board {
namespace {

using testing::alpha_of;

constexpr int W = 200, H = 150;
constexpr raster::COLORREF OWN = raster::rgb(200, 10, 10);
constexpr raster::COLORREF PEN0 = raster::rgb(10, 200, 10);
constexpr raster::COLORREF PEN1 = raster::rgb(10, 10, 200);

class fake_host : public pen_tool_host {
public:
    fake_host() : doc(setup()) {
        doc.init();
        notify.posts.clear();
    }
    document_setup setup() {
        document_setup s;
        s.notify = &notify;
        s.screen_width = W;
        s.screen_height = H;
        return s;
    }
    bool started() const override { return is_started; }
    kest_file* document() const override { return const_cast<kest_file*>(&doc); }
    bool on_page(int x, int y) const override { return x >= 0 && y >= 0 && x < W && y < H; }
    bool on_panel(int x, int y) const override { return x >= 150 && y >= 100 && x < W && y < H; }
    float pen_width() const override { return width; }
    raster::COLORREF pen_color(int pen) const override { return pen < 0 ? OWN : pen == 0 ? PEN0 : PEN1; }
    float pen_opacity() const override { return 1.0f; }
    void invalidate_client(const raster::RECT* rect) override {
        invalidated.push_back(rect ? *rect : raster::RECT{0, 0, -1, -1});
    }
    int touch_contacts() const override { return 4; }
    int primary_contact() const override { return primary; }
    void set_pen_tool_active(bool active) override { pen_tool_active = active; }
    void move_cursor(int x, int y) override { cursor.push_back({x, y}); }
    int rub_mode() const override { return area_mode; }
    raster::rgn_region* outline_region(vq_rdata& outline, int, float) override {
        if (!region_from_outline) return nullptr;
        std::vector<raster::dib_point> points;
        for (const vq_point& p : outline.points()) points.push_back({p.x, p.y});
        return raster::rgn_from_polygon(points.data(), int(points.size()));
    }
    pen_resources resources() const override { return {}; }
    const platform::Clock& clock() const override { return ticks; }

    draw_layer& ink() { return *doc.current_drawing_layer(); }
    int undo_steps() {
        int n = 0;
        while (doc.undo()) ++n;
        while (doc.redo()) {
        }
        return n;
    }
    int posts(std::uint32_t key) const {
        int n = 0;
        for (std::uint32_t k : notify.keys()) n += k == key;
        return n;
    }
    int inked(int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += alpha_of(ink(), x, y) > 0;
        return n;
    }

    testing::NotifyRecorder notify;
    kest_file doc;
    platform::ManualClock ticks{100000};
    bool is_started = true;
    float width = 0.5f;
    int primary = -1;
    int area_mode = 0;
    bool region_from_outline = true;
    bool pen_tool_active = false;
    std::vector<raster::RECT> invalidated;
    std::vector<std::pair<int, int>> cursor;
};

TEST(PenTools, MouseStrokeInksWithOneUndoStep) {
    fake_host host;
    {
        pentouch_core pen(host, 1);
        ASSERT_EQ(pen.activate(), 1);
        EXPECT_TRUE(host.pen_tool_active);
        EXPECT_EQ(pen.cursor_index(), 4);
        EXPECT_EQ(pen.on_button_down(20, 40), 1);
        for (int x = 24; x <= 120; x += 4) {
            host.ticks.advance(10);
            pen.on_move(x, 40);
        }
        EXPECT_FALSE(host.invalidated.empty());
        EXPECT_EQ(host.posts(NOTIFY_PAGE), 0);  // moves add to the dirty rectangle without a post
        EXPECT_EQ(pen.on_button_up(120, 40), 1);
        EXPECT_EQ(host.posts(NOTIFY_PAGE), 1);
        EXPECT_TRUE(host.doc.dirty());
        EXPECT_GT(host.inked(30, 35, 110, 46), 100);
        EXPECT_EQ(host.inked(0, 60, W, H), 0);
        EXPECT_EQ(pen.on_move(130, 40), 0);  // the stroke has ended
    }
    EXPECT_FALSE(host.pen_tool_active);
    ASSERT_EQ(host.doc.undo(), 1);
    EXPECT_EQ(host.inked(0, 0, W, H), 0);
    EXPECT_EQ(host.doc.undo(), 0);
}

TEST(PenTools, ClickLeavesADotAndDoubleClickAddsNoStep) {
    fake_host host;
    pentouch_core pen(host, 1);
    pen.activate();
    pen.on_button_down(50, 50);
    pen.on_button_up(50, 50);
    EXPECT_GT(host.inked(48, 48, 54, 54), 0);
    EXPECT_TRUE(host.doc.dirty());
    EXPECT_EQ(host.undo_steps(), 1);
    pen.on_double_click(80, 80);
    pen.on_button_up(80, 80);
    EXPECT_GT(host.inked(78, 78, 84, 84), 0);
    EXPECT_EQ(host.undo_steps(), 1);
}

TEST(PenTools, StrokesStartOnlyOnThePageOffPanelsAfterStartUp) {
    fake_host host;
    pentouch_core pen(host, 1);
    pen.activate();
    EXPECT_EQ(pen.on_button_down(160, 120), 0);  // on a panel
    EXPECT_EQ(pen.on_move(170, 130), 0);
    EXPECT_EQ(pen.on_button_down(-5, 10), 0);  // off the page
    host.is_started = false;
    EXPECT_EQ(pen.on_button_down(10, 10), 0);
    EXPECT_EQ(pen.on_contact(0, 1, PEN_CONTACT_DOWN, 10, 10), 0);
    host.is_started = true;
    EXPECT_EQ(host.inked(0, 0, W, H), 0);
    EXPECT_EQ(host.undo_steps(), 0);
    // A stroke begun on the page continues over a panel.
    ASSERT_EQ(pen.on_button_down(140, 90), 1);
    pen.on_move(170, 120);
    pen.on_button_up(170, 120);
    EXPECT_GT(host.inked(160, 110, 175, 125), 0);
}

TEST(PenTools, ButtonsNotificationEndsTheStroke) {
    fake_host host;
    pentouch_core pen(host, 1);
    pen.activate();
    pen.on_button_down(10, 10);
    pen.on_move(40, 10);
    const int before = host.inked(0, 0, W, H);
    EXPECT_EQ(pen.on_notify(NOTIFY_BUTTONS), 0);
    EXPECT_EQ(pen.on_move(90, 10), 0);
    EXPECT_EQ(pen.on_button_up(90, 10), 0);
    EXPECT_EQ(host.inked(0, 0, W, H), before);
    EXPECT_EQ(host.inked(50, 0, W, 20), 0);
}

TEST(PenTools, TwoTouchStrokesAtOnceAndTheirUndoStep) {
    fake_host host;
    host.primary = 0;
    pentouch_core pen(host, 1);
    pen.activate();
    ASSERT_EQ(pen.engine()->contact_count(), 4);
    // The primary contact: its contact down opens the step, its mouse events draw.
    EXPECT_EQ(pen.on_contact(0, 0, PEN_CONTACT_DOWN, 10, 20), 1);
    pen.on_button_down(10, 20);
    // A second finger draws through its own contact stroke.
    EXPECT_EQ(pen.on_contact(0, 1, PEN_CONTACT_DOWN, 10, 80), 1);
    for (int x = 14; x <= 100; x += 4) {
        host.ticks.advance(8);
        pen.on_contact(0, 0, PEN_CONTACT_MOVE, x, 20);  // nothing: the mouse path draws it
        pen.on_move(x, 20);
        pen.on_contact(0, 1, PEN_CONTACT_MOVE, x, 80);
    }
    const int before_lift = host.inked(100, 78, 106, 86);
    pen.on_contact(0, 1, PEN_CONTACT_UP, 104, 80);  // lifting draws the last point at (x + 1, y + 1)
    pen.on_contact(0, 0, PEN_CONTACT_UP, 100, 20);
    pen.on_button_up(100, 20);
    EXPECT_GT(host.inked(20, 15, 95, 26), 50);
    EXPECT_GT(host.inked(20, 75, 95, 86), 50);
    EXPECT_GT(host.inked(100, 78, 110, 86), before_lift);
    EXPECT_EQ(host.undo_steps(), 1);

    // A second quick touch stroke shares the step; one after the pause gets its own.
    host.ticks.advance(1000);
    pen.on_contact(0, 0, PEN_CONTACT_DOWN, 10, 120);
    pen.on_button_down(10, 120);
    pen.on_move(60, 120);
    pen.on_button_up(60, 120);
    EXPECT_EQ(host.undo_steps(), 1);
    host.ticks.advance(5000);
    pen.on_contact(0, 0, PEN_CONTACT_DOWN, 10, 140);
    pen.on_button_down(10, 140);
    pen.on_move(60, 140);
    pen.on_button_up(60, 140);
    EXPECT_EQ(host.undo_steps(), 2);
    ASSERT_EQ(host.doc.undo(), 1);
    ASSERT_EQ(host.doc.undo(), 1);
    EXPECT_EQ(host.inked(0, 0, W, H), 0);
}

// A touch stroke shares the last touch step only while that step is the page's latest: after an undo,
// or on another page, a quick stroke still gets a step of its own, so that undo takes it away and a redo
// does not bring back the layer from before it.
TEST(PenTools, AQuickTouchStrokeAfterAnUndoOrOnAnotherPageTakesItsOwnStep) {
    struct Case {
        const char* name;
        bool undo_between, page_between;
    };
    auto run = [](const Case& c) {
        SCOPED_TRACE(c.name);
        fake_host host;
        host.primary = 0;
        pentouch_core pen(host, 1);
        pen.activate();
        auto touch_stroke = [&](int y) {
            pen.on_contact(0, 0, PEN_CONTACT_DOWN, 10, y);
            pen.on_button_down(10, y);
            pen.on_move(60, y);
            pen.on_contact(0, 0, PEN_CONTACT_UP, 60, y);
            pen.on_button_up(60, y);
        };
        touch_stroke(20);
        ASSERT_GT(host.inked(0, 0, W, H), 0);
        if (c.undo_between) {
            ASSERT_EQ(host.doc.undo(), 1);
        }
        if (c.page_between) host.doc.pages()->add_page(page_position::AfterCurrent);
        pen.on_notify(NOTIFY_BUTTONS);  // what an undo or a page change posts
        ASSERT_EQ(host.inked(0, 0, W, H), 0);
        host.ticks.advance(500);
        touch_stroke(60);
        ASSERT_GT(host.inked(0, 50, W, 70), 0);
        EXPECT_EQ(host.doc.can_redo(), 0);
        ASSERT_EQ(host.doc.can_undo(), 1);
        ASSERT_EQ(host.doc.undo(), 1);
        EXPECT_EQ(host.inked(0, 0, W, H), 0);
    };
    for (const Case& c : {Case{"after an undo", true, false}, Case{"on another page", false, true}}) run(c);
}

TEST(PenTools, ContactsBeyondTheEngineAndOtherSourcesAreIgnored) {
    fake_host host;
    pentouch_core pen(host, 1);
    pen.activate();
    EXPECT_EQ(pen.on_contact(1, 1, PEN_CONTACT_DOWN, 10, 10), 0);
    EXPECT_EQ(pen.on_contact(0, 4, PEN_CONTACT_DOWN, 10, 10), 0);
    EXPECT_EQ(pen.on_contact(0, -1, PEN_CONTACT_DOWN, 10, 10), 0);
    EXPECT_EQ(pen.on_contact(0, 2, PEN_CONTACT_DOWN, 10, 10), 1);
    EXPECT_EQ(pen.on_contact(0, 2, PEN_CONTACT_LOST, 10, 10), 1);
    EXPECT_EQ(pen.on_contact(0, 2, PEN_CONTACT_MOVE, 50, 10), 1);
    EXPECT_EQ(host.inked(0, 0, W, H), 0);  // the lost contact's stroke ended
}

TEST(PenTools, ColouredPensDrawInTheirColours) {
    fake_host host;
    pentrel_core pen(host, 2);
    ASSERT_EQ(pen.activate(), 1);
    EXPECT_EQ(pen.cursor_index(), -1);
    EXPECT_EQ(pen.on_button_down(10, 10), 0);
    EXPECT_EQ(pen.on_contact(1, 2, PEN_CONTACT_DOWN, 10, 10), 0);
    EXPECT_EQ(pen.on_contact(0, 0, PEN_CONTACT_DOWN, 10, 10), 0);
    ASSERT_EQ(pen.on_contact(1, 1, PEN_CONTACT_DOWN, 10, 60), 1);
    for (int x = 14; x <= 100; x += 4) pen.on_contact(1, 1, PEN_CONTACT_MOVE, x, 60);
    pen.on_contact(1, 1, PEN_CONTACT_UP, 100, 60);
    EXPECT_GT(host.posts(NOTIFY_PAGE), 0);  // every pen move marks the document
    EXPECT_TRUE(host.doc.dirty());
    EXPECT_TRUE(host.cursor.empty());  // only pen 0 moves the cursor
    int pen1 = 0;
    for (int x = 20; x < 90; ++x) {
        if (alpha_of(host.ink(), x, 60) == 0) continue;
        const std::uint8_t* p = host.ink().colour_at(x, 60);
        pen1 += p[0] > p[1] + 50 && p[0] > p[2] + 50;  // blue, the colour of pen 1
    }
    EXPECT_GT(pen1, 30);
    ASSERT_EQ(pen.on_contact(1, 0, PEN_CONTACT_DOWN, 10, 20), 1);
    pen.on_contact(1, 0, PEN_CONTACT_MOVE, 60, 20);
    EXPECT_EQ(host.cursor.size(), 2u);
    EXPECT_EQ(host.undo_steps(), 2);  // every pen down records a step
}

TEST(PenTools, EraserBrushModeAndClicks) {
    fake_host host;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) draw_layer_blend_pixel(host.ink(), x, y, OWN, 1.0f);
    rub_core rub(host, 3);
    ASSERT_EQ(rub.activate(), 1);
    EXPECT_EQ(rub.cursor_index(), 5);
    ASSERT_EQ(rub.on_button_down(40, 40), 1);
    rub.on_button_up(40, 40);  // a click erases nothing
    EXPECT_EQ(host.inked(0, 0, W, H), W * H);
    EXPECT_FALSE(host.doc.dirty());
    EXPECT_EQ(host.posts(NOTIFY_PAGE), 0);

    ASSERT_EQ(rub.on_button_down(20, 40), 1);
    for (int x = 25; x <= 120; x += 5) rub.on_move(x, 40);
    rub.on_button_up(120, 40);
    EXPECT_LT(alpha_of(host.ink(), 70, 40), 255);
    EXPECT_EQ(alpha_of(host.ink(), 70, 140), 255);
    EXPECT_TRUE(host.doc.dirty());
    EXPECT_EQ(host.posts(NOTIFY_PAGE), 1);
    ASSERT_EQ(host.doc.undo(), 1);
    EXPECT_EQ(alpha_of(host.ink(), 70, 40), 255);
}

TEST(PenTools, EraserAreaModeErasesTheOutline) {
    fake_host host;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) draw_layer_blend_pixel(host.ink(), x, y, OWN, 1.0f);
    host.area_mode = 1;
    rub_core rub(host, 3);
    rub.activate();
    EXPECT_EQ(rub.on_button_down(20, 20), 0);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{
             {60, 20}, {100, 20}, {100, 60}, {100, 100}, {60, 100}, {20, 100}, {20, 60}})
        EXPECT_EQ(rub.on_move(x, y), 1);
    EXPECT_NE(rub.overlay_outline(), nullptr);
    EXPECT_EQ(rub.on_button_up(20, 22), 1);
    EXPECT_EQ(rub.overlay_outline(), nullptr);
    EXPECT_EQ(alpha_of(host.ink(), 60, 60), 0);
    EXPECT_EQ(alpha_of(host.ink(), 150, 60), 255);
    EXPECT_EQ(host.posts(NOTIFY_PAGE), 1);
    EXPECT_EQ(host.undo_steps(), 1);

    // An outline that yields no region still takes its undo step.
    host.region_from_outline = false;
    rub.on_button_down(120, 20);
    rub.on_move(140, 40);
    rub.on_button_up(130, 60);
    EXPECT_EQ(alpha_of(host.ink(), 130, 40), 255);
    EXPECT_EQ(host.undo_steps(), 2);
}

TEST(PenTools, ToolBrushSize) {
    EXPECT_EQ(pen_tool_brush_size(3, 0.5f), 20);
    EXPECT_EQ(pen_tool_brush_size(3, 0.0f), 2);
    EXPECT_EQ(pen_tool_brush_size(1, 0.3f), 4);
    EXPECT_EQ(pen_tool_brush_size(5, 1.0f), 36);
    EXPECT_EQ(pen_tool_brush_size(99, 1.0f), 16);
}

}  // namespace
}  // namespace board
