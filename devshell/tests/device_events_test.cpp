// The main dialog over the simulated touch device: arrival, removal and a device lost mid-stream, with a
// manual clock for the timers.
#include <gtest/gtest.h>

#include <fstream>

#include "devshell/app/basic_device.h"
#include "devshell/main_dlg.h"
#include "devshell/shell_messages.h"
#include "devshell/tests/fake_ports.h"
#include "tools/simdevice/sim_touch_device.h"

namespace devshell {
namespace {

class DeviceEventsTest : public ::testing::Test {
protected:
    DeviceEventsTest()
        : loop(clock),
          sim(std::make_shared<sim::SimTouchDevice>()),
          backend(sim),
          folder(make_folder()),
          device(backend, folder),
          dlg(folder, MainDlgPorts{loop, clock, tray, device, processes, autostart, dialogs}) {
        dlg.set_window(loop.add_window(dlg));
        dlg.set_language_file(folder / "Lang" / "ENU.xml");
        device.attach(dlg);
    }
    ~DeviceEventsTest() override { std::filesystem::remove_all(folder); }

    static std::filesystem::path make_folder() {
        char pattern[] = "/tmp/devevents-XXXXXX";
        std::filesystem::path f = mkdtemp(pattern);
        std::filesystem::create_directories(f / "Lang");
        std::ofstream(f / "Lang" / "ENU.xml")
            << "<L><String><IDS_TRAYENABLE>Ready</IDS_TRAYENABLE><IDS_TRAYDISABLE>Gone</IDS_TRAYDISABLE></"
               "String></L>";
        return f;
    }
    void post(std::uint32_t msg, std::uintptr_t w = 0) {
        ASSERT_TRUE(loop.post(dlg.window(), msg, w, 0));
        loop.pump();
    }
    void tick(platform::TickMs ms) {
        clock.advance(ms);
        loop.pump();
    }
    std::string icon() const {
        return tray.updates.empty() ? "" : tray.updates.back().icon.filename().string();
    }

    platform::ManualClock clock;
    platform::ManualMessageLoop loop;
    std::shared_ptr<sim::SimTouchDevice> sim;
    sim::SimHidBackend backend;
    std::filesystem::path folder;
    BasicDevice device;
    FakeTray tray;
    FakeProcesses processes;
    FakeAutostart autostart;
    FakeDialogs dialogs;
    CMainDlg dlg;
};

TEST_F(DeviceEventsTest, ArrivalRemovalAndLossMidStream) {
    dlg.OnInitDialog();
    tick(100);
    EXPECT_TRUE(dlg.device_present);
    EXPECT_EQ(icon(), "TrayDeviceEnable.ico");

    // Removal: the device is gone from the list.
    backend.set_present(false);
    sim->unplug();
    post(WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE);
    EXPECT_FALSE(dlg.device_present);
    EXPECT_EQ(icon(), "TrayDeviceDisable.ico");

    // Arrival: half a second's wait, then the start timer finds it again.
    backend.set_present(true);
    sim->replug();
    post(WM_DEVICECHANGE, DBT_DEVICEARRIVAL);
    tick(100);
    EXPECT_TRUE(dlg.device_present);
    EXPECT_EQ(icon(), "TrayDeviceEnable.ico");

    // Lost mid-stream and not coming back: the restart timer reports the failure.
    sim->unplug();
    backend.set_present(false);
    post(WM_DEVICE_LOST);
    tick(1000);
    EXPECT_EQ(icon(), "TrayDeviceDisable.ico");
    EXPECT_EQ(dlg.restart_counter, 0);
}

TEST_F(DeviceEventsTest, LostThenBackWithinTheBudget) {
    dlg.OnInitDialog();
    tick(100);
    ASSERT_TRUE(dlg.device_present);
    post(WM_DEVICE_LOST);
    tick(1000);
    EXPECT_TRUE(dlg.device_present);
    EXPECT_EQ(icon(), "TrayDeviceEnable.ico");
    EXPECT_EQ(dlg.restart_counter, 0);  // a success starts the budget afresh
}

}  // namespace
}  // namespace devshell
