// Ink of the touch contacts that do not drive the mouse: it must count as a change of the document.
#include <gtest/gtest.h>

#include <memory>

#include "board/document/kest_file.h"
#include "board/tests/notify_recorder.h"
#include "board/tools/pen_tools.h"

namespace board {
namespace {

constexpr int W = 200, H = 150;

class contact_host : public pen_tool_host {
public:
    contact_host() : doc(setup()) { doc.init(); }
    document_setup setup() {
        document_setup s;
        s.notify = &notify;
        s.screen_width = W;
        s.screen_height = H;
        return s;
    }
    bool started() const override { return true; }
    kest_file* document() const override { return const_cast<kest_file*>(&doc); }
    bool on_page(int x, int y) const override { return x >= 0 && y >= 0 && x < W && y < H; }
    // The primary finger rests on a panel at the right.
    bool on_panel(int x, int) const override { return x >= 180; }
    float pen_width() const override { return 0.5f; }
    raster::COLORREF pen_color(int) const override { return raster::rgb(200, 10, 10); }
    float pen_opacity() const override { return 1.0f; }
    void invalidate_client(const raster::RECT*) override {}
    int touch_contacts() const override { return 4; }
    int primary_contact() const override { return primary; }
    pen_resources resources() const override { return {}; }
    const platform::Clock& clock() const override { return ticks; }

    int inked() {
        const draw_layer& ink = *doc.current_drawing_layer();
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) n += raster::dib_get_pixel(ink.alpha, x, y) > 0;
        return n;
    }
    int page_posts() const {
        int n = 0;
        for (std::uint32_t k : notify.keys()) n += k == NOTIFY_PAGE;
        return n;
    }

    testing::NotifyRecorder notify;
    kest_file doc;
    platform::ManualClock ticks{100000};
    int primary = 0;
};

TEST(PenContacts, SecondFingerInkMarksTheSavedDocumentModified) {
    constexpr int TOOL_CHANGED = -1;  // another tool is picked while the finger is still down
    for (const int end : {int(PEN_CONTACT_UP), int(PEN_CONTACT_LOST), 0, TOOL_CHANGED}) {
        SCOPED_TRACE(end);
        contact_host host;
        auto pen = std::make_unique<pentouch_core>(host, 1);
        ASSERT_EQ(pen->activate(), 1);
        host.doc.set_modified(false);  // just saved
        host.notify.posts.clear();
        pen->on_contact(0, 0, PEN_CONTACT_DOWN, 190, 20);  // on the panel: no mouse stroke
        ASSERT_EQ(pen->on_contact(0, 1, PEN_CONTACT_DOWN, 10, 80), 1);
        for (int x = 14; x <= 100; x += 4) {
            host.ticks.advance(8);
            pen->on_contact(0, 1, PEN_CONTACT_MOVE, x, 80);
        }
        if (end == TOOL_CHANGED)
            pen.reset();
        else if (end)
            pen->on_contact(0, 1, end, 100, 80);
        else
            pen->on_notify(NOTIFY_BUTTONS);
        ASSERT_GT(host.inked(), 50);
        EXPECT_TRUE(host.doc.dirty());
        if (end == PEN_CONTACT_UP) {
            EXPECT_GE(host.page_posts(), 1);
        }
    }
}

TEST(PenContacts, AFingerThatDrewNothingLeavesTheDocumentClean) {
    contact_host host;
    pentouch_core pen(host, 1);
    ASSERT_EQ(pen.activate(), 1);
    host.doc.set_modified(false);
    pen.on_contact(0, 1, PEN_CONTACT_DOWN, 190, 80);  // refused: over a panel
    pen.on_contact(0, 1, PEN_CONTACT_LOST, 190, 80);
    EXPECT_EQ(host.inked(), 0);
    EXPECT_FALSE(host.doc.dirty());
}

}  // namespace
}  // namespace board

namespace board {
namespace {

TEST(PenContacts, AQuickTouchStrokeAfterTheStoreWasEmptiedTakesItsOwnStep) {
    contact_host host;
    pentouch_core pen(host, 1);
    ASSERT_EQ(pen.activate(), 1);
    auto touch_stroke = [&](int y) {
        pen.on_contact(0, 0, PEN_CONTACT_DOWN, 10, y);
        pen.on_button_down(10, y);
        pen.on_move(60, y);
        pen.on_contact(0, 0, PEN_CONTACT_UP, 60, y);
        pen.on_button_up(60, y);
    };
    touch_stroke(20);
    ASSERT_EQ(host.doc.can_undo(), 1);
    // A file that does not open keeps the page but empties the undo store.
    EXPECT_EQ(host.doc.open("/nonexistent/lesson.kqb"), 0);
    ASSERT_EQ(host.doc.can_undo(), 0);
    host.ticks.advance(500);
    touch_stroke(60);
    ASSERT_EQ(host.doc.can_undo(), 1);
    ASSERT_EQ(host.doc.undo(), 1);
    int left = 0;
    for (int x = 0; x < W; ++x)
        left += raster::dib_get_pixel(host.doc.current_drawing_layer()->alpha, x, 60) > 0;
    EXPECT_EQ(left, 0);
    EXPECT_GT(host.inked(), 0);  // the first stroke stays
}

}  // namespace
}  // namespace board

namespace board {
namespace {

// After a silence or an activation the tracker hands an open stroke's slot to a new finger without an up.
TEST(PenContacts, ANewFingerOnAnOpenStrokesSlotKeepsThatInkAChange) {
    struct step {
        int slot;
        int primary_after;  // the tracker's primary slot once the new finger is down
    };
    for (const step& s : {step{1, 0}, step{0, 0}}) {
        SCOPED_TRACE(s.slot);
        contact_host host;
        host.primary = -1;  // the first finger has lifted
        pentouch_core pen(host, 1);
        ASSERT_EQ(pen.activate(), 1);
        host.doc.set_modified(false);
        ASSERT_EQ(pen.on_contact(0, s.slot, PEN_CONTACT_DOWN, 10, 80), 1);
        for (int x = 14; x <= 100; x += 4) pen.on_contact(0, s.slot, PEN_CONTACT_MOVE, x, 80);
        ASSERT_GT(host.inked(), 50);
        ASSERT_FALSE(host.doc.dirty());
        host.ticks.advance(4001);
        host.primary = s.primary_after;
        host.notify.posts.clear();
        pen.on_contact(0, s.slot, PEN_CONTACT_DOWN, 40, 20);
        EXPECT_TRUE(host.doc.dirty());
        EXPECT_GE(host.page_posts(), 1);
        // The new finger is taken away before it draws: the old ink must still count.
        pen.on_contact(0, s.slot, PEN_CONTACT_LOST, 40, 20);
        pen.on_notify(NOTIFY_BUTTONS);
        EXPECT_TRUE(host.doc.dirty());
    }
}

}  // namespace
}  // namespace board
