/*
 * Turns window messages, timer ticks and menu choices into calls on the device, tray, process,
 * autostart and dialog ports. Everything arrives through on_message, which hands ticks to on_timer
 * and menu ids to OnCommand. Device preparation is mostly deferred: handlers arm a start, wait or
 * restart timer, and the tick then opens the port and picks the next step from the result code.
 * What happened is shown through UpdateTrayIcon, and the public flags such as device_present and
 * alignment_error_shown decide which later messages are acted on. The window id must be set before
 * OnInitDialog, because the timers are armed on it.
 */
#include "devshell/main_dlg.h"

#include <sstream>
#include <system_error>

#include "devshell/shell_messages.h"
#include "devshell/xml_reader.h"
#include "platform/debug_log.h"

namespace devshell {
namespace {

// Short because the start timer works as a one-shot: its tick disarms it before any device work
// begins.
constexpr platform::TickMs START_PERIOD_MS = 100;
constexpr platform::TickMs WATCH_PERIOD_MS = 1000;
constexpr platform::TickMs RETRY_PERIOD_MS = 1000;
constexpr platform::TickMs RESUME_WAIT_MS = 1000;
constexpr platform::TickMs ARRIVAL_WAIT_MS = 500;

// The order is the preference: OnScreenKeyboard takes the first name that find_program can locate.
const char* const USUAL_KEYBOARDS[] = {"onboard", "florence", "matchbox-keyboard", "xvkbd"};

// Splits at white space only. Quotes have no meaning here, so a path with a space in it becomes
// two words. An empty or blank command gives an empty list, which OnScreenKeyboard takes as "none
// configured".
std::vector<std::string> split_words(const std::string& command) {
    std::vector<std::string> words;
    std::istringstream in(command);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

}  // namespace

// With units 127 and a high surrogate at index 126, the cut moves back to 126 units, since the low
// half would be lost. A limit of 0 gives an empty string, and the n > 0 test keeps text[n - 1]
// from reading before the start.
std::u16string cut_units(std::u16string_view text, std::size_t units) {
    if (text.size() <= units) return std::u16string(text);
    std::size_t n = units;
    if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;  // keep the pair whole
    return std::u16string(text.substr(0, n));
}

bool help_document_allowed(const std::filesystem::path& program_folder, const std::string& helpdoc) {
    // "." and ".." contain no separator, so they need their own test. An embedded NUL is refused
    // because system calls end a path there, and the file opened would not be the one named.
    if (helpdoc.empty() || helpdoc == "." || helpdoc == ".." || helpdoc.find('/') != std::string::npos ||
        helpdoc.find('\\') != std::string::npos || helpdoc.find('\0') != std::string::npos)
        return false;
    // The error_code overload reports a missing or unreadable file as a refusal instead of
    // throwing.
    std::error_code ec;
    const auto status = std::filesystem::status(program_folder / helpdoc, ec);
    if (ec || !std::filesystem::is_regular_file(status)) return false;
    using std::filesystem::perms;
    // One execute bit for owner, group or others is enough to refuse: mode 0644 passes, 0744 does
    // not.
    return (status.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) ==
           perms::none;
}

// The language path is built from m_folder, not from the parameter, which has already been moved
// from. This relies on m_folder being declared before m_lang in the class.
CMainDlg::CMainDlg(std::filesystem::path program_folder, MainDlgPorts ports)
    : m_folder(std::move(program_folder)), m_ports(ports), m_lang(m_folder / "Lang" / "ENU.xml") {}

void CMainDlg::OnInitDialog() {
    // The hot key, device notifications, icons and the hidden window belong to the platform adapters the
    // program wires up; here remain the timers and the whiteboard.
    set_timer(TIMER_START_DEVICE, START_PERIOD_MS);
    // Armed whether or not the start below succeeds; watch_whiteboard disarms it on a tick that
    // finds no whiteboard was started.
    set_timer(TIMER_WATCH_WHITEBOARD, WATCH_PERIOD_MS);
    if (!m_ports.processes.start_whiteboard(m_folder / "Inkmere" / "Inkmere"))
        platform::debug_output("touchhost: the whiteboard program did not start");
}

void CMainDlg::on_message(const platform::Message& m) {
    switch (m.msg) {
        case platform::WM_TIMER:
            on_timer(static_cast<std::uint32_t>(m.wparam));
            break;
        case WM_QUIT_REQUEST:
            OnExit();
            break;
        case WM_WHITEBOARD_ENDED:
            watch_whiteboard();
            break;
        case WM_DISPLAYCHANGE:
            // The mapping is redone only for a prepared device, while an open alignment window is
            // closed in either case.
            if (device_present) m_ports.device.RemapUserArea();
            if (m_ports.device.AlignmentWindowOpen()) m_ports.device.CloseAlignmentWindow();
            break;
        case WM_POWERBROADCAST:
            if (m.wparam == PBT_APMRESUMESUSPEND) {
                // The pause comes before the forced open, and preparation itself is left to the
                // start timer, so a resume takes the same path as a program start.
                m_ports.clock.sleep_ms(RESUME_WAIT_MS);
                m_ports.device.SetForceOpen();
                set_timer(TIMER_START_DEVICE, START_PERIOD_MS);
            } else if (m.wparam == PBT_APMSUSPEND) {
                if (m_ports.device.ThreadsRunning()) m_ports.device.StopThreads();
                m_ports.device.ClosePort();
            }
            break;
        case WM_DEVICECHANGE:
            if (m.wparam == DBT_DEVICEARRIVAL) {
                // With the 500 ms pause and the 100 ms timer, preparation begins about 600 ms
                // after the arrival message.
                m_ports.clock.sleep_ms(ARRIVAL_WAIT_MS);
                set_timer(TIMER_START_DEVICE, START_PERIOD_MS);
            } else if (m.wparam == DBT_DEVICEREMOVECOMPLETE) {
                // Polling for the device is stopped first, so the wait timer does not go on
                // probing the port after this handler has tried it.
                if (waiting_for_device) {
                    kill_timer(TIMER_WAIT_DEVICE);
                    waiting_for_device = false;
                }
                if (m_ports.device.OpenAndPrepare() == -1) {
                    restart_requested = true;
                    ReportDeviceFailureOrRetry();
                }
            }
            break;
        case WM_HOTKEY:
            // After an alignment error the hot key stays dead until ShowReadyTip or
            // ReportDeviceFailure clears the flag.
            if (m.lparam != 0 && device_present && !alignment_error_shown) m_ports.device.Recalibrate();
            break;
        case WM_TRAY_CALLBACK:
            if (m.lparam == WM_LBUTTONDOWN && !window_open) ShowTrayMenu();
            break;
        case WM_DEVICE_RECALIBRATE:
            m_ports.device.Recalibrate();
            break;
        case WM_DEVICE_FAILED:
            if (m_ports.device.ThreadsRunning()) m_ports.device.StopThreads();
            ReportDeviceFailureOrRetry();
            break;
        case WM_CONTACT_DOWN:
            // The flag lets a series of contact messages change the icon once; the next change
            // needs a contact-up in between.
            if (!contact_shown) {
                contact_shown = true;
                (void)UpdateTrayIcon(resource("TrayData.ico"), TRAY_ICON, nullptr);
            }
            break;
        case WM_CONTACT_UP: {
            // The ready icon is put back directly and not through ShowReadyTip, so
            // alignment_error_shown keeps its value. A refusal by the tray is ignored here and
            // arms no retry timer.
            contact_shown = false;
            const std::u16string tip = string_text("IDS_TRAYENABLE");
            (void)UpdateTrayIcon(resource("TrayDeviceEnable.ico"), TRAY_ICON | TRAY_TIP, &tip);
            break;
        }
        case WM_INPUT_BLOCKED:
            ShowInfoBalloon(-5);
            break;
        case WM_TOUCH_OUTPUT_MISSING:
            (void)ShowWarningBalloon(-6);
            break;
        case WM_DEVICE_LOST:
            m_ports.device.ClosePort();
            set_timer(TIMER_RESTART_DEVICE, RETRY_PERIOD_MS);
            break;
        case WM_COMMAND:
            OnCommand(static_cast<int>(m.wparam));
            break;
        default:
            break;
    }
}

// Result -1 is tried again at once, up to START_TRIES runs; -2 hands over to the wait timer; other
// results end the loop. So -1, -1, 1 returns quietly on the third run, while three times -1
// reports a failure.
void CMainDlg::start_device_runs() {
    for (int run = 0; run < START_TRIES; ++run) {
        const int result = m_ports.device.OpenAndPrepare();
        if (result == -1) continue;
        if (result == -2) {
            set_timer(TIMER_WAIT_DEVICE, RETRY_PERIOD_MS);
            waiting_for_device = true;
        }
        return;
    }
    restart_requested = true;
    ReportDeviceFailureOrRetry();
}

void CMainDlg::on_timer(std::uint32_t id) {
    switch (id) {
        case TIMER_START_DEVICE:
            kill_timer(TIMER_START_DEVICE);
            // The wait timer must be stopped before the runs, not after them: a run that ends in
            // -2 arms it again, and a later kill would undo that.
            kill_timer(TIMER_WAIT_DEVICE);
            waiting_for_device = false;
            start_device_runs();
            break;
        case TIMER_WATCH_WHITEBOARD:
            watch_whiteboard();
            break;
        case TIMER_WAIT_DEVICE:
            // This is only a probe. The port is closed again because the start timer leads to
            // OpenAndPrepare, which does the opening itself.
            if (m_ports.device.Open() == 1) {
                m_ports.device.ClosePort();
                kill_timer(TIMER_WAIT_DEVICE);
                waiting_for_device = false;
                set_timer(TIMER_START_DEVICE, START_PERIOD_MS);
            }
            break;
        case TIMER_RESTART_DEVICE: {
            kill_timer(TIMER_RESTART_DEVICE);
            if (m_ports.device.AlignmentWindowOpen()) m_ports.device.CloseAlignmentWindow();
            // Counted before the test, so from 0 the values 1 to 9 each allow a restart and the
            // tenth tick reports a failure and resets the count. A missing device takes that same
            // branch at once.
            ++restart_counter;
            if (m_ports.device.IsDevicePresent() && restart_counter < RESTART_LIMIT) {
                if (m_ports.device.RestartDevice() != 1) {
                    ReportDeviceFailureOrRetry();
                    break;
                }
                restart_requested = true;
                const int result = m_ports.device.OpenAndPrepare();
                // Every outcome leads somewhere: a success starts the budget afresh, and a port that needs
                // longer or a run worth retrying is polled as at start.
                if (result == 0) {
                    // The counter is kept, so repeated 0 results use up the limit and do not poll
                    // forever.
                    set_timer(TIMER_RESTART_DEVICE, RETRY_PERIOD_MS);
                } else if (result == 1) {
                    restart_counter = 0;
                } else if (result == -2) {
                    set_timer(TIMER_WAIT_DEVICE, RETRY_PERIOD_MS);
                    waiting_for_device = true;
                } else if (result == -1) {
                    set_timer(TIMER_START_DEVICE, START_PERIOD_MS);
                }
            } else {
                ReportDeviceFailureOrRetry();
                restart_counter = 0;
            }
            break;
        }
        case TIMER_TIP_RETRY:
            // The timer goes on ticking each second until the tray accepts the tip; the failure
            // timer below works the same way.
            if (ShowReadyTip()) kill_timer(TIMER_TIP_RETRY);
            break;
        case TIMER_FAIL_RETRY:
            if (ReportDeviceFailure()) kill_timer(TIMER_FAIL_RETRY);
            break;
        default:
            break;
    }
}

// Sends one icon update to the tray, adding the icon the first time and modifying it afterwards. A
// null tip leaves the tip text empty in the update, and the balloon text is used only when flags
// has TRAY_BALLOON.
bool CMainDlg::UpdateTrayIcon(const std::filesystem::path& icon, unsigned flags, const std::u16string* tip,
                              const std::u16string& balloon, BalloonKind kind) {
    TrayUpdate update;
    update.icon = icon;
    update.flags = flags;
    m_tray_icon = icon;
    if (tip) update.tip = cut_units(*tip, TRAY_TIP_UNITS);
    if (flags & TRAY_BALLOON) {
        update.balloon = cut_units(balloon, TRAY_BALLOON_UNITS);
        update.balloon_kind = kind;
    }
    // Each refusal is followed by a 100 ms pause, the last one included, so a tray that refuses
    // all six attempts holds the caller, and with it the message handling, for about 600 ms.
    for (int attempt = 0; attempt < TRAY_ATTEMPTS; ++attempt) {
        // The flag is cleared only by a successful add, so a failed add is tried as an add again,
        // on the next attempt or in a later call.
        if (tray_not_added) {
            if (m_ports.tray.add(update)) {
                tray_not_added = false;
                return true;
            }
        } else if (m_ports.tray.modify(update)) {
            return true;
        }
        m_ports.clock.sleep_ms(TRAY_RETRY_PAUSE_MS);
    }
    platform::debug_output("ShowTray Fail");
    return false;
}

bool CMainDlg::ShowReadyTip() {
    alignment_error_shown = false;
    const std::u16string tip = string_text("IDS_TRAYENABLE");
    return UpdateTrayIcon(resource("TrayDeviceEnable.ico"), TRAY_ICON | TRAY_TIP, &tip);
}

bool CMainDlg::ReportDeviceFailure() {
    // The flags change before the tray is asked, so the hot key and remapping stop even if the
    // icon cannot be updated. A retry repeats this without harm.
    device_present = false;
    alignment_error_shown = false;
    const std::u16string tip = string_text("IDS_TRAYDISABLE");
    return UpdateTrayIcon(resource("TrayDeviceDisable.ico"), TRAY_ICON | TRAY_TIP, &tip);
}

void CMainDlg::ShowReadyTipOrRetry() {
    if (!ShowReadyTip()) set_timer(TIMER_TIP_RETRY, RETRY_PERIOD_MS);
}

void CMainDlg::ReportDeviceFailureOrRetry() {
    if (!ReportDeviceFailure()) set_timer(TIMER_FAIL_RETRY, RETRY_PERIOD_MS);
}

bool CMainDlg::ShowInfoBalloon(int code) {
    std::u16string text;
    if (code == -5)
        text = string_text("IDS_WARMNOWORK");
    else if (code == -4)
        text = string_text(light_found ? "IDS_LIGHTPROCESSED" : "IDS_ENVIROMENTNORMAL");
    // The same text serves as tip and balloon, cut separately: a text of 200 units is shortened to
    // 127 for the tip and stays whole in the balloon.
    return UpdateTrayIcon(resource("TrayDeviceEnable.ico"), TRAY_ICON | TRAY_TIP | TRAY_BALLOON, &text, text,
                          BalloonKind::Information);
}

bool CMainDlg::ShowWarningBalloon(int code) {
    std::u16string text;
    if (code == -3) {
        text = string_text("IDS_LIGHTTOOMUCH");
    } else if (code == -2) {
        text = string_text("IDS_ALIGNERROR");
        // Blocks recalibration by hot key until the next ready tip or failure report.
        alignment_error_shown = true;
    } else if (code == -6) {
        text = string_text("IDS_NOTOUCHDEVICE");
    }
    return UpdateTrayIcon(resource("TrayDeviceWarning.ico"), TRAY_ICON | TRAY_BALLOON, nullptr, text,
                          BalloonKind::Warning);
}

bool CMainDlg::ShowNoticeBalloon(std::string_view key) {
    // Before the first tray update there is no remembered icon, so the disabled one stands in.
    const std::filesystem::path icon = m_tray_icon.empty() ? resource("TrayDeviceDisable.ico") : m_tray_icon;
    return UpdateTrayIcon(icon, TRAY_ICON | TRAY_BALLOON, nullptr, string_text(key),
                          BalloonKind::Information);
}

TrayMenu CMainDlg::BuildTrayMenu() const {
    const bool assistant = m_settings.assistant_after_slideshow != 0;
    const bool autostart = m_settings.run_after_boot != 0;
    // Gathered over every Menu section (the last one holding a key wins), then shown once.
    const std::vector<std::u16string> t = m_lang.menu(
        {"ID_TRAY_ALIGNSCREEN", "ID_TRAY_SCREENKEYBOARD", assistant ? "ID_TRAY_OFFPPT" : "ID_TRAY_ONPPT",
         autostart ? "ID_TRAY_SYSTEMCLOSE" : "ID_TRAY_SYSTEMSTART", "ID_TRAY_HELP", "ID_TRAY_ABOUT",
         "ID_TRAY_EXIT", "ID_TRAY_WIDETH"});
    TrayMenu menu;
    menu.strip = resource("Menu.bmp");
    const int width = text_to_int(utf16_to_utf8(t[7]));
    // A width that is zero or negative is passed on as 0.
    menu.width = width > 0 ? width : 0;
    const auto item = [&](int id, const std::u16string& text, const char* icon) {
        menu.items.push_back(TrayMenuItem{id, text, resource(icon), false});
    };
    const auto separator = [&](int id) { menu.items.push_back(TrayMenuItem{id, {}, {}, true}); };
    item(ID_CMD_ALIGN, t[0], "ICO_ANCHOR.ico");
    separator(ID_CMD_SEPARATOR1);
    item(ID_CMD_KEYBOARD, t[1], "ICO_KEYBOARD.ico");
    item(ID_CMD_ASSISTANT, t[2], assistant ? "ICO_PPT_START_OK.ico" : "ICO_PPT.ico");
    item(ID_CMD_AUTOSTART, t[3], autostart ? "ICO_PPT_START_OK.ico" : "ICO_START.ico");
    separator(ID_CMD_SEPARATOR2);
    item(ID_CMD_HELP, t[4], "ICO_HELP.ico");
    item(ID_CMD_ABOUT, t[5], "ICO_ABOUT.ico");
    item(ID_CMD_EXIT, t[6], "ICO_QUIT.ico");
    return menu;
}

void CMainDlg::ShowTrayMenu() {
    const int chosen = m_ports.tray.show_menu(BuildTrayMenu());
    // Zero means that nothing was chosen; other ids go the same way as a WM_COMMAND message.
    if (chosen != 0) OnCommand(chosen);
}

void CMainDlg::OnCommand(int id) {
    switch (id) {
        case ID_CMD_ALIGN:
            m_ports.device.RunAlignment();
            break;
        case ID_CMD_KEYBOARD:
            OnScreenKeyboard();
            break;
        case ID_CMD_ASSISTANT:
            OnToggleAssistant();
            break;
        case ID_CMD_AUTOSTART:
            OnToggleAutostart();
            break;
        case ID_CMD_HELP:
            OnHelp();
            break;
        case ID_CMD_ABOUT:
            OnAbout();
            break;
        case ID_CMD_EXIT:
        case ID_CMD_EXIT_OLD:
            OnExit();
            break;
        default:
            break;
    }
}

void CMainDlg::OnScreenKeyboard() {
    // A configured command wins and is not looked up first; the usual names are searched only when
    // it is blank. For example, "onboard -x 10" starts onboard with the arguments "-x" and "10".
    std::vector<std::string> words = split_words(keyboard_command);
    if (words.empty()) {
        for (const char* name : USUAL_KEYBOARDS) {
            if (!m_ports.processes.find_program(name).empty()) {
                words = {name};
                break;
            }
        }
    }
    if (words.empty()) {
        platform::debug_output("touchhost: no on-screen keyboard program found");
        (void)ShowNoticeBalloon("IDS_NOKEYBOARD");
        return;
    }
    // Copied before the erase, which shifts the remaining words down and leaves just the
    // arguments.
    const std::string program = words.front();
    words.erase(words.begin());
    if (!m_ports.processes.start_program(program, words)) {
        platform::debug_output("touchhost: the on-screen keyboard did not start: " + program);
        (void)ShowNoticeBalloon("IDS_NOKEYBOARD");
    }
}

void CMainDlg::OnToggleAssistant() {
    m_settings.assistant_after_slideshow = m_settings.assistant_after_slideshow ? 0 : 1;
    // Tested first because calling an empty std::function throws.
    if (write_settings) write_settings();
}

void CMainDlg::OnToggleAutostart() {
    // The flag follows what really happened, so the tick never claims an entry that is not there.
    if (m_settings.run_after_boot) {
        if (m_ports.autostart.remove())
            m_settings.run_after_boot = 0;
        else
            platform::debug_output("touchhost: the autostart entry could not be removed");
    } else {
        if (m_ports.autostart.add(m_folder / "touchhost"))
            m_settings.run_after_boot = 1;
        else
            platform::debug_output("touchhost: the autostart entry could not be written");
    }
    if (write_settings) write_settings();
}

void CMainDlg::OnHelp() {
    // The name comes from the settings file: only a plain document in the program folder is opened.
    if (!help_document_allowed(m_folder, m_settings.helpdoc)) {
        platform::debug_output("touchhost: help document refused: " + m_settings.helpdoc);
        (void)ShowNoticeBalloon("IDS_NOHELP");
        return;
    }
    if (!m_ports.processes.open_document(m_folder / m_settings.helpdoc))
        platform::debug_output("touchhost: the help document did not open");
}

void CMainDlg::OnAbout() {
    // The box holds the window-open flag itself, and ends at once while another window holds it.
    m_ports.dialogs.about();
}

void CMainDlg::watch_whiteboard() {
    // This test has to come first: a whiteboard that never started is not running either, and the
    // second test alone would end the program.
    if (!m_ports.processes.whiteboard_started())
        kill_timer(TIMER_WATCH_WHITEBOARD);
    else if (!m_ports.processes.whiteboard_running())
        OnExit();
}

void CMainDlg::OnExit() {
    // The watch timer runs on until DestroyWindow and may call this again, as may a message about
    // the whiteboard's end. The guard makes sure the dialog is ended once.
    if (m_ended) return;
    m_ended = true;
    if (m_ports.processes.whiteboard_running()) m_ports.processes.end_whiteboard();
    if (end_dialog) end_dialog(0);
}

void CMainDlg::DestroyWindow() {
    // Covers each timer id this class arms; a new timer needs its own line here. They go first, so
    // no further tick is due while the device and tray are being shut down.
    kill_timer(TIMER_START_DEVICE);
    kill_timer(TIMER_WATCH_WHITEBOARD);
    kill_timer(TIMER_WAIT_DEVICE);
    kill_timer(TIMER_RESTART_DEVICE);
    kill_timer(TIMER_TIP_RETRY);
    kill_timer(TIMER_FAIL_RETRY);
    if (m_ports.device.ThreadsRunning()) m_ports.device.StopThreads();
    if (device_present) m_ports.device.Reopen();
    m_ports.tray.remove();
}

}  // namespace devshell
