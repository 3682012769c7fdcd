#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "engine/tests/output/output_fixture.h"

using namespace engine;
using namespace outtest;

namespace {

struct Ev {
    int x, y;
    std::uint32_t flags;
    bool operator==(const Ev&) const = default;
};

std::vector<Ev> events(const Rig& rig) {
    std::vector<Ev> out;
    for (const auto& e : rig.pointer.events()) out.push_back({e.x, e.y, e.flags});
    return out;
}

// The pointer pixel a device point goes to (nearest pixel of the mapped point).
Ev at(Rig& rig, float dx, float dy, std::uint32_t flags) {
    float sx, sy;
    rig.device->mapper().DeviceToScreen(dx, dy, sx, sy);
    return {int(std::floor(sx + 0.5f)), int(std::floor(sy + 0.5f)), flags};
}

constexpr std::uint32_t MOVE = platform::MOUSE_MOVE, LDOWN = platform::MOUSE_LEFT_DOWN,
                        LUP = platform::MOUSE_LEFT_UP, RDOWN = platform::MOUSE_RIGHT_DOWN,
                        RUP = platform::MOUSE_RIGHT_UP;
constexpr int PRESENT = PEN_EVENT_PRESENT;
constexpr int UP = PEN_EVENT_UP;

std::optional<std::uint32_t> hold_value(Rig& rig) {
    return rig.registry.read_dword(platform::RegistryRoot::CurrentUser, TOUCH_HOLD_KEY, TOUCH_HOLD_VALUE);
}

}  // namespace

TEST(MouseOutput, SinglePenDrivesThePointer) {
    Rig rig;
    rig.device->OnSinglePoint(400, 300, PRESENT);
    rig.device->OnSinglePoint(410, 300, PRESENT);
    rig.device->OnSinglePoint(410, 300, UP);
    EXPECT_EQ(events(rig), (std::vector<Ev>{at(rig, 400, 300, MOVE), at(rig, 400, 300, LDOWN),
                                            at(rig, 410, 300, MOVE), at(rig, 410, 300, LUP)}));
    const std::vector<Posted> p = rig.main_posts();
    EXPECT_EQ(p, (std::vector<Posted>{{WM_CONTACT_DOWN, 0, 0}, {WM_CONTACT_UP, 0, 0}}));
}

TEST(MouseOutput, HoldingStillRightClicks) {
    Rig rig;
    rig.device->OnSinglePoint(400, 300, PRESENT);
    rig.clock.advance(500);
    rig.device->OnSinglePoint(401, 300, PRESENT);  // within the 2-unit box, too early: a move
    rig.clock.advance(300);
    rig.device->OnSinglePoint(400, 301, PRESENT);  // 800 ms after the press: the right click, nothing else
    rig.device->OnSinglePoint(400, 301, PRESENT);  // disarmed: a plain move
    const std::vector<Ev> e = events(rig);
    ASSERT_EQ(e.size(), 7u);
    EXPECT_EQ(e[2].flags, MOVE);
    EXPECT_EQ(e[3].flags, LUP);
    EXPECT_EQ(e[4].flags, RDOWN);
    EXPECT_EQ(e[5].flags, RUP);
    EXPECT_EQ(e[6].flags, MOVE);
}

TEST(MouseOutput, AHoldBoxAsWideAsTheProfileAllowsStillRightClicks) {
    Rig rig;
    DeviceProfileValues v = rig.profile.values();
    v.click_box_px = std::numeric_limits<int>::max();  // field 26, outside input
    rig.profile.set_values(v);
    rig.device->OnSinglePoint(400, 300, PRESENT);
    rig.clock.advance(800);
    rig.device->OnSinglePoint(700, 500, PRESENT);  // still inside a box that wide
    const std::vector<Ev> e = events(rig);
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[3].flags, RDOWN);
    EXPECT_EQ(e[4].flags, RUP);
}

TEST(MouseOutput, LeavingTheHoldBoxCancelsTheRightClick) {
    Rig rig;
    rig.device->OnSinglePoint(400, 300, PRESENT);
    rig.clock.advance(300);
    rig.device->OnSinglePoint(402, 300, PRESENT);  // the box's right edge is outside it
    rig.clock.advance(900);
    rig.device->OnSinglePoint(400, 300, PRESENT);
    for (const auto& e : events(rig)) EXPECT_NE(e.flags, RDOWN);
}

TEST(MouseOutput, DetectAreaReleasesOnLeavingAndPressesOnReentry) {
    Rig rig;
    const Ev edge = at(rig, 600, 300, MOVE);
    rig.device->set_detect_rect({0, 0, edge.x, 1079});
    rig.device->OnSinglePoint(590, 300, PRESENT);
    rig.device->OnSinglePoint(598, 300, PRESENT);
    rig.device->OnSinglePoint(606, 300, PRESENT);  // out: released at the last inside point
    rig.device->OnSinglePoint(612, 300, PRESENT);  // still out: nothing
    rig.device->OnSinglePoint(596, 300, PRESENT);  // back in: pressed there
    EXPECT_EQ(events(rig),
              (std::vector<Ev>{at(rig, 590, 300, MOVE), at(rig, 590, 300, LDOWN), at(rig, 598, 300, MOVE),
                               at(rig, 598, 300, LUP), at(rig, 596, 300, LDOWN)}));
}

TEST(MouseOutput, RestingOutsideTheAreaAsksForRecalibration) {
    Rig rig(0.618f);
    rig.device->set_detect_rect({0, 0, 100, 100});
    rig.device->OnSinglePoint(400, 300, PRESENT);
    for (int i = 0; i < 30; ++i) {
        rig.clock.advance(400);
        rig.device->OnSinglePoint(400 + (i % 2), 300, PRESENT);
    }
    int asks = 0;
    for (const Posted& p : rig.main_posts()) asks += p.msg == WM_DEVICE_RECALIBRATE;
    EXPECT_EQ(asks, 1);
    EXPECT_TRUE(rig.pointer.events().empty()) << "nothing outside the area reaches the pointer";
}

TEST(MouseOutput, BlockedInputIsReportedOncePerMinute) {
    Rig rig;
    rig.pointer.set_works(false);
    rig.device->OnSinglePoint(400, 300, PRESENT);
    rig.device->OnSinglePoint(410, 300, PRESENT);
    rig.clock.advance(59'000);
    rig.device->OnSinglePoint(420, 300, PRESENT);
    rig.clock.advance(1'001);
    rig.device->OnSinglePoint(430, 300, PRESENT);
    std::vector<std::uintptr_t> reports;
    for (const Posted& p : rig.main_posts())
        if (p.msg == WM_INPUT_BLOCKED) reports.push_back(p.wparam);
    EXPECT_EQ(reports, (std::vector<std::uintptr_t>{MOVE, MOVE}));
}

TEST(MouseOutput, AlignmentWindowTakesTheMousePoints) {
    Rig rig;
    rig.device->SetAlignWindow(rig.align_id);
    rig.device->OnSinglePoint(400, 300, PRESENT);
    rig.device->OnSinglePoint(400, 300, UP);
    EXPECT_TRUE(rig.pointer.events().empty());
    const std::uintptr_t p = (400u << 16) | 300u;
    EXPECT_EQ(rig.align_posts(),
              (std::vector<Posted>{
                  {WM_ALIGN_POINT, p, MOVE}, {WM_ALIGN_POINT, p, LDOWN}, {WM_ALIGN_POINT, p, LUP}}));

    // A pen that pressed the button before the alignment began: the button is let go once, where it was
    // pressed, and the points go on to the alignment only.
    rig.device->SetAlignWindow(platform::NO_WINDOW);
    rig.clear();
    rig.device->OnSinglePoint(400, 300, PRESENT);
    rig.device->SetAlignWindow(rig.align_id);
    rig.device->OnSinglePoint(410, 300, PRESENT);
    rig.device->OnSinglePoint(420, 300, PRESENT);
    rig.device->OnSinglePoint(420, 300, UP);
    EXPECT_EQ(events(rig),
              (std::vector<Ev>{at(rig, 400, 300, MOVE), at(rig, 400, 300, LDOWN), at(rig, 400, 300, LUP)}));
    EXPECT_EQ(rig.align_posts().size(), 3u);
}

TEST(ClassListRule, TheWindowInFrontChoosesMouseOrTouch) {
    Rig rig;
    rig.use_class_list({"header line", "1 Slides", "2 Board"});
    ASSERT_EQ(rig.class_list.entries().size(), 2u);

    // A listed mouse window in front: contact 0 drives the pointer, the others are dropped, and
    // press-and-hold is on.
    rig.foreground.publish({11, "Slides", false});
    rig.device->OnMultiPoint(400, 300, PRESENT, 0);
    rig.device->OnMultiPoint(500, 300, PRESENT, 1);
    rig.device->OnMultiPoint(410, 300, PRESENT, 0);
    rig.device->OnMultiPoint(510, 300, PRESENT, 1);
    EXPECT_TRUE(rig.device->mouse_mode());
    EXPECT_EQ(events(rig),
              (std::vector<Ev>{at(rig, 400, 300, MOVE), at(rig, 400, 300, LDOWN), at(rig, 410, 300, MOVE)}));
    EXPECT_TRUE(rig.sent().empty());
    EXPECT_EQ(hold_value(rig), 1u);
    rig.device->OnMultiPoint(410, 300, UP, 0);
    rig.device->OnMultiPoint(510, 300, UP, 1);

    // A listed touch window: touch output, press-and-hold off.
    rig.clear();
    rig.foreground.publish({12, "Board", false});
    rig.device->OnMultiPoint(400, 300, PRESENT, 0);
    rig.device->OnMultiPoint(410, 300, PRESENT, 0);
    EXPECT_FALSE(rig.device->mouse_mode());
    EXPECT_TRUE(rig.pointer.events().empty());
    EXPECT_EQ(rig.sent().size(), 2u);
    EXPECT_EQ(hold_value(rig), 0u);

    // An unlisted window: touch, and press-and-hold restored because it read 0.
    rig.foreground.publish({13, "Editor", false});
    rig.device->OnMultiPoint(420, 300, PRESENT, 0);
    EXPECT_FALSE(rig.device->mouse_mode());
    EXPECT_EQ(hold_value(rig), 1u);

    // A minimised listed window in front does not switch.
    rig.foreground.publish({14, "Slides", true});
    rig.device->OnMultiPoint(430, 300, PRESENT, 0);
    EXPECT_FALSE(rig.device->mouse_mode());
}

TEST(TouchDevice, OpenAndClose) {
    Rig rig;
    EXPECT_EQ(rig.device->IsDevicePresent(), 1);
    EXPECT_EQ(rig.device->Open(), 1);
    EXPECT_NE(rig.device->port(), nullptr);
    EXPECT_EQ(rig.device->ClosePort(), 1);
    EXPECT_EQ(rig.device->port(), nullptr);
    rig.backend.set_present(false);
    EXPECT_EQ(rig.device->Open(), 0);
    EXPECT_TRUE(rig.log.contains("Open Port Failed!!!"));
}

// A touch that brings a listed window to the front goes on as mouse input: the contacts the virtual device
// holds are lifted where they were last sent. Back in touch output, the pointer's held button is released
// where it was.
TEST(ClassListRule, SwitchingTheOutputLetsGoOfWhatTheOtherHolds) {
    Rig rig;
    rig.use_class_list({"header line", "1 Slides", "2 Board"});
    auto touch_at = [&](int id, float dx, float dy, int status) {
        float sx, sy;
        rig.device->mapper().DeviceToScreen(dx, dy, sx, sy);
        return Sent{status, id, to_device_x(int(sx)), to_device_y(int(sy))};
    };
    rig.foreground.publish({13, "Editor", false});
    rig.device->OnMultiPoint(400, 300, PRESENT, 0);
    rig.device->OnMultiPoint(500, 300, PRESENT, 1);
    rig.device->OnMultiPoint(410, 300, PRESENT, 0);
    rig.device->OnMultiPoint(510, 300, PRESENT, 1);
    ASSERT_EQ(rig.sent().size(), 4u);

    rig.foreground.publish({11, "Slides", false});
    rig.device->OnMultiPoint(420, 300, PRESENT, 0);
    rig.device->OnMultiPoint(520, 300, PRESENT, 1);
    EXPECT_EQ(rig.sent(), (std::vector<Sent>{touch_at(0, 400, 300, 7), touch_at(0, 410, 300, 7),
                                             touch_at(1, 500, 300, 7), touch_at(1, 510, 300, 7),
                                             touch_at(0, 410, 300, 6), touch_at(1, 510, 300, 6)}));
    EXPECT_EQ(events(rig), (std::vector<Ev>{at(rig, 420, 300, MOVE), at(rig, 420, 300, LDOWN)}));

    rig.clear();
    rig.foreground.publish({12, "Board", false});
    rig.device->OnMultiPoint(430, 300, PRESENT, 0);
    rig.device->OnMultiPoint(440, 300, PRESENT, 0);
    EXPECT_EQ(events(rig), (std::vector<Ev>{at(rig, 420, 300, LUP)}));
    EXPECT_EQ(rig.sent(), (std::vector<Sent>{touch_at(0, 430, 300, 7), touch_at(0, 440, 300, 7)}));

    // Nothing is held when the output switches again: nothing more is let go.
    rig.device->OnMultiPoint(440, 300, UP, 0);
    rig.clear();
    rig.foreground.publish({11, "Slides", false});
    rig.device->OnMultiPoint(450, 300, PRESENT, 0);
    EXPECT_TRUE(rig.sent().empty());
}
