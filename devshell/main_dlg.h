#pragma once
// The hub of the device program. It is never shown: its user interface is the tray icon with its tips,
// balloons and menu. Its timers and messages drive the device preparation on start, on device arrival
// and removal, on resume and on display changes; it starts the whiteboard program and ends with it.

#include <filesystem>
#include <functional>
#include <string>

#include "devshell/lang_lookup.h"
#include "devshell/language_choice.h"
#include "devshell/settings.h"
#include "devshell/shell_ports.h"
#include "platform/clock.h"
#include "platform/message.h"

namespace devshell {

constexpr int TRAY_ATTEMPTS = 6;
constexpr platform::TickMs TRAY_RETRY_PAUSE_MS = 100;
constexpr std::size_t TRAY_TIP_UNITS = 127;
constexpr std::size_t TRAY_BALLOON_UNITS = 255;
constexpr int START_TRIES = 3;
constexpr int RESTART_LIMIT = 10;

struct MainDlgPorts {
    platform::MessageLoop& loop;
    platform::Clock& clock;
    TrayPort& tray;
    DevicePort& device;
    ProcessPort& processes;
    AutostartPort& autostart;
    DialogPort& dialogs;
};

// Cuts to at most `units` UTF-16 units, never inside a surrogate pair.
std::u16string cut_units(std::u16string_view text, std::size_t units);

// Whether `helpdoc` may be opened: a plain file name of a regular, non-executable file in the folder.
bool help_document_allowed(const std::filesystem::path& program_folder, const std::string& helpdoc);

class CMainDlg final : public platform::MessageHandler {
public:
    CMainDlg(std::filesystem::path program_folder, MainDlgPorts ports);

    void set_window(platform::WindowId window) { m_window = window; }
    platform::WindowId window() const { return m_window; }

    DeviceSettings& settings() { return m_settings; }
    LanguageTable& language_table() { return m_languages; }
    void set_language_file(const std::filesystem::path& file) { m_lang.set_file(file); }
    const LangLookup& lang() const { return m_lang; }
    const std::filesystem::path& program_folder() const { return m_folder; }
    std::filesystem::path resource(std::string_view name) const { return m_folder / "res" / name; }
    bool post_to(platform::WindowId window, std::uint32_t msg) {
        return m_ports.loop.post(window, msg, 0, 0);
    }

    // Set by the program: writes "ini.config" from the settings; ends the dialog's loop.
    std::function<void()> write_settings;
    std::function<void(int)> end_dialog;
    // The on-screen keyboard program and its arguments ("[Linux] OnScreenKeyboard"); empty = the first
    // of the usual ones found on PATH.
    std::string keyboard_command;

    void OnInitDialog();
    void on_message(const platform::Message& m) override;
    void DestroyWindow();

    [[nodiscard]] bool UpdateTrayIcon(const std::filesystem::path& icon, unsigned flags,
                                      const std::u16string* tip, const std::u16string& balloon = {},
                                      BalloonKind kind = BalloonKind::None);
    bool ShowReadyTip();
    bool ReportDeviceFailure();
    bool ShowInfoBalloon(int code);
    bool ShowWarningBalloon(int code);
    // An information balloon with the text of a String key, over the icon the tray shows now.
    bool ShowNoticeBalloon(std::string_view key);
    // As above, arming the retry timer (6 or 7) when the tray did not take the tip.
    void ShowReadyTipOrRetry();
    void ReportDeviceFailureOrRetry();

    void ShowTrayMenu();
    TrayMenu BuildTrayMenu() const;
    void OnCommand(int id);
    void OnScreenKeyboard();
    void OnToggleAssistant();
    void OnToggleAutostart();
    void OnHelp();
    void OnAbout();
    void OnExit();

    // Flags (the preparation steps read and set some of them).
    bool device_present = false;
    bool restart_requested = false;
    bool contact_shown = false;
    bool alignment_error_shown = false;
    bool waiting_for_device = false;
    bool window_open = false;
    bool light_found = false;
    int restart_counter = 0;
    bool tray_not_added = true;

private:
    void on_timer(std::uint32_t id);
    // Ends the program when its whiteboard has ended; stops watching one that never started.
    void watch_whiteboard();
    void start_device_runs();
    void set_timer(std::uint32_t id, platform::TickMs ms) { m_ports.loop.set_timer(m_window, id, ms); }
    void kill_timer(std::uint32_t id) { m_ports.loop.kill_timer(m_window, id); }
    std::u16string string_text(std::string_view key) const { return m_lang.text(key); }

    std::filesystem::path m_folder;
    MainDlgPorts m_ports;
    platform::WindowId m_window = platform::NO_WINDOW;
    DeviceSettings m_settings;
    LanguageTable m_languages;
    LangLookup m_lang;
    bool m_ended = false;
    std::filesystem::path m_tray_icon;  // the icon last shown; a notice keeps it
};

}  // namespace devshell
