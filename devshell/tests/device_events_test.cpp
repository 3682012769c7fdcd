// The main dialog over the simulated touch device and the full preparation: arrival, removal and a
// device pulled out while it streams, with a manual clock for the timers.
#include <gtest/gtest.h>

#include "devshell/shell_messages.h"
#include "devshell/tests/device_prep_rig.h"

namespace devshell::preptest {
namespace {

struct EventsRig {
    PrepRig rig;
    EventsRig() { rig.store_in_device(rig.camera_points_for_targets()); }
    void post(std::uint32_t msg, std::uintptr_t w = 0) {
        ASSERT_TRUE(rig.loop.post(rig.dlg->window(), msg, w, 0));
        rig.loop.pump();
    }
    void tick(platform::TickMs ms) {
        rig.clock.advance(ms);
        rig.loop.pump();
    }
    // Waits (real time) for the engine's thread to post, then handles what came.
    bool handle_posted(int ms = 3000) {
        if (!rig.loop.wait_for_message(static_cast<platform::TickMs>(ms))) return false;
        rig.loop.pump();
        return true;
    }
};

TEST(DeviceEvents, ArrivalRemovalAndLossMidStream) {
    EventsRig e;
    e.rig.dlg->OnInitDialog();
    e.tick(100);
    EXPECT_TRUE(e.rig.dlg->device_present);
    EXPECT_EQ(e.rig.last_icon(), "TrayDeviceEnable.ico");
    EXPECT_TRUE(e.rig.reading());

    // Removal: the reading thread reports the loss, then the system the removal.
    e.rig.backend.pull();
    ASSERT_TRUE(e.handle_posted());
    e.post(WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE);
    EXPECT_FALSE(e.rig.dlg->device_present);
    EXPECT_EQ(e.rig.last_icon(), "TrayDeviceDisable.ico");
    EXPECT_TRUE(e.rig.log.contains("0.-----Open Device Fail!!!"));
    EXPECT_FALSE(e.rig.reading());

    // Arrival: half a second's wait, then the start timer prepares it again.
    e.rig.backend.plug_in();
    e.post(WM_DEVICECHANGE, DBT_DEVICEARRIVAL);
    e.tick(100);
    EXPECT_TRUE(e.rig.dlg->device_present);
    EXPECT_EQ(e.rig.last_tip(), "Ready");
    EXPECT_TRUE(e.rig.reading());

    // Pulled out while streaming and not coming back: the reading thread reports the loss, and the restart
    // timer then reports the failure.
    e.rig.backend.pull();
    ASSERT_TRUE(e.handle_posted());
    EXPECT_FALSE(e.rig.reading());
    e.tick(1000);
    EXPECT_EQ(e.rig.last_icon(), "TrayDeviceDisable.ico");
    EXPECT_EQ(e.rig.dlg->restart_counter, 0);
}

TEST(DeviceEvents, LostThenBackWithinTheBudget) {
    EventsRig e;
    e.rig.dlg->OnInitDialog();
    e.tick(100);
    ASSERT_TRUE(e.rig.dlg->device_present);
    e.post(WM_DEVICE_LOST);
    EXPECT_FALSE(e.rig.reading());
    e.tick(1000);
    EXPECT_TRUE(e.rig.dlg->device_present);
    EXPECT_EQ(e.rig.last_tip(), "Ready");
    EXPECT_TRUE(e.rig.reading());
    EXPECT_EQ(e.rig.dlg->restart_counter, 0);  // a success starts the budget afresh
}

TEST(DeviceEvents, ResumeForcesAFreshPreparation) {
    EventsRig e;
    e.rig.dlg->OnInitDialog();
    e.tick(100);
    ASSERT_TRUE(e.rig.reading());
    e.post(WM_POWERBROADCAST, PBT_APMSUSPEND);
    EXPECT_FALSE(e.rig.reading());
    const int resets = e.rig.sim->state().resets;
    e.post(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND);
    e.tick(100);
    EXPECT_TRUE(e.rig.reading());
    EXPECT_GT(e.rig.sim->state().resets, resets);  // prepared again though nothing changed
}

}  // namespace
}  // namespace devshell::preptest
