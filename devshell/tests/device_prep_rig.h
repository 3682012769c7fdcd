#pragma once
// The main dialog and the preparation over the simulated touch device, with the tray, the processes and
// the clock faked. The device can be pulled out at the n-th frame of a given command.

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

#include "devshell/bounded_hid.h"
#include "devshell/device_prep.h"
#include "devshell/main_dlg.h"
#include "devshell/tests/fake_ports.h"
#include "devshell/xml_reader.h"
#include "engine/debug_log.h"
#include "fingerlink/environment.h"
#include "fingerlink/tests/fake_virtual_device.h"
#include "platform/debug_log.h"
#include "tools/simdevice/sim_touch_device.h"

namespace devshell::preptest {

inline const char* const PREP_LANG =
    "\xEF\xBB\xBF<Lang><String><IDS_TRAYENABLE>Ready</IDS_TRAYENABLE><IDS_TRAYDISABLE>Gone</IDS_TRAYDISABLE>"
    "<IDS_WARMNOWORK>Blocked</IDS_WARMNOWORK><IDS_ALIGNERROR>Align again</IDS_ALIGNERROR>"
    "<IDS_LIGHTTOOMUCH>Too much light</IDS_LIGHTTOOMUCH><IDS_LIGHTPROCESSED>Light masked</IDS_LIGHTPROCESSED>"
    "<IDS_ENVIROMENTNORMAL>Normal</IDS_ENVIROMENTNORMAL><IDS_PROGRAMNAME>Touch</IDS_PROGRAMNAME>"
    "</String></Lang>";

// A handle on the simulated device that fails like a pulled plug once the backend says so.
class PullableDevice final : public platform::HidDevice {
public:
    PullableDevice(std::unique_ptr<platform::HidDevice> inner, std::function<void(std::uint8_t)> on_write,
                   const std::atomic<bool>& pulled)
        : m_inner(std::move(inner)), m_on_write(std::move(on_write)), m_pulled(pulled) {}
    int read(std::span<std::uint8_t> buf, int timeout_ms) override {
        if (m_pulled) return platform::HID_READ_ERROR;
        return m_inner->read(buf, timeout_ms);
    }
    int write(std::span<const std::uint8_t> report) override {
        if (report.size() > 6) m_on_write(report[6]);
        if (m_pulled) return -1;
        return m_inner->write(report);
    }
    bool set_output_report(std::span<const std::uint8_t> r) override {
        return !m_pulled && m_inner->set_output_report(r);
    }
    platform::HidCaps caps() const override { return m_inner->caps(); }
    void cancel() override { m_inner->cancel(); }

private:
    std::unique_ptr<platform::HidDevice> m_inner;
    std::function<void(std::uint8_t)> m_on_write;
    const std::atomic<bool>& m_pulled;
};

class PullableBackend final : public platform::HidBackend {
public:
    PullableBackend(sim::SimHidBackend& inner, std::shared_ptr<sim::SimTouchDevice> device)
        : m_inner(inner), m_device(std::move(device)) {}
    std::vector<platform::HidDeviceInfo> enumerate(std::uint16_t v, std::uint16_t p) override {
        if (m_pulled) return {};
        return m_inner.enumerate(v, p);
    }
    std::unique_ptr<platform::HidDevice> open(const std::string& path) override {
        if (m_pulled) return nullptr;
        auto inner = m_inner.open(path);
        if (!inner) return nullptr;
        return std::make_unique<PullableDevice>(
            std::move(inner), [this](std::uint8_t cmd) { on_write(cmd); }, m_pulled);
    }
    // Pulls the device at the `nth` frame (1 = the next) of `command`.
    void pull_at(std::uint8_t command, int nth) {
        m_command = command;
        m_countdown = nth;
    }
    void pull() {
        m_pulled = true;
        m_device->unplug();
    }
    void plug_in() {
        m_countdown = 0;
        m_device->replug();
        m_pulled = false;
    }
    bool pulled() const { return m_pulled; }
    // Writes of `command` wait, as a stuck device holds a write, until release().
    void stall(std::uint8_t command) {
        std::lock_guard lock(m_stall_mutex);
        m_stall_command = command;
        m_stalling = true;
    }
    void release() {
        std::lock_guard lock(m_stall_mutex);
        m_stalling = false;
        m_stall_changed.notify_all();
    }

private:
    void on_write(std::uint8_t cmd) {
        if (m_countdown > 0 && cmd == m_command && --m_countdown == 0) pull();
        std::unique_lock lock(m_stall_mutex);
        if (m_stalling && cmd == m_stall_command) m_stall_changed.wait(lock, [&] { return !m_stalling; });
    }
    sim::SimHidBackend& m_inner;
    std::shared_ptr<sim::SimTouchDevice> m_device;
    std::atomic<bool> m_pulled{false};
    std::atomic<int> m_countdown{0};
    std::atomic<std::uint8_t> m_command{0};
    std::mutex m_stall_mutex;
    std::condition_variable m_stall_changed;
    bool m_stalling = false;
    std::uint8_t m_stall_command = 0;
};

// Messages for the main dialog, which is made after the window id it needs to have.
struct Forward final : platform::MessageHandler {
    platform::MessageHandler* target = nullptr;
    void on_message(const platform::Message& m) override {
        if (target) target->on_message(m);
    }
};

struct PrepRig {
    std::filesystem::path folder;
    std::shared_ptr<sim::SimTouchDevice> sim = std::make_shared<sim::SimTouchDevice>();
    sim::SimHidBackend sim_backend;
    PullableBackend backend{sim_backend, sim};
    std::unique_ptr<BoundedHidBackend> bounded;  // when the test bounds the writes
    CDeviceProfile profile{std::filesystem::path("/nonexistent")};
    CCmosFile cmos{std::filesystem::path("/nonexistent")};
    platform::ManualClock clock{1'000'000};
    platform::ManualMessageLoop loop{clock};
    FakeTray tray;
    FakeProcesses processes;
    FakeAutostart autostart;
    FakeDialogs dialogs;
    fl_test::FakeBackend touch_backend;
    std::shared_ptr<const fingerlink::Environment> previous_env;
    platform::ScopedCapture log;
    Forward forward;
    platform::WindowId main_window = loop.add_window(forward);
    std::unique_ptr<engine::CTouchDevice> device;
    std::unique_ptr<CDevicePrep> prep;
    std::unique_ptr<CMainDlg> dlg;

    explicit PrepRig(const char* model = "P", std::uint16_t product_id = 1, int write_guard_ms = 0)
        : sim_backend(sim, product_id) {
        if (write_guard_ms > 0) bounded = std::make_unique<BoundedHidBackend>(backend, write_guard_ms);
        char pattern[] = "/tmp/deviceprep-XXXXXX";
        folder = mkdtemp(pattern);
        std::filesystem::create_directories(folder / "Lang");
        std::ofstream(folder / "Lang" / "ENU.xml", std::ios::binary) << PREP_LANG;

        touch_backend.add("hid:vmt0", 0xAAAA, 0xBBBB);
        auto env = std::make_shared<fingerlink::Environment>();
        env->hid = &touch_backend;
        env->screen_size = [] { return platform::ScreenSize{1920, 1080}; };
        previous_env = fingerlink::replace_environment(env);

        platform::HidBackend& hid = bounded ? static_cast<platform::HidBackend&>(*bounded) : backend;
        device = std::make_unique<engine::CTouchDevice>(profile, cmos, hid, services(), clock);
        // The port loads the profile when it first meets the product; the test's values go over that.
        (void)device->Open();
        (void)device->ClosePort();
        DeviceProfileValues v = profile.values();
        v.model = model;  // "P" streams, "S" is polled
        profile.set_values(v);
        if (v.polled()) sim->set_mode(sim::ReportMode::Poll);
        const engine::MonitorInfo one[] = {{{0, 0, 1920, 1080}, true}};
        device->set_monitors(one);
        prep = std::make_unique<CDevicePrep>(*device, profile, clock);
        dlg = std::make_unique<CMainDlg>(
            folder, MainDlgPorts{loop, clock, tray, *prep, processes, autostart, dialogs});
        dlg->set_window(main_window);
        forward.target = dlg.get();
        dlg->set_language_file(folder / "Lang" / "ENU.xml");
        prep->attach(*dlg);
        light_ends();
    }
    engine::OutputServices services() {
        engine::OutputServices s;
        s.loop = &loop;
        s.main_window = main_window;
        return s;
    }
    ~PrepRig() {
        forward.target = nullptr;
        dlg.reset();
        prep.reset();
        device.reset();
        fingerlink::replace_environment(previous_env);
        std::filesystem::remove_all(folder);
    }

    // The light test's reply when nothing interferes: the end code.
    void light_ends() {
        sim::DeviceState s = sim->state();
        s.light_levels = {0, 0, 0xFF, 0xFF};
        s.registers[3] = 0;
        sim->set_state(s);
    }
    // Device points for the targets of a 3 x 3 grid on the 1920 x 1080 monitor: the screen shrunk into the
    // middle of the 800 x 600 camera image.
    std::vector<engine::PixelPoint> camera_points_for_targets(int count = 9) {
        device->set_point_count(count);
        (void)device->MakeTargetsSnake(0);
        std::vector<engine::PixelPoint> out;
        for (const engine::PixelPoint& t : device->targets())
            out.push_back({100 + t.x * 600 / 1920, 75 + t.y * 450 / 1080});
        return out;
    }
    void store_in_device(const std::vector<engine::PixelPoint>& points) {
        sim::DeviceState s = sim->state();
        s.rom.clear();
        s.rom[0] = {static_cast<std::uint16_t>(points.size()), 0};
        for (std::size_t i = 0; i < points.size(); ++i)
            s.rom[static_cast<std::uint8_t>(i + 1)] = {static_cast<std::uint16_t>(points[i].x),
                                                       static_cast<std::uint16_t>(points[i].y)};
        sim->set_state(s);
    }
    void store_in_settings(const std::vector<engine::PixelPoint>& points) {
        DeviceSettings& s = dlg->settings();
        s.point_count = static_cast<int>(points.size());
        for (std::size_t i = 0; i < points.size(); ++i) s.points[i] = {points[i].x, points[i].y};
        s.points_valid = true;
    }
    std::vector<std::string> icons() const {
        std::vector<std::string> out;
        for (const TrayUpdate& u : tray.updates) out.push_back(u.icon.filename().string());
        return out;
    }
    std::string last_icon() const {
        return tray.updates.empty() ? "" : tray.updates.back().icon.filename().string();
    }
    std::string last_tip() const {
        return tray.updates.empty() ? "" : utf16_to_utf8(tray.updates.back().tip);
    }
    std::string last_balloon() const {
        return tray.updates.empty() ? "" : utf16_to_utf8(tray.updates.back().balloon);
    }
    bool reading() const { return device->stream_threads_running() || device->process_thread_running(); }
};

}  // namespace devshell::preptest
