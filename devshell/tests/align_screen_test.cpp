#include "devshell/align_screen.h"

#include <gtest/gtest.h>

#include "devshell/shell_messages.h"

namespace devshell {
namespace {

struct FakeCanvas final : AlignCanvas {
    std::vector<AlignScene> drawn;
    int ended = 0;
    void draw(const AlignScene& s) override { drawn.push_back(s); }
    void end(int result) override { ended = result; }
};

// Nine targets of a 3 x 3 grid on a 1000 x 800 area that starts at (100, 50).
std::vector<engine::PixelPoint> nine_targets() {
    std::vector<engine::PixelPoint> t;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) t.push_back({100 + 100 + c * 400, 50 + 80 + (c % 2 ? 2 - r : r) * 320});
    return t;
}
const engine::PixelRect AREA{100, 50, 1100, 850};

struct AlignRig {
    platform::ManualClock clock;
    platform::ManualMessageLoop loop{clock};
    FakeCanvas canvas;
    CAlignScreenDlg dlg{loop, canvas, nine_targets(), AREA};
    AlignRig() {
        dlg.set_window(loop.add_window(dlg));
        dlg.OnInitDialog();
    }
    // Lets the anchor reach its target.
    void settle() {
        for (int i = 0; i < 400 && dlg.animating(); ++i) {
            clock.advance(ALIGN_ANIMATE_MS);
            loop.pump();
        }
    }
    void touch(int x, int y, int wobble = 0) {
        const auto post = [&](int px, int py, int event) {
            ASSERT_TRUE(loop.post(dlg.window(), WM_ALIGN_POINT,
                                  static_cast<std::uintptr_t>(px) << 16 | static_cast<std::uintptr_t>(py),
                                  event));
        };
        post(x, y, ALIGN_EVENT_DOWN);
        post(x, y, ALIGN_EVENT_MOVE);
        post(x + 1, y, ALIGN_EVENT_MOVE);
        post(x, y - 1, ALIGN_EVENT_MOVE);
        post(x + wobble, y, ALIGN_EVENT_MOVE);
        post(x + 9, y + 9, ALIGN_EVENT_MOVE);  // later reports of the touch do nothing
        post(x, y, ALIGN_EVENT_UP);
        loop.pump();
    }
};

TEST(AlignScreen, AnchorMovesInTwelvePixelStepsToTheFirstTarget) {
    AlignRig rig;
    ASSERT_TRUE(rig.dlg.animating());
    ASSERT_FALSE(rig.canvas.drawn.empty());
    // From the centre (500, 400) to (100, 80): x is the longer way.
    EXPECT_FLOAT_EQ(rig.canvas.drawn.front().anchor_x, 500);
    EXPECT_FLOAT_EQ(rig.canvas.drawn.front().anchor_y, 400);
    rig.clock.advance(ALIGN_ANIMATE_MS);
    rig.loop.pump();
    EXPECT_FLOAT_EQ(rig.dlg.scene().anchor_x, 488);
    EXPECT_FLOAT_EQ(rig.dlg.scene().anchor_y, 400 - 320.0f * 12 / 400);
    rig.settle();
    EXPECT_FALSE(rig.dlg.animating());
    EXPECT_FLOAT_EQ(rig.dlg.scene().anchor_x, 100);
    EXPECT_FLOAT_EQ(rig.dlg.scene().anchor_y, 80);
    // Resting: the pen blinks between target + (20, 20) and the target.
    EXPECT_TRUE(rig.dlg.scene().pen_shown);
    const int first = rig.dlg.scene().pen_x;
    EXPECT_TRUE(first == 120 || first == 100) << first;
    rig.clock.advance(ALIGN_BLINK_MS);
    rig.loop.pump();
    EXPECT_EQ(rig.dlg.scene().pen_x, first == 120 ? 100 : 120);
    EXPECT_EQ(rig.dlg.scene().pen_y, first == 120 ? 80 : 100);
    rig.clock.advance(ALIGN_BLINK_MS);
    rig.loop.pump();
    EXPECT_EQ(rig.dlg.scene().pen_x, first);
}

TEST(AlignScreen, NineClicksTakeNineSamplesAndEndTheWindow) {
    AlignRig rig;
    const auto targets = nine_targets();
    for (std::size_t i = 0; i < targets.size(); ++i) {
        rig.dlg.OnLButtonUp(1, 1);  // while the anchor moves: ignored
        EXPECT_EQ(rig.dlg.current(), static_cast<int>(i));
        rig.settle();
        rig.dlg.OnLButtonUp(targets[i].x - AREA.left, targets[i].y - AREA.top);
    }
    EXPECT_EQ(rig.dlg.current(), -1);
    EXPECT_EQ(rig.canvas.ended, 0);
    rig.loop.pump();  // the window's own "done"
    EXPECT_EQ(rig.canvas.ended, ALIGN_RESULT_DONE);
    ASSERT_EQ(rig.dlg.samples().size(), 9u);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        EXPECT_EQ(rig.dlg.samples()[i].x, targets[i].x - AREA.left);
        EXPECT_EQ(rig.dlg.samples()[i].y, targets[i].y - AREA.top);
    }
}

TEST(AlignScreen, WithADeviceOnlyTouchesAreSamples) {
    AlignRig rig;
    rig.dlg.set_clicks_take_samples(false);
    rig.settle();
    rig.dlg.OnLButtonUp(100, 80);  // a click position is no device point
    EXPECT_EQ(rig.dlg.current(), 0);
    rig.touch(300, 200);
    EXPECT_EQ(rig.dlg.current(), 1);
    EXPECT_EQ(rig.dlg.samples()[0].x, 300);
    rig.settle();
    rig.dlg.OnRButtonUp();  // the right button still steps back
    EXPECT_EQ(rig.dlg.current(), 0);
}

TEST(AlignScreen, SteadyTouchIsTakenAndAnUnsteadyOneStepsBack) {
    AlignRig rig;
    rig.settle();
    rig.touch(300, 200, 3);  // moved 3 units between its second and fifth report: at target 0 nothing happens
    EXPECT_EQ(rig.dlg.current(), 0);
    rig.touch(300, 200, 2);
    EXPECT_EQ(rig.dlg.current(), 1);
    EXPECT_EQ(rig.dlg.samples()[0].x, 302);
    EXPECT_EQ(rig.dlg.samples()[0].y, 200);
    rig.settle();
    rig.touch(310, 400, -3);  // unsteady at target 1: back to target 0
    EXPECT_EQ(rig.dlg.current(), 0);
    EXPECT_TRUE(rig.dlg.animating());
    rig.settle();
    rig.dlg.OnRButtonUp();  // at target 0 a step back does nothing more
    EXPECT_EQ(rig.dlg.current(), 0);
    EXPECT_FALSE(rig.dlg.animating());
}

TEST(AlignScreen, CloseAndEscapeCancel) {
    {
        AlignRig rig;
        ASSERT_TRUE(rig.loop.post(rig.dlg.window(), ALIGN_CLOSE, 0, 0));
        rig.loop.pump();
        EXPECT_EQ(rig.canvas.ended, ALIGN_RESULT_CANCELLED);
        EXPECT_FALSE(rig.loop.timer_running(rig.dlg.window(), ALIGN_TIMER_BLINK));
    }
    {
        AlignRig rig;
        rig.settle();
        rig.dlg.OnEscape();
        EXPECT_EQ(rig.canvas.ended, ALIGN_RESULT_CANCELLED);
        rig.dlg.OnLButtonUp(1, 1);  // after the end nothing is taken
        EXPECT_EQ(rig.dlg.current(), 0);
    }
}

TEST(AlignScreen, TargetAtTheAnchorNeedsNoSteps) {
    platform::ManualClock clock;
    platform::ManualMessageLoop loop{clock};
    FakeCanvas canvas;
    // The only target is the area's centre: the anchor is already there.
    CAlignScreenDlg dlg(loop, canvas, {{600, 450}}, AREA);
    dlg.set_window(loop.add_window(dlg));
    dlg.OnInitDialog();
    clock.advance(ALIGN_ANIMATE_MS);
    loop.pump();
    EXPECT_FALSE(dlg.animating());
    EXPECT_FLOAT_EQ(dlg.scene().anchor_x, 500);
}

}  // namespace
}  // namespace devshell
