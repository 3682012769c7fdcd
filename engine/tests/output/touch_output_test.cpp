#include <gtest/gtest.h>

#include "engine/output/smoothing.h"
#include "engine/tests/output/output_fixture.h"

using namespace engine;
using namespace outtest;

namespace {

struct Px {
    int x, y;
};

Px screen_of(Rig& rig, float dx, float dy) {
    float sx, sy;
    rig.device->mapper().DeviceToScreen(dx, dy, sx, sy);
    return {int(sx), int(sy)};
}

Sent touching_at(Rig& rig, int id, float dx, float dy) {
    const Px p = screen_of(rig, dx, dy);
    return touching(id, p.x, p.y);
}
Sent lifted_at(Rig& rig, int id, float dx, float dy) {
    const Px p = screen_of(rig, dx, dy);
    return lifted(id, p.x, p.y);
}

constexpr int PRESENT = PEN_EVENT_PRESENT;
constexpr int UP = PEN_EVENT_UP;

int lines_with(Rig& rig, std::string_view text) {
    int n = 0;
    for (const std::string& l : rig.log.sink().lines()) n += l.find(text) != std::string::npos;
    return n;
}

const Posted DOWN_MSG{WM_CONTACT_DOWN, 0, 0};
const Posted UP_MSG{WM_CONTACT_UP, 0, 0};

}  // namespace

TEST(TouchOutput, DownMoveUpBecomeContactsAtTheMappedPoints) {
    Rig rig;
    rig.device->OnMultiPoint(400, 300, PRESENT, 0);
    EXPECT_TRUE(rig.sent().empty()) << "the down waits for the first move";
    rig.device->OnMultiPoint(410, 300, PRESENT, 0);
    rig.device->OnMultiPoint(420, 305, PRESENT, 0);
    rig.device->OnMultiPoint(420, 305, UP, 0);
    EXPECT_EQ(rig.sent(), (std::vector<Sent>{touching_at(rig, 0, 400, 300), touching_at(rig, 0, 410, 300),
                                             touching_at(rig, 0, 420, 305), lifted_at(rig, 0, 420, 305)}));
    EXPECT_EQ(rig.main_posts(), (std::vector<Posted>{DOWN_MSG, DOWN_MSG, DOWN_MSG, UP_MSG}));
    // A second up, and ups of a contact that never went down, send nothing more.
    rig.clear();
    rig.device->OnMultiPoint(420, 305, UP, 0);
    rig.device->OnMultiPoint(300, 200, UP, 2);
    EXPECT_TRUE(rig.sent().empty());
}

TEST(TouchOutput, EventsThatSendNothing) {
    struct Case {
        const char* why;
        std::vector<std::array<float, 4>> events;  // x, y, event, id
    };
    const Case cases[] = {
        {"a contact whose first report is its only one", {{400, 300, PRESENT, 1}, {400, 300, UP, 1}}},
        {"(0, 0) is no point", {{0, 0, PRESENT, 0}, {0, 0, PRESENT, 0}}},
        {"an unmapped point", {{65535, 65535, PRESENT, 0}, {65535, 300, PRESENT, 0}}},
        {"beyond the calibration", {{-900, 300, PRESENT, 0}, {-890, 300, PRESENT, 0}}},
        {"an id the tracker never makes", {{400, 300, PRESENT, 7}, {410, 300, PRESENT, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Rig rig;
        for (const auto& e : c.events) rig.device->OnMultiPoint(e[0], e[1], int(e[2]), int(e[3]));
        EXPECT_TRUE(rig.sent().empty());
    }
}

TEST(TouchOutput, EnteringTheDetectAreaTouchesDownAtTheFirstInsidePoint) {
    // Moving in from outside, and coming down outside then straight in: either way the down is the first
    // point inside the area, never a stale one.
    for (bool starts_moving : {true, false}) {
        SCOPED_TRACE(starts_moving ? "moving in" : "down just outside");
        Rig rig;
        const Px edge = screen_of(rig, 200, 300);
        rig.device->set_detect_rect({edge.x + 1, 0, 1919, 1079});
        rig.device->OnMultiPoint(190, 300, PRESENT, 0);
        if (starts_moving) rig.device->OnMultiPoint(195, 300, PRESENT, 0);
        rig.device->OnMultiPoint(205, 300, PRESENT, 0);  // the first inside point
        rig.device->OnMultiPoint(212, 300, PRESENT, 0);
        EXPECT_EQ(rig.sent(),
                  (std::vector<Sent>{touching_at(rig, 0, 205, 300), touching_at(rig, 0, 212, 300)}));
    }
}

TEST(TouchOutput, LeavingTheDetectAreaLiftsAtTheLastInsidePoint) {
    Rig rig;
    const Px edge = screen_of(rig, 600, 300);
    rig.device->set_detect_rect({0, 0, edge.x, 1079});
    rig.device->OnMultiPoint(580, 300, PRESENT, 0);
    rig.device->OnMultiPoint(590, 300, PRESENT, 0);
    rig.device->OnMultiPoint(598, 300, PRESENT, 0);
    rig.device->OnMultiPoint(606, 300, PRESENT, 0);  // out
    rig.device->OnMultiPoint(615, 300, PRESENT, 0);
    rig.device->OnMultiPoint(615, 300, UP, 0);
    EXPECT_EQ(rig.sent(), (std::vector<Sent>{touching_at(rig, 0, 580, 300), touching_at(rig, 0, 590, 300),
                                             touching_at(rig, 0, 598, 300), lifted_at(rig, 0, 598, 300)}));
    // Coming back in touches down again where it enters.
    rig.clear();
    rig.device->OnMultiPoint(596, 300, PRESENT, 1);
    rig.device->OnMultiPoint(590, 300, PRESENT, 1);
    EXPECT_EQ(rig.sent(), (std::vector<Sent>{touching_at(rig, 1, 596, 300), touching_at(rig, 1, 590, 300)}));
}

TEST(TouchOutput, FourContactsKeepTheirIds) {
    Rig rig;
    for (int id = 0; id < 4; ++id) rig.device->OnMultiPoint(100 + 150 * id, 300, PRESENT, id);
    for (int id = 0; id < 4; ++id) rig.device->OnMultiPoint(110 + 150 * id, 310, PRESENT, id);
    for (int id = 0; id < 4; ++id) rig.device->OnMultiPoint(110 + 150 * id, 310, UP, id);
    const std::vector<Sent> s = rig.sent();
    ASSERT_EQ(s.size(), 12u);
    for (int id = 0; id < 4; ++id) {
        EXPECT_EQ(s[2 * id], touching_at(rig, id, 100 + 150 * id, 300));
        EXPECT_EQ(s[2 * id + 1], touching_at(rig, id, 110 + 150 * id, 310));
        EXPECT_EQ(s[8 + id], lifted_at(rig, id, 110 + 150 * id, 310));
    }
}

TEST(TouchOutput, AlignmentWindowTakesTheRawPointsAndLiftsWhatIsDown) {
    Rig rig;
    rig.device->OnMultiPoint(400, 300, PRESENT, 0);
    rig.device->OnMultiPoint(410, 300, PRESENT, 0);
    rig.device->OnMultiPoint(500, 300, PRESENT, 1);
    rig.device->OnMultiPoint(510, 300, PRESENT, 1);
    rig.clear();

    rig.device->SetAlignWindow(rig.align_id);
    EXPECT_FALSE(rig.device->lens_enabled());
    rig.device->OnMultiPoint(411.7f, 300.2f, PRESENT, 0);
    rig.device->OnMultiPoint(511, 300, PRESENT, 1);
    rig.device->OnMultiPoint(412, 301, PRESENT, 0);
    rig.device->OnMultiPoint(412, 301, UP, 0);
    // Contact 0's points go to the alignment window, packed x << 16 | y, with their output type.
    EXPECT_EQ(rig.align_posts(), (std::vector<Posted>{{WM_ALIGN_POINT, (411u << 16) | 300u, TOUCH_MOVE},
                                                      {WM_ALIGN_POINT, (412u << 16) | 301u, TOUCH_MOVE},
                                                      {WM_ALIGN_POINT, (412u << 16) | 301u, TOUCH_UP}}));
    // Both contacts that were down are lifted once; nothing else reaches the virtual device.
    const std::vector<Sent> s = rig.sent();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].status, 6);
    EXPECT_EQ(s[0].id, 0);
    EXPECT_EQ(s[1].status, 6);
    EXPECT_EQ(s[1].id, 1);

    rig.device->SetAlignWindow(platform::NO_WINDOW);
    EXPECT_TRUE(rig.device->lens_enabled());
}

TEST(TouchOutput, NothingGoesOutWithoutAKnownScreen) {
    Rig rig;
    rig.device->set_monitors({});
    rig.device->OnMultiPoint(400, 300, PRESENT, 0);
    rig.device->OnMultiPoint(410, 300, PRESENT, 0);
    rig.device->OnSinglePoint(400, 300, PRESENT);
    rig.device->OnSinglePoint(410, 300, PRESENT);
    EXPECT_TRUE(rig.sent().empty());
    EXPECT_TRUE(rig.pointer.events().empty());
}

TEST(Smooth, WeightDeadZoneAndJumps) {
    struct Step {
        float x, y;
        int type;
        float want_x, want_y;
    };
    struct Case {
        const char* why;
        float weight;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"the first point stands", 0.618f, {{100, 100, 2, 100, 100}}},
        {"weighted step", 0.5f, {{100, 100, 2, 100, 100}, {120, 100, 1, 110, 100}, {130, 100, 1, 120, 100}}},
        {"below the dead zone the point stays", 0.618f, {{100, 100, 2, 100, 100}, {103, 100, 1, 100, 100}}},
        {"one jump is held, a single outlier rejected",
         1.0f,
         {{100, 100, 2, 100, 100}, {300, 100, 1, 100, 100}, {110, 100, 1, 110, 100}}},
        {"a fast stroke is held once, then followed",
         1.0f,
         {{100, 100, 2, 100, 100},
          {200, 100, 1, 100, 100},
          {300, 100, 1, 300, 100},
          {340, 100, 1, 340, 100}}},
        {"an up ends the smoothing",
         1.0f,
         {{100, 100, 2, 100, 100}, {110, 100, 4, 110, 100}, {500, 500, 2, 500, 500}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SmoothState s;
        for (const Step& st : c.steps) {
            float x = st.x, y = st.y;
            Smooth(s, x, y, c.weight, st.type);
            EXPECT_NEAR(x, st.want_x, 1e-3);
            EXPECT_NEAR(y, st.want_y, 1e-3);
        }
    }
}

// Touch mode without a virtual touch device: the user hears of it once, the contacts go on as the
// mouse, and the device is looked for again at the next open of the port.
TEST(TouchOutput, WithoutTheVirtualDeviceContactsTakeTheMousePathUntilItIsFound) {
    Rig rig(1.0f, nullptr, false);
    EXPECT_FALSE(rig.device->touch_output_present());
    EXPECT_EQ(lines_with(rig, "No virtual touch device"), 1);
    const Posted missing{WM_TOUCH_OUTPUT_MISSING, 0, 0};
    EXPECT_EQ(rig.main_posts(), (std::vector<Posted>{missing}));
    rig.clear();

    rig.device->OnMultiPoint(400, 300, PRESENT, 0);
    rig.device->OnMultiPoint(410, 300, PRESENT, 0);
    rig.device->OnMultiPoint(300, 200, PRESENT, 1);  // only the first contact drives the pointer
    rig.device->OnMultiPoint(410, 300, UP, 0);
    EXPECT_TRUE(rig.sent().empty());
    const auto e = rig.pointer.events();
    ASSERT_GE(e.size(), 4u);
    EXPECT_EQ(e[1].flags, platform::MOUSE_LEFT_DOWN);
    const Px down = screen_of(rig, 400, 300);
    EXPECT_NEAR(e[1].x, down.x, 1);
    EXPECT_NEAR(e[1].y, down.y, 1);
    EXPECT_EQ(e.back().flags, platform::MOUSE_LEFT_UP);

    // Reopening the port while the device is still missing says nothing more.
    rig.clear();
    rig.device->Open();
    EXPECT_EQ(lines_with(rig, "No virtual touch device"), 1);
    EXPECT_TRUE(rig.main_posts().empty());

    // Once it is there, the next open finds it and touches are touches again.
    rig.add_virtual_device();
    rig.device->Open();
    EXPECT_TRUE(rig.device->touch_output_present());
    DeviceProfileValues v = rig.profile.values();  // the open loaded the device's profile afresh
    v.smoothing_weight = 1.0f;
    rig.profile.set_values(v);
    rig.pointer.clear();
    rig.device->OnMultiPoint(400, 300, PRESENT, 0);
    rig.device->OnMultiPoint(410, 300, PRESENT, 0);
    rig.device->OnMultiPoint(410, 300, UP, 0);
    EXPECT_EQ(rig.sent(), (std::vector<Sent>{touching_at(rig, 0, 400, 300), touching_at(rig, 0, 410, 300),
                                             lifted_at(rig, 0, 410, 300)}));
    EXPECT_TRUE(rig.pointer.events().empty());
}
