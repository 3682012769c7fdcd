#include "devshell/assistant/ppt_tool_dlg.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "devshell/shell_messages.h"

namespace devshell {
namespace {

struct FakeWindow {
    std::string window_class;
    DesktopWindow owner = 0;
    DesktopWindow parent = 0;  // for children such as the slide pane
    bool minimised = false;
    bool fullscreen = true;
    std::string instance = {};  // WM_CLASS has both names; either may match
};

struct FakeDesktop final : DesktopWindows {
    std::map<DesktopWindow, FakeWindow> windows;
    DesktopWindow front = 0;
    std::vector<DesktopWindow> activated;
    int desktops_shown = 0;

    DesktopWindow find(std::string_view cls) override {
        const std::vector<DesktopWindow> all = find_all(cls);
        return all.empty() ? 0 : all.front();
    }
    std::vector<DesktopWindow> find_all(std::string_view cls) override {
        std::vector<DesktopWindow> out;
        for (const auto& [id, w] : windows)
            if (!w.parent && (w.window_class == cls || (!w.instance.empty() && w.instance == cls)))
                out.push_back(id);
        return out;
    }
    DesktopWindow find_child(DesktopWindow parent, std::string_view cls) override {
        for (const auto& [id, w] : windows)
            if (w.parent == parent && w.window_class == cls) return id;
        return 0;
    }
    DesktopWindow foreground() override { return front; }
    DesktopWindow owner(DesktopWindow w) override {
        const auto it = windows.find(w);
        return it == windows.end() ? 0 : it->second.owner;
    }
    bool minimised(DesktopWindow w) override { return windows.count(w) && windows[w].minimised; }
    bool fullscreen(DesktopWindow w) override { return windows.count(w) && windows[w].fullscreen; }
    void activate(DesktopWindow w) override { activated.push_back(w); }
    void show_desktop() override { ++desktops_shown; }
};

// Records what reaches the slide show as one readable line per event.
struct FakeInput final : platform::PointerOutput {
    std::vector<std::string> events;
    bool send(const platform::PointerEvent& e) override {
        std::string what = e.flags & platform::MOUSE_RIGHT_DOWN ? "right down"
                           : e.flags & platform::MOUSE_RIGHT_UP ? "right up"
                                                                : "move";
        if (!(e.flags & platform::MOUSE_MOVE)) what += " (no move)";
        events.push_back(what + " " + std::to_string(e.x) + "," + std::to_string(e.y));
        return true;
    }
    bool send_key(std::uint32_t keysym, bool down) override {
        events.push_back(name(keysym) + (down ? " down" : " up"));
        return true;
    }
    static std::string name(std::uint32_t k) {
        switch (k) {
            case keysym::UP:
                return "Up";
            case keysym::DOWN:
                return "Down";
            case keysym::CONTROL_L:
                return "Ctrl";
            case keysym::ALT_L:
                return "Alt";
            case keysym::LOWER_A:
                return "a";
            case keysym::LOWER_E:
                return "e";
            case keysym::LOWER_P:
                return "p";
            default:
                return std::to_string(k);
        }
    }
};

struct FakeTools final : ToolRunner {
    std::vector<std::filesystem::path> started;
    std::function<void()> ended;
    bool refuse = false;
    bool run(const std::filesystem::path& program, std::function<void()> on_end) override {
        if (refuse) return false;
        started.push_back(program);
        ended = std::move(on_end);
        return true;
    }
};

struct FakeView final : LayeredView {
    int x = 0, y = 0, w = 0, h = 0;
    bool visible = false;
    int places = 0;
    std::string picture;
    void place(int nx, int ny, int nw, int nh) override {
        x = nx, y = ny, w = nw, h = nh;
        ++places;
    }
    void show() override { visible = true; }
    void hide() override { visible = false; }
    bool paint(const std::filesystem::path& p) override {
        picture = p.filename().string();
        return true;
    }
};

constexpr DesktopWindow SHOW = 10;
constexpr DesktopWindow PANE = 11;
constexpr DesktopWindow OTHER = 20;

class AssistantTest : public ::testing::Test {
protected:
    AssistantTest()
        : loop(clock),
          dlg("/opt/th",
              AssistantPorts{loop, clock, desktop, input, tools, bar, edge, [this] { return screen; }}) {
        dlg.set_window(loop.add_window(dlg));
        dlg.assistant_flag = [this] { return flag; };
        dlg.OnInitDialog();
    }
    void tick(platform::TickMs ms) {
        clock.advance(ms);
        loop.pump();
    }
    bool timer(std::uint32_t id) const { return loop.timer_running(dlg.window(), id); }
    void open_show() {
        desktop.windows[SHOW] = {"screenClass"};
        desktop.windows[PANE] = {"paneClassDC", 0, SHOW};
        desktop.front = SHOW;
    }
    // Flag on, show open: found by timer 1, then watched by timer 4.
    void start_watching() {
        flag = true;
        open_show();
        tick(FIND_FIRST_MS);
        ASSERT_TRUE(timer(TIMER_WATCH_SHOW));
        tick(WATCH_MS);
        input.events.clear();
    }

    platform::ManualClock clock;
    platform::ManualMessageLoop loop;
    FakeDesktop desktop;
    FakeInput input;
    FakeTools tools;
    FakeView bar;
    FakeView edge;
    ScreenSize screen{1920, 1080};
    bool flag = false;
    CPPTToolDlg dlg;
};

TEST_F(AssistantTest, StartsHiddenAtTheRightEdgeWithThePenPicture) {
    EXPECT_TRUE(dlg.hidden());
    EXPECT_FALSE(bar.visible);
    EXPECT_EQ(bar.x, 1920 - 66);
    EXPECT_EQ(bar.w, 66);
    EXPECT_EQ(bar.h, 522);
    EXPECT_EQ(bar.picture, "ppt_tool-pen.png");
    EXPECT_TRUE(timer(TIMER_FIND_SHOW));
    EXPECT_EQ(edge.x, 0);
    EXPECT_EQ(edge.y, (1080 - 62) / 2);
    EXPECT_EQ(edge.w, 62);
    EXPECT_EQ(edge.picture, "ppt_leftdirection_l.png");
    EXPECT_EQ(dlg.edge_button().side(), 0);
    EXPECT_TRUE(dlg.edge_button().hidden());
}

TEST_F(AssistantTest, FlagOffShowsNothing) {
    open_show();
    for (int k = 0; k < 10; ++k) tick(FIND_FIRST_MS);
    EXPECT_FALSE(bar.visible);
    EXPECT_TRUE(input.events.empty());
    EXPECT_TRUE(timer(TIMER_FIND_SHOW));
}

TEST_F(AssistantTest, FoundShowGetsTheBarThenPenModeAfterHalfASecond) {
    flag = true;
    open_show();
    const platform::TickMs before = clock.now_ms();
    tick(FIND_FIRST_MS);
    EXPECT_TRUE(bar.visible);
    EXPECT_TRUE(edge.visible);
    EXPECT_FALSE(dlg.edge_button().hidden());
    EXPECT_EQ(bar.x, 1920 - 66);
    EXPECT_EQ(bar.y, (1080 - 522) / 2);
    EXPECT_EQ(clock.now_ms() - before, FIND_FIRST_MS + SHOW_SETTLE_MS);
    EXPECT_EQ(input.events, (std::vector<std::string>{"Ctrl down", "p down", "p up", "Ctrl up"}));
    EXPECT_EQ(bar.picture, "ppt_tool-pen.png");
    EXPECT_FALSE(timer(TIMER_FIND_SHOW));
    EXPECT_TRUE(timer(TIMER_WATCH_SHOW));
    EXPECT_EQ(dlg.slide_show(), SHOW);
}

TEST_F(AssistantTest, TurningTheFlagOffKeepsABarAlreadyShown) {
    start_watching();
    flag = false;
    tick(WATCH_MS);
    EXPECT_TRUE(bar.visible);
}

TEST_F(AssistantTest, BandsOfTheBar) {
    const int bounds[] = {65, 130, 195, 261, 326, 391, 456, 522};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(bar_band(bounds[k] - 1, 522), k);
        if (k < 7) {
            EXPECT_EQ(bar_band(bounds[k], 522), k + 1);
        }
    }
    EXPECT_EQ(bar_band(522, 522), -1);
    EXPECT_EQ(bar_band(-1, 522), -1);

    start_watching();
    struct Case {
        int y;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {0, {"Up down", "Up up"}},       {64, {"Up down", "Up up"}},      {264, {"e down", "e up"}},
        {521, {"Down down", "Down up"}}, {456, {"Down down", "Down up"}},
    };
    for (const Case& c : cases) {
        input.events.clear();
        desktop.activated.clear();
        dlg.OnLButtonUp(10, c.y);
        EXPECT_EQ(input.events, c.events) << "y " << c.y;
        EXPECT_EQ(desktop.activated, std::vector<DesktopWindow>{SHOW});
    }
}

TEST_F(AssistantTest, ContextMenuClickBesideTheBar) {
    start_watching();
    // Bar at the right edge: beside it, further left when the older frame is there.
    const int click_y = dlg.bar_y() + 100;
    dlg.OnLButtonUp(10, 100);
    EXPECT_EQ(input.events, (std::vector<std::string>{"right down 1849," + std::to_string(click_y),
                                                      "right up 1849," + std::to_string(click_y)}));
    input.events.clear();
    desktop.windows[30] = {"PP11FrameClass"};
    const platform::TickMs before = clock.now_ms();
    dlg.OnLButtonUp(10, 100);
    EXPECT_EQ(input.events.front(), "right down 1704," + std::to_string(click_y));
    EXPECT_EQ(clock.now_ms() - before, RIGHT_CLICK_HOLD_MS);

    // Bar at the left edge (the button moved right): just right of the bar.
    dlg.edge_button().OnLButtonUp(5, 5);
    tick(WATCH_MS);
    ASSERT_EQ(bar.x, 0);
    input.events.clear();
    dlg.OnLButtonUp(10, 100);
    EXPECT_EQ(input.events.front(), "right down 71," + std::to_string(click_y));
}

TEST_F(AssistantTest, PointsOutsideOnlyActivateTheShow) {
    start_watching();
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{-1, 10}, {66, 10}, {10, 522}, {10, -3}}) {
        desktop.activated.clear();
        dlg.OnLButtonUp(x, y);
        EXPECT_EQ(desktop.activated, std::vector<DesktopWindow>{SHOW});
    }
    EXPECT_TRUE(input.events.empty());
    EXPECT_TRUE(bar.visible);
}

TEST_F(AssistantTest, ToggleModeTwice) {
    start_watching();
    const int band6 = 400;
    dlg.OnLButtonUp(10, band6);
    EXPECT_EQ(input.events, (std::vector<std::string>{"Ctrl down", "a down", "a up", "Ctrl up"}));
    EXPECT_EQ(bar.picture, "ppt_tool-mouse.png");
    EXPECT_TRUE(dlg.arrow_mode());
    input.events.clear();
    dlg.OnLButtonUp(10, band6);
    EXPECT_EQ(input.events, (std::vector<std::string>{"Ctrl down", "p down", "p up", "Ctrl up"}));
    EXPECT_EQ(bar.picture, "ppt_tool-pen.png");
    EXPECT_FALSE(dlg.arrow_mode());
}

TEST_F(AssistantTest, ShowDesktopHidesTheBar) {
    start_watching();
    dlg.OnLButtonUp(10, 330);
    EXPECT_EQ(desktop.desktops_shown, 1);
    EXPECT_FALSE(bar.visible);
    EXPECT_FALSE(edge.visible);
    EXPECT_TRUE(dlg.hidden());
    // The show is in front again: the next watch brings the bar back.
    tick(WATCH_MS);
    EXPECT_TRUE(bar.visible);
}

TEST_F(AssistantTest, EdgeButtonMovesTheBarToTheOtherSide) {
    start_watching();
    dlg.edge_button().OnLButtonUp(30, 30);
    EXPECT_EQ(dlg.edge_button().side(), 1);
    EXPECT_EQ(edge.x, 1920 - 62);
    EXPECT_EQ(edge.y, (1080 - 62) / 2);
    EXPECT_EQ(edge.picture, "ppt_rightdirection_r.png");
    // The show is in front with its pane: Alt goes to it first.
    EXPECT_EQ(input.events, (std::vector<std::string>{"Alt down", "Alt up"}));
    EXPECT_EQ(bar.x, 1920 - 66);  // the bar follows at its next show
    tick(WATCH_MS);
    EXPECT_EQ(bar.x, 0);
    // And back.
    dlg.edge_button().OnLButtonUp(30, 30);
    EXPECT_EQ(dlg.edge_button().side(), 0);
    EXPECT_EQ(edge.x, 0);
    EXPECT_EQ(edge.picture, "ppt_leftdirection_l.png");
    // A point outside the button moves nothing.
    dlg.edge_button().OnLButtonUp(62, 10);
    EXPECT_EQ(dlg.edge_button().side(), 0);
}

TEST_F(AssistantTest, ShowGoneHidesAndPollsFaster) {
    start_watching();
    dlg.OnLButtonUp(10, 400);  // arrow mode
    ASSERT_TRUE(dlg.arrow_mode());
    desktop.windows.clear();
    desktop.front = 0;
    tick(WATCH_MS);
    EXPECT_FALSE(bar.visible);
    EXPECT_FALSE(edge.visible);
    EXPECT_FALSE(dlg.arrow_mode());
    EXPECT_FALSE(timer(TIMER_WATCH_SHOW));
    EXPECT_TRUE(timer(TIMER_FIND_SHOW));
    // Now every 100 ms.
    open_show();
    tick(FIND_AGAIN_MS);
    EXPECT_TRUE(bar.visible);
}

TEST_F(AssistantTest, DialogsOfTheShowKeepTheBarOtherWindowsHideIt) {
    start_watching();
    desktop.windows[40] = {"dialog", SHOW};
    desktop.windows[41] = {"sub-dialog", 40};
    desktop.windows[42] = {"sub-sub-dialog", 41};
    desktop.windows[43] = {"too deep", 42};
    desktop.windows[OTHER] = {"editor"};
    const std::pair<DesktopWindow, bool> cases[] = {{40, true},     {41, true}, {42, true},  {43, false},
                                                    {OTHER, false}, {0, false}, {SHOW, true}};
    for (const auto& [front, shown] : cases) {
        desktop.front = front;
        tick(WATCH_MS);
        EXPECT_EQ(bar.visible, shown) << "front " << front;
        EXPECT_EQ(edge.visible, shown) << "front " << front;
    }
    // A minimised show in front is still shown; a minimised one behind another is not.
    desktop.windows[SHOW].minimised = true;
    desktop.front = SHOW;
    tick(WATCH_MS);
    EXPECT_TRUE(bar.visible);
    desktop.front = OTHER;
    tick(WATCH_MS);
    EXPECT_FALSE(bar.visible);
}

TEST_F(AssistantTest, DisplayChangeInArrowModePaintsThePenPicture) {
    start_watching();
    dlg.edge_button().OnLButtonUp(30, 30);  // button right, bar left
    dlg.OnLButtonUp(10, 400);               // arrow mode
    ASSERT_EQ(bar.picture, "ppt_tool-mouse.png");
    screen = {1280, 800};
    ASSERT_TRUE(loop.post(dlg.window(), WM_DISPLAYCHANGE, 24, 0));
    loop.pump();
    EXPECT_EQ(bar.picture, "ppt_tool-pen.png");
    EXPECT_TRUE(dlg.arrow_mode());
    EXPECT_EQ(bar.x, 0);
    EXPECT_EQ(bar.y, (800 - 522) / 2);
    EXPECT_EQ(edge.x, 1280 - 62);
    EXPECT_EQ(edge.y, (800 - 62) / 2);
    EXPECT_EQ(edge.picture, "ppt_rightdirection_r.png");

    // Resume does the same; suspend does nothing.
    dlg.OnLButtonUp(10, 400);
    dlg.OnLButtonUp(10, 400);
    ASSERT_EQ(bar.picture, "ppt_tool-mouse.png");
    ASSERT_TRUE(loop.post(dlg.window(), WM_POWERBROADCAST, PBT_APMSUSPEND, 0));
    loop.pump();
    EXPECT_EQ(bar.picture, "ppt_tool-mouse.png");
    ASSERT_TRUE(loop.post(dlg.window(), WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0));
    loop.pump();
    EXPECT_EQ(bar.picture, "ppt_tool-pen.png");
}

class AssistantToolTest : public AssistantTest {
protected:
    AssistantToolTest() {
        char pattern[] = "/tmp/assistant-XXXXXX";
        folder = mkdtemp(pattern);
        std::filesystem::create_directories(folder / "Tools");
        std::ofstream(folder / "Tools" / "dize") << "#!/bin/sh\n";
        tool_dlg = std::make_unique<CPPTToolDlg>(
            folder, AssistantPorts{loop, clock, desktop, input, tools, bar, edge, [this] { return screen; }});
        tool_dlg->set_window(loop.add_window(*tool_dlg));
        tool_dlg->assistant_flag = [] { return true; };
        tool_dlg->OnInitDialog();
        dlg.DestroyWindow();
        open_show();
        tick(FIND_FIRST_MS);
        tick(WATCH_MS);
    }
    ~AssistantToolTest() override { std::filesystem::remove_all(folder); }
    bool tool_timer(std::uint32_t id) const { return loop.timer_running(tool_dlg->window(), id); }

    std::filesystem::path folder;
    std::unique_ptr<CPPTToolDlg> tool_dlg;
};

TEST_F(AssistantToolTest, ToolRunsWithoutBlockingAndTheBarComesBackAfterIt) {
    ASSERT_TRUE(bar.visible);
    tool_dlg->OnLButtonUp(10, 150);
    ASSERT_EQ(tools.started.size(), 1u);
    EXPECT_EQ(tools.started[0], folder / "Tools" / "dize");
    EXPECT_FALSE(bar.visible);
    EXPECT_TRUE(tool_dlg->tool_running());
    // Five seconds of tool: the assistant is paused, the rest of the program goes on.
    EXPECT_FALSE(tool_timer(TIMER_FIND_SHOW));
    EXPECT_FALSE(tool_timer(TIMER_WATCH_SHOW));
    for (int k = 0; k < 25; ++k) tick(WATCH_MS);
    EXPECT_FALSE(bar.visible);
    tools.ended();
    EXPECT_FALSE(tool_dlg->tool_running());
    EXPECT_TRUE(tool_timer(TIMER_WATCH_SHOW));
    tick(WATCH_MS);
    EXPECT_TRUE(bar.visible);
}

TEST_F(AssistantToolTest, AMissingToolIsLoggedAndTheWatchGoesOn) {
    tool_dlg->OnLButtonUp(10, 200);  // "Tools/spotlight" is not there
    EXPECT_TRUE(tools.started.empty());
    EXPECT_FALSE(tool_dlg->tool_running());
    EXPECT_TRUE(tool_timer(TIMER_WATCH_SHOW));
    tick(WATCH_MS);
    EXPECT_TRUE(bar.visible);
    // One that exists but does not start: the same.
    tools.refuse = true;
    tool_dlg->OnLButtonUp(10, 150);
    EXPECT_FALSE(tool_dlg->tool_running());
    EXPECT_TRUE(tool_timer(TIMER_WATCH_SHOW));
}

TEST_F(AssistantToolTest, AToolEndingAfterTheBarIsDestroyedDoesNothing) {
    tool_dlg->OnLButtonUp(10, 150);
    ASSERT_TRUE(tools.ended);
    tool_dlg->DestroyWindow();
    tools.ended();
    EXPECT_FALSE(tool_timer(TIMER_WATCH_SHOW));
}

TEST(SlideShowPrograms, TheOfficeSuiteShowNeedsFullScreen) {
    platform::ManualClock clock;
    platform::ManualMessageLoop loop(clock);
    FakeDesktop desktop;
    FakeInput input;
    FakeTools tools;
    FakeView bar, edge;
    CPPTToolDlg dlg("/opt/th", AssistantPorts{loop, clock, desktop, input, tools, bar, edge, [] {
                                                  return ScreenSize{1024, 768};
                                              }});
    dlg.set_window(loop.add_window(dlg));
    dlg.assistant_flag = [] { return true; };
    dlg.OnInitDialog();
    desktop.windows[5] = {"libreoffice-impress"};
    desktop.windows[5].fullscreen = false;
    desktop.front = 5;
    clock.advance(FIND_FIRST_MS);
    loop.pump();
    EXPECT_FALSE(bar.visible);
    desktop.windows[5].fullscreen = true;
    clock.advance(FIND_FIRST_MS);
    loop.pump();
    ASSERT_TRUE(bar.visible);
    EXPECT_TRUE(input.events.empty());  // no pen key to press
    clock.advance(WATCH_MS);
    loop.pump();
    dlg.OnLButtonUp(10, 500);
    EXPECT_EQ(input.events, (std::vector<std::string>{"Down down", "Down up"}));
    input.events.clear();
    dlg.OnLButtonUp(10, 400);  // no modes: nothing
    EXPECT_TRUE(input.events.empty());
    EXPECT_FALSE(dlg.arrow_mode());
    // Leaving full screen ends the show for the assistant.
    desktop.windows[5].fullscreen = false;
    clock.advance(WATCH_MS);
    loop.pump();
    EXPECT_FALSE(bar.visible);
}

TEST(PresentationAssistant, FindsTheOfficeShowBehindItsEditor) {
    // As the suite really lays them out: the maximised editor comes first among the clients, the full-
    // screen show after it, with a class that depends on the suite's toolkit.
    for (const char* show_class : {"LibreOffice 7.4", "Soffice"}) {
        SCOPED_TRACE(show_class);
        platform::ManualClock clock;
        platform::ManualMessageLoop loop(clock);
        FakeDesktop desktop;
        FakeInput input;
        FakeTools tools;
        FakeView bar, edge;
        CPPTToolDlg dlg("/opt/th", AssistantPorts{loop, clock, desktop, input, tools, bar, edge, [] {
                                                      return ScreenSize{1024, 768};
                                                  }});
        dlg.set_window(loop.add_window(dlg));
        dlg.assistant_flag = [] { return true; };
        dlg.OnInitDialog();
        const std::string instance = std::string(show_class) == "Soffice" ? "soffice" : "libreoffice";
        desktop.windows[5] = {"libreoffice-impress"};
        desktop.windows[5].instance = "libreoffice";
        desktop.windows[5].fullscreen = false;
        desktop.windows[6] = {show_class};
        desktop.windows[6].instance = instance;
        desktop.front = 6;
        clock.advance(FIND_FIRST_MS);
        loop.pump();
        ASSERT_TRUE(bar.visible);
        clock.advance(WATCH_MS);
        loop.pump();
        EXPECT_TRUE(bar.visible);  // the show stays found while it runs
        desktop.activated.clear();
        dlg.OnLButtonUp(10, 500);
        EXPECT_EQ(desktop.activated, (std::vector<DesktopWindow>{6}));  // the show, not the editor
        EXPECT_EQ(input.events, (std::vector<std::string>{"Down down", "Down up"}));
        // The show ends; the editor stays.
        desktop.windows.erase(6);
        desktop.front = 5;
        clock.advance(WATCH_MS);
        loop.pump();
        EXPECT_FALSE(bar.visible);
    }
}

}  // namespace
}  // namespace devshell
