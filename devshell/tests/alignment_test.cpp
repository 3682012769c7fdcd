// The alignment from the tray command to the stored calibration, over the simulated device: the window's
// logic runs for real and is played touches (device units) at the targets, as the engine would post them.
#include <gtest/gtest.h>

#include <cmath>

#include "devshell/align_screen.h"
#include "devshell/shell_messages.h"
#include "devshell/tests/device_prep_rig.h"

namespace devshell::preptest {
namespace {

struct NullCanvas final : AlignCanvas {
    void draw(const AlignScene&) override {}
    void end(int) override {}
};

// Where the simulated camera sees a screen position (the inverse of what the tests calibrate to).
engine::PixelPoint camera_sees(const engine::PixelPoint& screen) {
    return {100 + screen.x * 600 / 1920, 75 + screen.y * 450 / 1080};
}

enum class Play { Touches, Clicks, UnsteadyThenRetaken, ClosedByTheDialog, Cancelled };

struct PlayedUi final : AlignmentUi {
    PrepRig& rig;
    Play play = Play::Touches;
    int noise = 0;  // device units added to alternate targets
    int wizard_result = 1;
    int wizards = 0, windows = 0;
    bool light_prompt = false;
    std::vector<std::u16string> errors;
    std::vector<engine::PixelPoint> played;  // device positions, per target
    engine::PixelRect window_area;
    std::vector<engine::PixelPoint> window_targets;

    explicit PlayedUi(PrepRig& r) : rig(r) {}
    int run_wizard() override {
        ++wizards;
        return wizard_result;
    }
    void program_error(const std::u16string& caption) override { errors.push_back(caption); }

    int run_window(const std::vector<engine::PixelPoint>& targets, const engine::PixelRect& area, bool light,
                   const std::function<void(platform::WindowId)>& opened,
                   std::vector<engine::PixelPoint>& samples) override {
        ++windows;
        light_prompt = light;
        window_area = area;
        window_targets = targets;
        NullCanvas canvas;
        CAlignScreenDlg dlg(rig.loop, canvas, targets, area);
        dlg.set_window(rig.loop.add_window(dlg));
        rig.dlg->window_open = true;
        opened(dlg.window());
        dlg.OnInitDialog();
        for (std::size_t i = 0; i < targets.size() && !dlg.ended(); ++i) {
            settle(dlg);
            if (play == Play::Cancelled && i == 4) {
                dlg.OnEscape();
                break;
            }
            if (play == Play::ClosedByTheDialog && i == 3) {
                (void)rig.loop.post(dlg.window(), ALIGN_CLOSE, 0, 0);
                rig.loop.pump();
                break;
            }
            if (play == Play::Clicks) {
                dlg.OnLButtonUp(targets[i].x - area.left, targets[i].y - area.top);
                continue;
            }
            const auto noisy = [&](std::size_t k) {
                const engine::PixelPoint c = camera_sees(targets[k]);
                return k % 2 == 1 ? engine::PixelPoint{c.x + noise, c.y - noise} : c;
            };
            if (play == Play::UnsteadyThenRetaken && i == 2) {
                touch(dlg, noisy(i), 5);  // steps back to target 1
                settle(dlg);
                touch(dlg, noisy(1), 0);
                settle(dlg);
            }
            const engine::PixelPoint p = noisy(i);
            played.push_back(p);
            touch(dlg, p, 0);
        }
        rig.loop.pump();
        rig.dlg->window_open = false;
        samples = dlg.samples();
        rig.loop.remove_window(dlg.window());
        return dlg.ended() ? dlg.result() : ALIGN_RESULT_CANCELLED;
    }

    void settle(CAlignScreenDlg& dlg) {
        for (int i = 0; i < 500 && dlg.animating(); ++i) {
            rig.clock.advance(ALIGN_ANIMATE_MS);
            rig.loop.pump();
        }
    }
    void touch(CAlignScreenDlg& dlg, engine::PixelPoint p, int wobble) {
        const auto post = [&](int x, int y, int event) {
            (void)rig.loop.post(dlg.window(), WM_ALIGN_POINT,
                                static_cast<std::uintptr_t>(x) << 16 | static_cast<std::uintptr_t>(y), event);
        };
        post(p.x, p.y, ALIGN_EVENT_DOWN);
        for (int k = 0; k < 3; ++k) post(p.x, p.y, ALIGN_EVENT_MOVE);
        post(p.x + wobble, p.y, ALIGN_EVENT_MOVE);
        post(p.x, p.y, ALIGN_EVENT_UP);
        rig.loop.pump();
    }
};

// A device that was prepared with its own calibration, ready for the tray command.
struct AlignRig {
    PrepRig rig;
    PlayedUi ui{rig};
    std::vector<engine::PixelPoint> old_points;
    AlignRig() {
        old_points = rig.camera_points_for_targets();
        // The old calibration is a little off (as if the projector moved).
        for (auto& p : old_points) p = {p.x + 6, p.y + 4};
        rig.store_in_device(old_points);
        rig.prep->attach(*rig.dlg, &ui);
        EXPECT_EQ(rig.prep->OpenAndPrepare(), 1);
        rig.tray.updates.clear();
    }
    bool run() { return rig.prep->RunAlignmentSteps(); }
    void expect_old_calibration_kept() {
        const sim::DeviceState s = rig.sim->state();
        ASSERT_EQ(s.rom.at(0).first, 9);
        for (std::size_t i = 0; i < old_points.size(); ++i) {
            EXPECT_EQ(s.rom.at(static_cast<std::uint8_t>(i + 1)).first, old_points[i].x) << i;
            EXPECT_EQ(rig.dlg->settings().points[i].x, old_points[i].x) << i;
            EXPECT_EQ(rig.dlg->settings().points[i].y, old_points[i].y) << i;
        }
    }
};

TEST(Alignment, PlayedTouchesBecomeTheStoredCalibration) {
    for (const Play play : {Play::Touches, Play::UnsteadyThenRetaken}) {
        for (const int noise : {0, 1}) {
            SCOPED_TRACE(static_cast<int>(play) * 10 + noise);
            AlignRig a;
            a.ui.play = play;
            a.ui.noise = noise;
            EXPECT_TRUE(a.run());
            EXPECT_EQ(a.ui.windows, 1);
            EXPECT_FALSE(a.rig.dlg->window_open);
            const auto targets = a.rig.device->targets();
            ASSERT_EQ(a.ui.played.size(), targets.size());
            // The new calibration maps every played position onto its target.
            for (std::size_t i = 0; i < targets.size(); ++i) {
                float sx = 0, sy = 0;
                a.rig.device->mapper().DeviceToScreen(static_cast<float>(a.ui.played[i].x),
                                                      static_cast<float>(a.ui.played[i].y), sx, sy);
                EXPECT_NEAR(sx, targets[i].x, 8.0) << i;
                EXPECT_NEAR(sy, targets[i].y, 8.0) << i;
            }
            // It went into the device's memory and the settings.
            const sim::DeviceState s = a.rig.sim->state();
            EXPECT_EQ(s.rom.at(0).first, 9);
            for (std::size_t i = 0; i < a.ui.played.size(); ++i) {
                EXPECT_EQ(s.rom.at(static_cast<std::uint8_t>(i + 1)).first, a.ui.played[i].x) << i;
                EXPECT_EQ(a.rig.dlg->settings().points[i].x, a.ui.played[i].x) << i;
            }
            EXPECT_TRUE(a.rig.dlg->settings().points_valid);
            EXPECT_EQ(a.rig.last_tip(), "Ready");
            EXPECT_TRUE(a.rig.reading());
        }
    }
}

TEST(Alignment, CancelledOrClosedKeepsTheOldCalibration) {
    for (const Play play : {Play::Cancelled, Play::ClosedByTheDialog}) {
        SCOPED_TRACE(static_cast<int>(play));
        AlignRig a;
        a.ui.play = play;
        EXPECT_FALSE(a.run());
        a.expect_old_calibration_kept();
        // The device's list was good, so reading goes on with the ready tip.
        EXPECT_EQ(a.rig.last_tip(), "Ready");
        EXPECT_TRUE(a.rig.reading());
    }
}

TEST(Alignment, FailedSendKeepsTheOldCalibration) {
    AlignRig a;
    // The device takes the alignment's empty area, then refuses every record of the new one.
    auto records = std::make_shared<int>(0);
    a.rig.sim->set_handler(0x0C, [records](const sim::Frame& f, sim::DeviceState&) {
        if (++*records > 2) return std::optional(std::array<std::uint8_t, 5>{0, 0, 0, 0, 0});
        return std::optional(
            std::array<std::uint8_t, 5>{0, static_cast<std::uint8_t>(f[8] & 0x3F), f[9], f[10], f[11]});
    });
    EXPECT_FALSE(a.run());
    a.expect_old_calibration_kept();
    EXPECT_EQ(a.rig.last_tip(), "Gone");
}

TEST(Alignment, ClicksInScreenPixelsDoNotReplaceADevicesCalibration) {
    AlignRig a;
    a.ui.play = Play::Clicks;  // screen pixels up to 1920: past the 800 x 600 camera image
    EXPECT_FALSE(a.run());
    a.expect_old_calibration_kept();
    EXPECT_EQ(a.rig.last_balloon(), "Align again");
    EXPECT_TRUE(a.rig.reading());
}

TEST(Alignment, WithoutADeviceClicksAreThePoints) {
    AlignRig a;
    // Closed first, so no loss report from a reading thread arrives (and closes the window) meanwhile.
    a.rig.prep->ClosePort();
    a.rig.backend.pull();
    a.ui.play = Play::Clicks;
    EXPECT_TRUE(a.run());
    const auto targets = a.rig.device->targets();
    const engine::PixelRect area = a.rig.device->detect_rect();
    EXPECT_EQ(a.rig.prep->device_points[0].x, 9);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        EXPECT_EQ(a.rig.prep->device_points[i + 1].x, targets[i].x - area.left);
        EXPECT_EQ(a.rig.prep->device_points[i + 1].y, targets[i].y - area.top);
    }
    // Cancelled without a device: the disabled tip.
    a.ui.play = Play::Cancelled;
    EXPECT_FALSE(a.run());
    EXPECT_EQ(a.rig.last_icon(), "TrayDeviceDisable.ico");
    EXPECT_EQ(a.rig.last_tip(), "Gone");
}

TEST(Alignment, WizardComesFirstWhenTheProfileAsksForIt) {
    AlignRig a;
    DeviceProfileValues v = a.rig.profile.values();
    v.wizard_enabled = 1;
    a.rig.profile.set_values(v);
    a.ui.wizard_result = 0;
    EXPECT_FALSE(a.run());
    EXPECT_EQ(a.ui.wizards, 1);
    EXPECT_EQ(a.ui.windows, 0);
    EXPECT_FALSE(a.rig.sim->state().wizard_mode);  // ended again
    EXPECT_TRUE(a.rig.reading());
    a.ui.wizard_result = 1;
    EXPECT_TRUE(a.run());
    EXPECT_EQ(a.ui.wizards, 2);
    EXPECT_EQ(a.ui.windows, 1);
}

TEST(Alignment, ProfileWithoutAGridSizeIsAProgramError) {
    AlignRig a;
    DeviceProfileValues v = a.rig.profile.values();
    v.calib_point_count = 10;
    a.rig.profile.set_values(v);
    EXPECT_FALSE(a.run());
    ASSERT_EQ(a.ui.errors.size(), 1u);
    EXPECT_EQ(utf16_to_utf8(a.ui.errors[0]), "Touch");
    EXPECT_EQ(a.ui.windows, 0);
}

TEST(Alignment, SecondMonitorModeAlignsOnTheSecondMonitor) {
    AlignRig a;
    const engine::MonitorInfo two[] = {{{0, 0, 1920, 1080}, true}, {{1920, 0, 3200, 1024}, false}};
    a.rig.device->set_monitors(two);
    a.rig.dlg->settings().display_mode = 2;
    a.rig.prep->ClosePort();
    a.rig.backend.pull();
    a.ui.play = Play::Clicks;
    EXPECT_TRUE(a.run());
    EXPECT_EQ(a.ui.window_area.left, 1920);
    EXPECT_EQ(a.ui.window_area.right, 3200);
    ASSERT_EQ(a.ui.window_targets.size(), 9u);
    for (const engine::PixelPoint& t : a.ui.window_targets) {
        EXPECT_GT(t.x, 1920);
        EXPECT_LT(t.x, 3200);
        EXPECT_LT(t.y, 1024);
    }
}

TEST(Alignment, TrayCommandRunsIt) {
    AlignRig a;
    a.rig.dlg->OnCommand(ID_CMD_ALIGN);
    EXPECT_EQ(a.ui.windows, 1);
    EXPECT_EQ(a.rig.last_tip(), "Ready");
}

}  // namespace
}  // namespace devshell::preptest
