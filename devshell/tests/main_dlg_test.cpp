#include "devshell/main_dlg.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>

#include "devshell/shell_messages.h"
#include "devshell/tests/fake_ports.h"
#include "devshell/xml_reader.h"
#include "platform/debug_log.h"

namespace devshell {
namespace {

const char* const LANG_FILE =
    "\xEF\xBB\xBF<Lang><String><IDS_TRAYENABLE>Ready</IDS_TRAYENABLE><IDS_TRAYDISABLE>Gone</IDS_TRAYDISABLE>"
    "<IDS_WARMNOWORK>Blocked</IDS_WARMNOWORK><IDS_ALIGNERROR>Align again</IDS_ALIGNERROR>"
    "<IDS_NOTOUCHDEVICE>Touch as mouse</IDS_NOTOUCHDEVICE>"
    "<IDS_LIGHTTOOMUCH>Too much light</IDS_LIGHTTOOMUCH><IDS_NOKEYBOARD>No keyboard</IDS_NOKEYBOARD>"
    "<IDS_NOHELP>No guide</IDS_NOHELP></String>"
    "<Menu><IDR_TRAYLBUTTON><ID_TRAY_ALIGNSCREEN>Align</ID_TRAY_ALIGNSCREEN>"
    "<ID_TRAY_SCREENKEYBOARD>Keys</ID_TRAY_SCREENKEYBOARD><ID_TRAY_ONPPT>Assist on</ID_TRAY_ONPPT>"
    "<ID_TRAY_OFFPPT>Assist off</ID_TRAY_OFFPPT><ID_TRAY_SYSTEMSTART>Autostart</ID_TRAY_SYSTEMSTART>"
    "<ID_TRAY_SYSTEMCLOSE>No autostart</ID_TRAY_SYSTEMCLOSE><ID_TRAY_HELP>Help &amp; docs</ID_TRAY_HELP>"
    "<ID_TRAY_ABOUT>About</ID_TRAY_ABOUT><ID_TRAY_EXIT>Exit</ID_TRAY_EXIT><ID_TRAY_WIDETH>abc</"
    "ID_TRAY_WIDETH>"
    "</IDR_TRAYLBUTTON></Menu>"
    "<Menu><IDR_TRAYLBUTTON><ID_TRAY_EXIT>Quit</ID_TRAY_EXIT></IDR_TRAYLBUTTON></Menu></Lang>";

std::string narrow(const std::u16string& s) {
    return utf16_to_utf8(s);
}

class MainDlgTest : public ::testing::Test {
protected:
    MainDlgTest() : loop(clock) {
        char pattern[] = "/tmp/maindlg-XXXXXX";
        folder = mkdtemp(pattern);
        std::filesystem::create_directories(folder / "Lang");
        std::ofstream(folder / "Lang" / "ENU.xml", std::ios::binary) << LANG_FILE;
        dlg = std::make_unique<CMainDlg>(
            folder, MainDlgPorts{loop, clock, tray, device, processes, autostart, dialogs});
        dlg->set_window(loop.add_window(*dlg));
        dlg->set_language_file(folder / "Lang" / "ENU.xml");
        dlg->write_settings = [this] { ++settings_written; };
        dlg->end_dialog = [this](int code) { ended_with = code; };
    }
    ~MainDlgTest() override { std::filesystem::remove_all(folder); }

    void post(std::uint32_t msg, std::uintptr_t w = 0, std::intptr_t l = 0) {
        ASSERT_TRUE(loop.post(dlg->window(), msg, w, l));
        loop.pump();
    }
    void tick(platform::TickMs ms) {
        clock.advance(ms);
        loop.pump();
    }
    bool timer(std::uint32_t id) const { return loop.timer_running(dlg->window(), id); }
    std::string last_tip() const { return tray.updates.empty() ? "" : narrow(tray.updates.back().tip); }
    std::string last_icon() const {
        return tray.updates.empty() ? "" : tray.updates.back().icon.filename().string();
    }

    std::filesystem::path folder;
    platform::ManualClock clock;
    platform::ManualMessageLoop loop;
    FakeTray tray;
    FakeDevice device;
    FakeProcesses processes;
    FakeAutostart autostart;
    FakeDialogs dialogs;
    std::unique_ptr<CMainDlg> dlg;
    int settings_written = 0;
    int ended_with = -1;
};

TEST_F(MainDlgTest, StartTimerRetriesThenWaitsOrFails) {
    struct Case {
        const char* why;
        std::deque<int> results;
        int calls;
        bool waiting;
        bool failed;
    };
    const Case cases[] = {
        {"three failures", {-1, -1, -1}, 3, false, true},
        {"port not ready", {-2}, 1, true, false},
        {"second run works", {-1, 1}, 2, false, false},
        {"stopped", {0}, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        device.results = c.results;
        device.calls.clear();
        tray.updates.clear();
        dlg->restart_requested = false;
        dlg->OnInitDialog();
        tick(100);
        EXPECT_EQ(static_cast<int>(device.calls.size()), c.calls);
        EXPECT_FALSE(timer(TIMER_START_DEVICE));
        EXPECT_EQ(dlg->waiting_for_device, c.waiting);
        EXPECT_EQ(timer(TIMER_WAIT_DEVICE), c.waiting);
        EXPECT_EQ(dlg->restart_requested, c.failed);
        if (c.failed) {
            EXPECT_EQ(last_icon(), "TrayDeviceDisable.ico");
            EXPECT_EQ(last_tip(), "Gone");
        }
    }
}

TEST_F(MainDlgTest, WaitTimerPollsTheOpenThenStartsAgain) {
    device.results = {-2};
    dlg->OnInitDialog();
    tick(100);
    ASSERT_TRUE(timer(TIMER_WAIT_DEVICE));
    device.calls.clear();
    tick(1000);
    EXPECT_EQ(device.calls, std::vector<std::string>{"open"});
    device.open_result = 1;
    tick(1000);
    EXPECT_EQ(device.calls, (std::vector<std::string>{"open", "open", "close"}));
    EXPECT_FALSE(timer(TIMER_WAIT_DEVICE));
    EXPECT_FALSE(dlg->waiting_for_device);
    EXPECT_TRUE(timer(TIMER_START_DEVICE));
}

TEST_F(MainDlgTest, RestartTimerBudgetAndOutcomes) {
    struct Case {
        const char* why;
        int counter_before;
        bool present;
        int restart;
        std::deque<int> prepare;
        int counter_after;
        std::vector<std::string> calls;
        std::uint32_t armed;  // timer started afterwards, 0 none
        bool failure_tip;
    };
    const Case cases[] = {
        {"ninth restart", 8, true, 1, {1}, 0, {"close", "restart", "prepare"}, 0, false},
        {"prepare stopped", 0, true, 1, {0}, 1, {"close", "restart", "prepare"}, TIMER_RESTART_DEVICE, false},
        {"port not ready", 0, true, 1, {-2}, 1, {"close", "restart", "prepare"}, TIMER_WAIT_DEVICE, false},
        {"worth retrying", 0, true, 1, {-1}, 1, {"close", "restart", "prepare"}, TIMER_START_DEVICE, false},
        {"restart fails", 0, true, 0, {}, 1, {"close", "restart"}, 0, true},
        {"tenth expiry", 9, true, 1, {}, 0, {"close"}, 0, true},
        {"device absent", 3, false, 1, {}, 0, {"close"}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        for (std::uint32_t t : {TIMER_RESTART_DEVICE, TIMER_WAIT_DEVICE, TIMER_START_DEVICE})
            loop.kill_timer(dlg->window(), t);
        device.calls.clear();
        tray.updates.clear();
        device.present = c.present;
        device.restart_result = c.restart;
        device.results = c.prepare;
        dlg->restart_counter = c.counter_before;
        post(WM_DEVICE_LOST);
        tick(1000);
        EXPECT_EQ(device.calls, c.calls);
        EXPECT_EQ(dlg->restart_counter, c.counter_after);
        for (std::uint32_t t : {TIMER_RESTART_DEVICE, TIMER_WAIT_DEVICE, TIMER_START_DEVICE})
            EXPECT_EQ(timer(t), t == c.armed) << t;
        EXPECT_EQ(!tray.updates.empty() && last_icon() == "TrayDeviceDisable.ico", c.failure_tip);
    }
}

TEST_F(MainDlgTest, RemovalStopsTheWaitBeforePreparing) {
    device.results = {-2};
    dlg->OnInitDialog();
    tick(100);
    ASSERT_TRUE(timer(TIMER_WAIT_DEVICE));
    bool wait_timer_at_prepare = true;
    device.on_prepare = [&] { wait_timer_at_prepare = timer(TIMER_WAIT_DEVICE); };
    device.results = {-1};
    post(WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE);
    EXPECT_FALSE(wait_timer_at_prepare);
    EXPECT_FALSE(dlg->waiting_for_device);
    EXPECT_TRUE(dlg->restart_requested);
    EXPECT_EQ(last_icon(), "TrayDeviceDisable.ico");
}

TEST_F(MainDlgTest, SystemEventsWaitThroughTheClock) {
    const platform::TickMs before = clock.now_ms();
    post(WM_DEVICECHANGE, DBT_DEVICEARRIVAL);
    EXPECT_EQ(clock.now_ms() - before, 500u);
    EXPECT_TRUE(timer(TIMER_START_DEVICE));
    post(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND);
    EXPECT_EQ(clock.now_ms() - before, 1500u);
    EXPECT_EQ(device.calls, std::vector<std::string>{"force"});
    device.threads = true;
    post(WM_POWERBROADCAST, PBT_APMSUSPEND);
    EXPECT_EQ(device.calls, (std::vector<std::string>{"force", "stop", "close"}));
    dlg->device_present = true;
    post(WM_DISPLAYCHANGE);
    EXPECT_EQ(device.calls.back(), "remap");
}

TEST_F(MainDlgTest, ContactsAndBalloons) {
    post(WM_CONTACT_DOWN);
    post(WM_CONTACT_DOWN);
    ASSERT_EQ(tray.updates.size(), 1u);
    EXPECT_EQ(last_icon(), "TrayData.ico");
    EXPECT_EQ(tray.updates[0].flags, TRAY_ICON);
    post(WM_CONTACT_UP);
    EXPECT_EQ(last_icon(), "TrayDeviceEnable.ico");
    EXPECT_EQ(last_tip(), "Ready");
    EXPECT_EQ(tray.updates.back().flags, TRAY_ICON | TRAY_TIP);
    post(WM_INPUT_BLOCKED);
    EXPECT_EQ(narrow(tray.updates.back().balloon), "Blocked");
    EXPECT_EQ(tray.updates.back().balloon_kind, BalloonKind::Information);
    EXPECT_EQ(tray.updates.back().flags, TRAY_ICON | TRAY_TIP | TRAY_BALLOON);
    EXPECT_TRUE(dlg->ShowWarningBalloon(-2));
    EXPECT_TRUE(dlg->alignment_error_shown);
    EXPECT_EQ(last_icon(), "TrayDeviceWarning.ico");
    EXPECT_EQ(narrow(tray.updates.back().balloon), "Align again");
    EXPECT_TRUE(dlg->ShowReadyTip());
    EXPECT_FALSE(dlg->alignment_error_shown);
    EXPECT_TRUE(dlg->ShowWarningBalloon(-9));
    EXPECT_EQ(tray.updates.back().balloon, u"");
    // The engine found no virtual touch device: one warning balloon.
    const std::size_t before = tray.updates.size();
    post(WM_TOUCH_OUTPUT_MISSING);
    ASSERT_EQ(tray.updates.size(), before + 1);
    EXPECT_EQ(narrow(tray.updates.back().balloon), "Touch as mouse");
    EXPECT_EQ(tray.updates.back().balloon_kind, BalloonKind::Warning);
    EXPECT_EQ(last_icon(), "TrayDeviceWarning.ico");
}

TEST_F(MainDlgTest, TrayRetriesThenLogsAndRetryTimers) {
    platform::ScopedCapture log;
    tray.fail_next = 6;
    const platform::TickMs before = clock.now_ms();
    EXPECT_FALSE(dlg->ShowReadyTip());
    EXPECT_EQ(clock.now_ms() - before, 600u);
    EXPECT_TRUE(log.contains("ShowTray Fail"));
    EXPECT_TRUE(dlg->tray_not_added);

    tray.fail_next = 6;
    dlg->ShowReadyTipOrRetry();
    EXPECT_TRUE(timer(TIMER_TIP_RETRY));
    tick(1000);
    EXPECT_FALSE(timer(TIMER_TIP_RETRY));
    EXPECT_FALSE(dlg->tray_not_added);
    EXPECT_EQ(last_tip(), "Ready");

    const std::u16string long_tip = std::u16string(126, u'a') + u"\U0001F600";
    EXPECT_TRUE(dlg->UpdateTrayIcon("x.ico", TRAY_ICON | TRAY_TIP, &long_tip));
    EXPECT_EQ(tray.updates.back().tip.size(), 126u);  // never half a pair
}

TEST_F(MainDlgTest, HotKeyOnlyWithCtrlADeviceAndNoAlignmentError) {
    struct Case {
        bool ctrl, present, error_shown, recalibrates;
    };
    const Case cases[] = {{true, true, false, true},
                          {false, true, false, false},
                          {true, false, false, false},
                          {true, true, true, false}};
    for (const Case& c : cases) {
        device.calls.clear();
        dlg->device_present = c.present;
        dlg->alignment_error_shown = c.error_shown;
        post(WM_HOTKEY, 0, c.ctrl ? 1 : 0);
        EXPECT_EQ(!device.calls.empty() && device.calls[0] == "recalibrate", c.recalibrates);
    }
}

TEST_F(MainDlgTest, OnlyALeftClickOpensTheMenu) {
    post(WM_TRAY_CALLBACK, 0, WM_RBUTTONDOWN);
    EXPECT_TRUE(tray.menus.empty());
    dlg->window_open = true;
    post(WM_TRAY_CALLBACK, 0, WM_LBUTTONDOWN);
    EXPECT_TRUE(tray.menus.empty());
    dlg->window_open = false;
    post(WM_TRAY_CALLBACK, 0, WM_LBUTTONDOWN);
    EXPECT_EQ(tray.menus.size(), 1u);  // once, though the file has two Menu sections
}

TEST_F(MainDlgTest, MenuItemsTextsAndIconsFollowTheFlags) {
    struct Case {
        int assistant, autostart;
        const char *assistant_text, *assistant_icon, *autostart_text, *autostart_icon;
    };
    const Case cases[] = {
        {0, 0, "Assist on", "ICO_PPT.ico", "Autostart", "ICO_START.ico"},
        {1, 0, "Assist off", "ICO_PPT_START_OK.ico", "Autostart", "ICO_START.ico"},
        {0, 1, "Assist on", "ICO_PPT.ico", "No autostart", "ICO_PPT_START_OK.ico"},
        {1, 1, "Assist off", "ICO_PPT_START_OK.ico", "No autostart", "ICO_PPT_START_OK.ico"},
    };
    for (const Case& c : cases) {
        dlg->settings().assistant_after_slideshow = c.assistant;
        dlg->settings().run_after_boot = c.autostart;
        const TrayMenu menu = dlg->BuildTrayMenu();
        ASSERT_EQ(menu.items.size(), 9u);
        const int ids[] = {ID_CMD_ALIGN,     ID_CMD_SEPARATOR1, ID_CMD_KEYBOARD,
                           ID_CMD_ASSISTANT, ID_CMD_AUTOSTART,  ID_CMD_SEPARATOR2,
                           ID_CMD_HELP,      ID_CMD_ABOUT,      ID_CMD_EXIT};
        for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(menu.items[i].id, ids[i]);
        EXPECT_TRUE(menu.items[1].separator && menu.items[5].separator);
        EXPECT_EQ(narrow(menu.items[0].text), "Align");
        EXPECT_EQ(narrow(menu.items[3].text), c.assistant_text);
        EXPECT_EQ(menu.items[3].icon.filename(), c.assistant_icon);
        EXPECT_EQ(narrow(menu.items[4].text), c.autostart_text);
        EXPECT_EQ(menu.items[4].icon.filename(), c.autostart_icon);
        EXPECT_EQ(narrow(menu.items[6].text), "Help & docs");
        EXPECT_EQ(narrow(menu.items[8].text), "Quit");  // the last section holding the key wins
        EXPECT_EQ(menu.width, 0);                       // "abc" is no width
        EXPECT_EQ(menu.strip.filename(), "Menu.bmp");
    }
}

TEST_F(MainDlgTest, CommandsRunWhatTheyName) {
    tray.choice = ID_CMD_AUTOSTART;
    post(WM_TRAY_CALLBACK, 0, WM_LBUTTONDOWN);
    EXPECT_EQ(autostart.calls, std::vector<std::string>{"add touchhost"});
    EXPECT_EQ(dlg->settings().run_after_boot, 1);
    EXPECT_EQ(settings_written, 1);
    autostart.ok = false;
    dlg->OnCommand(ID_CMD_AUTOSTART);
    EXPECT_EQ(dlg->settings().run_after_boot, 1);  // the removal failed: the entry is still there
    EXPECT_EQ(settings_written, 2);
    autostart.ok = true;
    dlg->OnCommand(ID_CMD_AUTOSTART);
    EXPECT_EQ(dlg->settings().run_after_boot, 0);

    dlg->OnCommand(ID_CMD_ASSISTANT);
    EXPECT_EQ(dlg->settings().assistant_after_slideshow, 1);
    EXPECT_EQ(settings_written, 4);

    processes.on_path = {"florence"};
    dlg->OnCommand(ID_CMD_KEYBOARD);
    dlg->keyboard_command = "  onboard --layout=Phone ";
    dlg->OnCommand(ID_CMD_KEYBOARD);
    EXPECT_EQ(processes.programs,
              (std::vector<std::vector<std::string>>{{"florence"}, {"onboard", "--layout=Phone"}}));

    std::ofstream(folder / "help.doc") << "help";
    dlg->OnCommand(ID_CMD_HELP);
    dlg->settings().helpdoc = "../help.doc";
    dlg->OnCommand(ID_CMD_HELP);
    EXPECT_EQ(processes.documents, std::vector<std::filesystem::path>{folder / "help.doc"});

    dlg->OnCommand(ID_CMD_ABOUT);
    EXPECT_EQ(dialogs.abouts, 1);
    EXPECT_FALSE(dlg->window_open);
    dlg->OnCommand(ID_CMD_ALIGN);
    EXPECT_EQ(device.calls.back(), "align");
    dlg->OnCommand(ID_CMD_EXIT_OLD);
    EXPECT_EQ(ended_with, 0);
}

TEST_F(MainDlgTest, AMissingKeyboardOrGuideIsToldInABalloonOverTheCurrentIcon) {
    ASSERT_TRUE(dlg->ReportDeviceFailure());
    const std::size_t before = tray.updates.size();
    processes.on_path = {};
    dlg->OnCommand(ID_CMD_KEYBOARD);
    ASSERT_EQ(tray.updates.size(), before + 1);
    EXPECT_EQ(narrow(tray.updates.back().balloon), "No keyboard");
    EXPECT_EQ(tray.updates.back().balloon_kind, BalloonKind::Information);
    EXPECT_EQ(last_icon(), "TrayDeviceDisable.ico");  // the state the tray shows stays
    EXPECT_EQ(last_tip(), "");                        // and so does its tip (not sent)
    EXPECT_EQ(tray.updates.back().flags & TRAY_TIP, 0u);

    // No guide in the folder, or a name that leads out of it.
    for (const char* name : {"help.doc", "../help.doc"}) {
        dlg->settings().helpdoc = name;
        dlg->OnCommand(ID_CMD_HELP);
        EXPECT_EQ(narrow(tray.updates.back().balloon), "No guide") << name;
    }
    EXPECT_TRUE(processes.documents.empty());

    // With both there, nothing is said.
    std::ofstream(folder / "help.doc") << "help";
    dlg->settings().helpdoc = "help.doc";
    processes.on_path = {"onboard"};
    const std::size_t quiet = tray.updates.size();
    dlg->OnCommand(ID_CMD_HELP);
    dlg->OnCommand(ID_CMD_KEYBOARD);
    EXPECT_EQ(tray.updates.size(), quiet);
}

TEST_F(MainDlgTest, TheProgramEndsWithItsWhiteboard) {
    dlg->OnInitDialog();
    tick(1000);
    EXPECT_EQ(ended_with, -1);
    processes.running = false;
    tick(1000);
    EXPECT_EQ(ended_with, 0);
    EXPECT_FALSE(processes.ended);  // it had ended by itself
}

// The end of the whiteboard's process is told at once; the program does not wait for the watch's turn.
TEST_F(MainDlgTest, TheProgramEndsAsSoonAsItIsToldItsWhiteboardEnded) {
    dlg->OnInitDialog();
    tick(400);
    post(WM_WHITEBOARD_ENDED);  // a late notice of a whiteboard still running changes nothing
    EXPECT_EQ(ended_with, -1);
    processes.running = false;
    post(WM_WHITEBOARD_ENDED);
    EXPECT_EQ(ended_with, 0);
    EXPECT_FALSE(processes.ended);
}

TEST_F(MainDlgTest, AWhiteboardThatNeverStartedStopsTheWatch) {
    processes.start_ok = false;
    dlg->OnInitDialog();
    tick(1000);
    EXPECT_FALSE(timer(TIMER_WATCH_WHITEBOARD));
    EXPECT_EQ(ended_with, -1);
}

TEST_F(MainDlgTest, ExitEndsTheWhiteboardAndShutdownCleansUp) {
    dlg->OnInitDialog();
    post(WM_QUIT_REQUEST);
    EXPECT_TRUE(processes.ended);
    EXPECT_EQ(ended_with, 0);
    device.calls.clear();
    device.threads = true;
    dlg->device_present = true;
    dlg->DestroyWindow();
    EXPECT_EQ(device.calls, (std::vector<std::string>{"stop", "reopen"}));
    EXPECT_EQ(tray.removed, 1);
    EXPECT_FALSE(timer(TIMER_START_DEVICE));
}

}  // namespace
}  // namespace devshell
