#include "devshell/app/device_app.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "devshell/about/about_box.h"
#include "devshell/app/qt_alignment.h"
#include "devshell/app/qt_ports.h"
#include "devshell/assistant/assistant_windows.h"
#include "devshell/autostart_xdg.h"
#include "devshell/bounded_hid.h"
#include "devshell/command_line.h"
#include "devshell/device_prep.h"
#include "devshell/language_choice.h"
#include "devshell/main_dlg.h"
#include "devshell/settings.h"
#include "devshell/shell_messages.h"
#include "engine/class_list.h"
#include "engine/output/foreground_snapshot.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/hid.h"
#include "platform/instance_place.h"
#include "platform/qt/application.h"
#include "platform/qt/qt_message_loop.h"
#include "platform/qt/screens.h"
#include "platform/qt/single_instance.h"
#include "platform/qt/system_events.h"
#include "platform/registry.h"
#include "platform/xinput/foreground_window.h"
#include "platform/xinput/pointer_output.h"
#include "tools/simdevice/contact_script.h"
#include "tools/simdevice/sim_touch_device.h"

namespace devshell {
namespace {

constexpr platform::TickMs FOREGROUND_POLL_MS = 200;

constexpr std::uint16_t SIMULATED_PRODUCT_ID = 0x0001;
constexpr int EXIT_BAD_COMMAND_LINE = 2;

// A simulated device as it leaves the factory: its memory holds a 3 x 3 calibration in column-snake
// order, and its light test finds nothing. It reports the way the profile of its model says the engine
// will read it (polled, or streamed once reporting starts); otherwise no touch would ever arrive.
void set_up_simulated_device(sim::SimTouchDevice& device, bool polled) {
    sim::DeviceState s = device.state();
    s.light_levels = {0, 0, 0xFF, 0xFF};
    s.rom[0] = {9, 0};
    const std::uint16_t xs[3] = {150, 400, 650};
    const std::uint16_t ys[3] = {110, 300, 490};
    std::uint8_t slot = 1;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) s.rom[slot++] = {xs[c], ys[c % 2 == 0 ? r : 2 - r]};
    device.set_state(s);
    device.set_mode(polled ? sim::ReportMode::Poll : sim::ReportMode::Stream);
}

// The simulated camera sees the desktop shrunk into the middle of its 800 x 600 image, the way its
// calibrated memory says. A click at a screen position becomes a short, steady touch there.
bool touch_simulated_device(sim::SimTouchDevice& device, int x, int y) {
    int right = 0, bottom = 0;
    for (const platform::qt::ScreenRect& s : platform::qt::screens()) {
        right = std::max(right, s.right);
        bottom = std::max(bottom, s.bottom);
    }
    if (right <= 0 || bottom <= 0) return false;
    const int cx = 100 + x * 600 / right;
    const int cy = 75 + y * 450 / bottom;
    constexpr int REPORTS = 8;
    for (int i = 0; i < REPORTS; ++i)
        device.push_point(
            sim::point_frame(0x10, static_cast<std::uint16_t>(cx * 8), static_cast<std::uint16_t>(cy * 8)));
    return true;
}

// The script in the simulated model's device range, as the reports it makes; false (and a message on the
// standard error) when it cannot be played.
bool load_script(const std::filesystem::path& folder, const std::string& file,
                 std::vector<sim::ReportStep>& steps) {
    CDeviceProfile model(folder);
    (void)model.Load(SIMULATED_PRODUCT_ID);
    const sim::ScriptResult r =
        sim::load_contact_script(file, model.values().device_width, model.values().device_height);
    if (!r.ok) {
        std::fprintf(stderr, "touchhost: contact script %s\n", sim::script_error_text(file, r).c_str());
        return false;
    }
    steps = sim::script_steps(r.script);
    return true;
}

std::vector<engine::MonitorInfo> desktop_monitors() {
    std::vector<engine::MonitorInfo> out;
    for (const platform::qt::ScreenRect& s : platform::qt::screens())
        out.push_back({{s.left, s.top, s.right, s.bottom}, s.primary});
    return out;
}

}  // namespace

int CDeviceApp::InitInstance(int& argc, char** argv) {
    const CommandLine line = parse_command_line(std::vector<std::string_view>(argv + 1, argv + argc));
    if (line.help) {
        std::printf("%s\n", USAGE);
        return 0;
    }
    // A contact script that cannot be played ends the start before anything else happens.
    std::vector<sim::ReportStep> script;
    if (line.has_script && !load_script(program_folder(), line.script, script)) return EXIT_BAD_COMMAND_LINE;
    if (!platform::qt::Application::display_reachable()) {
        const char* display = std::getenv("DISPLAY");
        platform::debug_output(std::string("cannot open the X display \"") + (display ? display : "") + "\"");
        return 1;
    }
    platform::qt::Application app(argc, argv);
    const std::filesystem::path folder = app.program_folder();

    // A newer start ends the older copy, which then runs its own exit path (settings, whiteboard) before
    // this copy reads anything.
    const std::unique_ptr<platform::qt::SingleInstance> instance =
        platform::qt::SingleInstance::claim("touchhost");
    if (!instance) platform::debug_output("touchhost: running without the single-instance lock");
    if (instance && instance->replaced_older()) {
        std::printf("touchhost: took over from the copy running on display %s\n",
                    platform::display_of(std::getenv("DISPLAY")).c_str());
        std::fflush(stdout);
    }

    // The device: the real one, or the simulated one the way a new user can try the program.
    std::shared_ptr<sim::SimTouchDevice> simulated;
    std::unique_ptr<sim::SimHidBackend> sim_backend;
    platform::HidBackend* backend = &platform::hidapi_backend();
    if (line.simulate) {
        simulated = std::make_shared<sim::SimTouchDevice>();
        CDeviceProfile model(folder);
        (void)model.Load(SIMULATED_PRODUCT_ID);
        set_up_simulated_device(*simulated, model.values().polled());
        if (!script.empty()) simulated->play_steps(std::move(script), true);
        sim_backend = std::make_unique<sim::SimHidBackend>(simulated, SIMULATED_PRODUCT_ID);
        backend = sim_backend.get();
        platform::debug_output("touchhost: running on the simulated touch device");
    }

    // A write to a stuck device may hold the UI thread no longer than the guard time.
    BoundedHidBackend bounded(*backend);
    backend = &bounded;

    platform::qt::QtMessageLoop loop;
    CDeviceProfile profile(folder);
    CCmosFile cmos(folder);
    const std::unique_ptr<platform::PointerOutput> pointer = platform::open_xtest_output();
    QtProcessPort processes;
    XdgAutostart autostart;
    // The tray needs the dialog's window id, which needs the dialog: the window is registered first.
    struct Forward final : platform::MessageHandler {
        platform::MessageHandler* target = nullptr;
        void on_message(const platform::Message& m) override {
            if (target) target->on_message(m);
        }
    } forward;
    const platform::WindowId window = loop.add_window(forward);
    QtTrayPort tray(loop, window);
    QtDialogPort dialogs;

    engine::OutputServices services;
    services.loop = &loop;
    services.main_window = window;
    services.pointer = pointer.get();
    // The output switch: touch or mouse by the class of the window in front, which the UI thread looks
    // up a few times a second for the engine's threads.
    CClassList class_list(folder);
    (void)class_list.Load();
    engine::CForegroundSnapshot foreground;
    const std::unique_ptr<platform::ForegroundSource> front = platform::open_x11_foreground();
    struct ForegroundWatch final : platform::MessageHandler {
        engine::CForegroundSnapshot* snapshot = nullptr;
        platform::ForegroundSource* source = nullptr;
        void on_message(const platform::Message& m) override {
            if (m.msg == platform::WM_TIMER && source) snapshot->refresh(*source);
        }
    } watch;
    watch.snapshot = &foreground;
    watch.source = front.get();
    const platform::WindowId watch_window = loop.add_window(watch);
    loop.set_timer(watch_window, 1, FOREGROUND_POLL_MS);
    // Press-and-hold is another system's setting; here it is kept in memory only.
    platform::MemoryRegistry touch_hold;

    engine::CTouchDevice device(profile, cmos, *backend, services);
    device.SetClassList(&class_list);
    device.SetForegroundSource(&foreground);
    device.SetTouchHoldRegistry(&touch_hold);
    device.set_monitors(desktop_monitors());
    CDevicePrep prep(device, profile, platform::SteadyClock::instance());
    prep.set_monitor_source(desktop_monitors);

    CMainDlg dialog(folder, MainDlgPorts{loop, platform::SteadyClock::instance(), tray, prep, processes,
                                         autostart, dialogs});
    dialog.set_window(window);
    forward.target = &dialog;
    QtAlignmentUi alignment_ui(loop, dialog);
    alignment_ui.device_present = [&prep] { return prep.IsDevicePresent(); };
    if (simulated)
        alignment_ui.click_as_touch = [simulated](int x, int y) {
            return touch_simulated_device(*simulated, x, y);
        };
    prep.attach(dialog, &alignment_ui);

    const SettingsStore settings_store = open_settings(folder);
    const IniFile& ini = settings_store.ini;
    DeviceSettings& settings = dialog.settings();
    settings.points_valid = read_settings(ini, settings) == 1;
    dialog.keyboard_command = ini.get("Linux", "OnScreenKeyboard").value_or("");

    dialog.language_table() = build_language_table(folder);
    settings.language =
        choose_language(settings.language, platform::qt::system_language_id(), dialog.language_table());
    const std::filesystem::path language_file =
        dialog.language_table()[static_cast<std::size_t>(settings.language)].path;
    dialog.set_language_file(language_file);

    dialog.write_settings = [&] {
        if (!save_settings(settings_store, settings))
            platform::debug_output("touchhost: ini.config could not be written");
    };
    dialog.end_dialog = [&app](int code) { app.quit(code); };
    processes.on_whiteboard_ended([&] { loop.post(window, WM_WHITEBOARD_ENDED, 0, 0); });
    if (instance) instance->on_quit_request([&] { loop.post(window, WM_QUIT_REQUEST, 0, 0); });
    app.on_termination([&] { loop.post(window, WM_QUIT_REQUEST, 0, 0); });

    // The hot key and the system's notices: device arrival and removal, display changes, suspend.
    platform::qt::SystemEvents events(loop, window);
    (void)events.grab_ctrl_q();
    (void)events.watch_usb_devices();
    (void)events.watch_displays();
    (void)events.watch_power();

    dialog.OnInitDialog();
    dialogs.about_box = [&] {
        const std::optional<std::uint16_t> product =
            dialog.device_present ? std::optional<std::uint16_t>(profile.product_id()) : std::nullopt;
        (void)run_about_box(loop, platform::SteadyClock::instance(),
                            AboutBoxInput{dialog.lang(), settings.version, product}, dialog.window_open);
    };
    // The presentation assistant, with its own display and resume notices.
    auto assistant =
        std::make_unique<AssistantWindows>(folder, loop, platform::SteadyClock::instance(),
                                           [&settings] { return settings.assistant_after_slideshow != 0; });
    platform::qt::SystemEvents assistant_events(loop, assistant->window());
    (void)assistant_events.watch_displays();
    (void)assistant_events.watch_power();

    app.exec();
    assistant.reset();
    dialog.DestroyWindow();
    dialog.write_settings();
    loop.kill_timer(watch_window, 1);
    loop.remove_window(watch_window);
    loop.remove_window(window);
    return 0;
}

}  // namespace devshell
