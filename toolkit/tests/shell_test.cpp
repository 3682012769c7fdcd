#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "board/document/kest_file.h"
#include "platform/clock.h"
#include "platform/gfx/fake_gfx.h"
#include "platform/registry.h"
#include "platform/whiteboard/wb_fake.h"
#include "toolkit/shell/app_shell.h"
#include "toolkit/tests/shell_fixture.h"
#include "wbkit/base/app_config.h"
#include "wbkit/base/app_state.h"
#include "wbkit/base/app_system.h"
#include "wbkit/panels/kest_winbody.h"

namespace fs = std::filesystem;
namespace wb = platform::wb;

namespace {

constexpr wb::Rect SCREEN{0, 0, 1280, 800};

// A board that records what reaches it.
struct RecordingBoard : app_board {
    std::vector<std::string>* log = nullptr;
    int panel = -1;
    int take_down = 0;
    void note(const std::string& s) const {
        if (log) log->push_back(s);
    }
    int down(int x, int y) override {
        note("down " + std::to_string(x) + "," + std::to_string(y));
        return take_down;
    }
    int move(int, int) override {
        note("move");
        return 0;
    }
    int up(int, int) override {
        note("up");
        return 0;
    }
    int timer(std::uint32_t id) override {
        note("timer " + std::to_string(id));
        return 0;
    }
    int notify(std::int32_t key, std::int32_t value) override {
        note("notify " + std::to_string(key) + "=" + std::to_string(value));
        if (key == 0x4 && value == 0) app_notify_post(0x8, 1);  // posted during the run
        return 0;
    }
    void switch_panel(int index) override {
        panel = index;
        note("panel " + std::to_string(index));
    }
    bool has_panel() const override { return panel >= 0; }
};

class ShellTest : public ShellFixture {
protected:
    ShellTest() : ShellFixture({"toolkit_shell", "INI=QuillBoxTest\nWHITE=1\nPPT_HIDE=1\nCOLOR_SAME=1\n"}) {}
    // Starts with a recording board in place of the empty one.
    RecordingBoard* start_with_board() {
        if (!start()) return nullptr;
        auto b = std::make_unique<RecordingBoard>();
        b->log = &m_log;
        RecordingBoard* raw = b.get();
        app_set_board(std::move(b));
        return raw;
    }
    void click(std::uint32_t msg, int x, int y) { deliver(msg, 1, wb::make_point_lparam(x, y)); }
    std::string settings_key() const { return std::string(APP_REG_BASE_KEY) + "QuillBoxTest"; }
    std::string setting(const char* name) const {
        return m_registry.read_string(platform::RegistryRoot::LocalMachine, settings_key(), name)
            .value_or("<none>");
    }
    void set_setting(const char* name, const char* value) {
        ASSERT_TRUE(m_registry.create_key(platform::RegistryRoot::LocalMachine, settings_key()));
        ASSERT_TRUE(
            m_registry.write(platform::RegistryRoot::LocalMachine, settings_key(), name, std::string(value)));
    }
    std::uint32_t buffer_pixel(int x, int y) {
        raster::packed_dib* dib = app_back_buffer();
        const std::uint8_t* p = raster::dib_pixel_ptr(dib, x, y);
        return p ? (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0] : 0xFFFFFFFF;
    }

    std::vector<std::string> m_log;
};

}  // namespace

TEST_F(ShellTest, StartsOneFullScreenWindowWithItsPanelsOnAWhitePage) {
    ASSERT_EQ(start(), 1);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->geometry(), SCREEN);
    EXPECT_EQ(window()->show_state(), wb::SHOW_STATE_NORMAL);
    EXPECT_FALSE(window()->title().empty());
    EXPECT_TRUE(window()->timer_running(TIMER_FRAME));
    EXPECT_TRUE(window()->timer_running(TIMER_SLIDE));
    EXPECT_TRUE(window()->timer_running(TIMER_SLIDESHOW));
    EXPECT_TRUE(app_glb().ready);
    ASSERT_NE(app_glb().document, nullptr);
    EXPECT_EQ(app_glb().document->pages()->count(), 1);
    // The page list is off until the settings turn it on; the function panel stands at its anchor.
    ASSERT_NE(app_glb().panels->find(KEST_PANEL_LAYER), nullptr);
    EXPECT_FALSE(app_glb().panels->find(KEST_PANEL_LAYER)->enabled);
    app_win_body* fun = app_glb().panels->find(KEST_PANEL_FUN)->panel->frame();
    EXPECT_EQ(fun->x(), 5);
    EXPECT_EQ(fun->y(), SCREEN.bottom / 2 - 290);
    ASSERT_NE(window()->back_buffer().rows, nullptr);
    EXPECT_EQ(window()->back_buffer().width, SCREEN.right);
    EXPECT_EQ(buffer_pixel(SCREEN.right / 2, SCREEN.bottom / 2), 0xFFFFFFu);
    EXPECT_NE(buffer_pixel(fun->x() + fun->width() / 2, fun->y() + fun->height() / 2), 0xFFFFFFu);
}

// What the function panel paints over the composed page (the zoom label) stays under the panels' buttons.
TEST_F(ShellTest, TheBoardsWindowPaintGoesUnderThePanels) {
    struct PaintingBoard : RecordingBoard {
        void paint_window(raster::packed_dib* buffer, const app_rect& update) override {
            const raster::RECT r{update.left, update.top, update.right, update.bottom};
            raster::dib_fill(buffer, 0xFF00FF, &r);
        }
    };
    ASSERT_EQ(start(), 1);
    app_set_board(std::make_unique<PaintingBoard>());
    window()->invalidate(nullptr);
    window()->update_now();
    EXPECT_EQ(buffer_pixel(SCREEN.right / 2, SCREEN.bottom / 2), 0xFF00FFu);
    app_common_button_ward* hide = app_glb().panels->find(KEST_PANEL_FUN)->panel->frame()->hide_button();
    ASSERT_NE(hide, nullptr);
    const app_rect r = hide->get_rect();
    EXPECT_NE(buffer_pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2), 0xFF00FFu);
}

TEST_F(ShellTest, StartFailsWithoutCdLstOrAnyLanguageFile) {
    fs::remove(m_root / "cd.lst");
    EXPECT_EQ(app_main(m_system, ""), 1);
    EXPECT_EQ(window(), nullptr);
    app_finish();
    std::ofstream(m_root / "cd.lst") << "";
    // A language without its folder falls back to "enu"; without that one too the start fails.
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    ASSERT_EQ(start(), 1);
    EXPECT_STREQ(app_paths().language, "enu");
    app_finish();
    fs::remove_all(m_root / "LAN");
    EXPECT_EQ(app_main(m_system, ""), 1);
}

TEST_F(ShellTest, AMissingPanelSkinFailsTheStart) {
    fs::remove(m_root / "RES/win/fun/zone0.bmp");
    EXPECT_EQ(app_main(m_system, ""), 1);
    EXPECT_EQ(window(), nullptr);
    EXPECT_FALSE(app_glb().ready);
}

TEST_F(ShellTest, CommandLineOptions) {
    // "-close" with no instance ends the start quietly; "-lan" shows the code first.
    EXPECT_EQ(start("-close"), 0);
    EXPECT_TRUE(m_system.boxes().empty());
    EXPECT_EQ(start("-lan -close"), 0);
    ASSERT_EQ(m_system.boxes().size(), 1u);
    EXPECT_EQ(m_system.boxes()[0].title, "language");
    EXPECT_EQ(m_system.boxes()[0].text, "enu");
    EXPECT_EQ(window(), nullptr);

    // With an instance running, a second start shows it and "-close" closes it without the question.
    ASSERT_EQ(start(), 1);
    auto second = m_system.single_instance(APP_WINDOW_CLASS);
    EXPECT_FALSE(second->claim());
    window()->show(wb::Show::Minimize);
    ASSERT_TRUE(second->send_to_running(wb::InstanceRequest{0, 0, 0}));
    EXPECT_EQ(window()->show_state(), wb::SHOW_STATE_NORMAL);
    EXPECT_GE(window()->raised(), 1);
    ASSERT_TRUE(second->send_to_running(wb::InstanceRequest{wb::WM_CLOSE, 0, 0}));
    m_system.loop().pump();
    EXPECT_EQ(window(), nullptr);
    EXPECT_TRUE(m_system.quit_asked());
}

TEST_F(ShellTest, SettingsDefaultsRoundTripAndClamps) {
    ASSERT_EQ(start(), 1);
    const app_settings& s = app_set();
    EXPECT_EQ(s.first_run, 1);
    EXPECT_EQ(s.pen_sets[0].colour(), 0x000000u);
    EXPECT_EQ(s.pen_sets[1].colour(), 0x0000FFu);
    EXPECT_EQ(s.pen_size, 50);
    EXPECT_EQ(s.recent[5].colour(), 0x0000FFu);
    EXPECT_EQ(s.recent[15].colour(), 0xFF00FFu);
    app_set().pen_sets[1].words[5] = 0x00FF8040;
    app_set().pen_size = 7;
    app_finish();
    EXPECT_EQ(setting("para_first"), "0");
    EXPECT_EQ(setting("para_clr1"), "64,128,255");
    EXPECT_EQ(setting("para_size"), "7");
    EXPECT_EQ(setting("para_fun1_recclr0"), "0,0,0");

    struct Case {
        const char* seq;
        int stored;
    };
    for (const Case c : {Case{"5", 2}, Case{"-3", 0}, Case{"1", 1}}) {
        SCOPED_TRACE(c.seq);
        set_setting("para_clrseq", c.seq);
        ASSERT_EQ(start(), 1);
        EXPECT_EQ(app_set().first_run, 0);
        EXPECT_EQ(app_set().color_set, c.stored);
        EXPECT_EQ(app_set().pen_sets[1].colour(), 0x00FF8040u);
        EXPECT_EQ(app_set().pen_size, 7);
        app_finish();
    }
}

TEST_F(ShellTest, PenColourSetFollowsTheSelectionOnlyWithoutColorSame) {
    set_setting("para_first", "0");
    set_setting("para_clrseq", "1");
    ASSERT_EQ(start(), 1);
    EXPECT_EQ(app_pen_set_index(), 0);  // COLOR_SAME = 1
    EXPECT_EQ(app_pen_color(), 0x000000u);
    std::int32_t values[6] = {1, 2, 3, 4, 5, 0x00123456};
    app_set_pen_set(1, values);  // goes to set 0
    EXPECT_EQ(app_set().pen_sets[0].colour(), 0x00123456u);
    app_finish();

    write_conf("INI=QuillBoxTest\nCOLOR_SAME=0\n");
    ASSERT_EQ(start(), 1);
    EXPECT_EQ(app_pen_set_index(), 1);
    EXPECT_EQ(app_pen_color(), 0x0000FFu);
    app_set_pen_set(1, values);
    EXPECT_EQ(app_set().pen_sets[1].colour(), 0x00123456u);
    app_set_pen_set(7, values);  // out of range: set 0
    EXPECT_EQ(app_set().pen_sets[0].colour(), 0x00123456u);
}

TEST_F(ShellTest, NotificationQueueKeepsFirstValuesDropsTheFortyFirstAndRunsLatePostsInThePass) {
    RecordingBoard* board = start_with_board();
    ASSERT_NE(board, nullptr);
    app_queue_state() = app_notify_queue{};
    app_notify_post(0x200, 1);
    app_notify_post(0x200, 2);
    EXPECT_EQ(app_queue_state().count, 1);
    EXPECT_EQ(app_queue_state().values[0], 1);
    for (int i = 1; i < APP_NOTIFY_CAPACITY; ++i) app_notify_post(0x1000000 + i, i);
    EXPECT_EQ(app_queue_state().count, APP_NOTIFY_CAPACITY);
    app_notify_post(0x7000000, 0);  // the 41st key
    EXPECT_EQ(app_queue_state().count, APP_NOTIFY_CAPACITY);
    app_notify_run();
    EXPECT_EQ(app_queue_state().count, 0);
    ASSERT_EQ(m_log.size(), std::size_t(APP_NOTIFY_CAPACITY));
    EXPECT_EQ(m_log.front(), "notify 512=1");

    // An entry posted while the queue runs runs in the same pass.
    m_log.clear();
    app_notify_post(0x4, 0);
    app_notify_run();
    EXPECT_EQ(m_log, (std::vector<std::string>{"notify 4=0", "notify 8=1"}));

    // A panel switch happens before the entry reaches the (new) panel.
    m_log.clear();
    app_notify_post(NOTIFY_SWITCH_PANEL, 1);
    EXPECT_EQ(app_notify_run(), 1);
    EXPECT_EQ(m_log, (std::vector<std::string>{"panel 1", "notify 65536=1"}));
    m_log.clear();
    app_notify_post(NOTIFY_SWITCH_PANEL, -5);
    app_notify_run();
    EXPECT_EQ(board->panel, -1);
}

// Entries that already ran in the current pass neither hide a new post of their key nor hold a place,
// and a run started from inside a handler runs nothing twice.
TEST_F(ShellTest, TheQueueRunsARepostOfASpentKeyAndIsNotRunAgainFromInside) {
    struct ScriptedBoard : RecordingBoard {
        int reposts = 0;
        int nested = -1;
        int notify(std::int32_t key, std::int32_t value) override {
            note("notify " + std::to_string(key) + "=" + std::to_string(value));
            if (key == 0x10 && reposts++ == 0) app_notify_post(0x10, 2);
            if (key == 0x20) nested = app_notify_run();
            if (key == 0x1000001) app_notify_post(0x7000000, 7);  // into a full queue
            return 0;
        }
    };
    ASSERT_EQ(start(), 1);
    auto b = std::make_unique<ScriptedBoard>();
    b->log = &m_log;
    ScriptedBoard* board = b.get();
    app_set_board(std::move(b));
    app_queue_state() = app_notify_queue{};
    app_notify_post(0x10, 1);
    app_notify_post(0x20, 0);
    app_notify_run();
    EXPECT_EQ(m_log, (std::vector<std::string>{"notify 16=1", "notify 32=0", "notify 16=2"}));
    EXPECT_EQ(board->nested, 0);
    EXPECT_EQ(app_queue_state().count, 0);

    m_log.clear();
    for (int i = 1; i <= APP_NOTIFY_CAPACITY; ++i) app_notify_post(0x1000000 + i, i);
    ASSERT_EQ(app_queue_state().count, APP_NOTIFY_CAPACITY);
    app_notify_run();
    ASSERT_EQ(m_log.size(), std::size_t(APP_NOTIFY_CAPACITY + 1));
    EXPECT_EQ(m_log.back(), "notify " + std::to_string(0x7000000) + "=7");
    EXPECT_EQ(app_queue_state().count, 0);
}

TEST_F(ShellTest, TheQueueIsIdleUntilTheObjectsAreMadeAndRunsAfterTheFirstPaint) {
    app_notify_post(0x200, 1);
    EXPECT_EQ(app_queue_state().count, 0);
    ASSERT_EQ(start(), 1);
    // The first paint posts the run; it comes through the loop.
    window()->invalidate(nullptr);
    window()->update_now();
    EXPECT_FALSE(app_glb().first_paint);
    auto b = std::make_unique<RecordingBoard>();
    b->log = &m_log;
    app_set_board(std::move(b));
    app_notify_post(0x400, 3);
    m_system.loop().pump();
    EXPECT_EQ(m_log, (std::vector<std::string>{"notify 1024=3"}));
}

TEST_F(ShellTest, PointerGoesToThePanelsFirstThenTheBoard) {
    RecordingBoard* board = start_with_board();
    ASSERT_NE(board, nullptr);
    app_win_body* fun = app_glb().panels->find(KEST_PANEL_FUN)->panel->frame();
    const int px = fun->x() + fun->width() / 2, py = fun->y() + fun->height() / 2;
    // A press on the panel's drag zone is the panel's; one on the page is the board's.
    click(wb::WM_LBUTTONDOWN, px, py);
    click(wb::WM_LBUTTONUP, px, py);
    EXPECT_EQ(m_log, (std::vector<std::string>{}));  // no function panel: the board sees no release
    board->panel = 0;
    click(wb::WM_LBUTTONDOWN, 600, 400);
    click(wb::WM_MOUSEMOVE, 601, 400);
    click(wb::WM_LBUTTONUP, 601, 400);
    EXPECT_EQ(m_log, (std::vector<std::string>{"down 600,400", "move", "up"}));
    // A release over a panel still reaches the board, so a stroke always ends.
    m_log.clear();
    click(wb::WM_LBUTTONUP, px, py);
    EXPECT_EQ(m_log, (std::vector<std::string>{"up"}));

    // While a dialog is modal the board gets nothing.
    m_log.clear();
    app_enter_modal();
    click(wb::WM_LBUTTONDOWN, 600, 400);
    click(wb::WM_LBUTTONUP, 600, 400);
    deliver(wb::WM_KEYDOWN, wb::vk::SPACE);
    EXPECT_TRUE(m_log.empty());
    app_leave_modal();

    // Board sub-modes above 2 take the board out of the pointer's way; a change is announced.
    app_set_board_sub_mode(3);
    app_notify_run();
    EXPECT_EQ(m_log, (std::vector<std::string>{"notify 2=3"}));
    m_log.clear();
    click(wb::WM_LBUTTONDOWN, 600, 400);
    EXPECT_TRUE(m_log.empty());
    app_set_board_sub_mode(0);
    app_notify_run();
    m_log.clear();
    click(wb::WM_LBUTTONDOWN, 600, 400);
    EXPECT_EQ(m_log, (std::vector<std::string>{"down 600,400"}));
    EXPECT_TRUE(app_ui().button_down);
}

TEST_F(ShellTest, TheFrameTimerReachesPanelAndBoardOnlyWhileActive) {
    RecordingBoard* board = start_with_board();
    ASSERT_NE(board, nullptr);
    board->panel = 0;
    deliver(wb::WM_TIMER, TIMER_FRAME);
    EXPECT_EQ(m_log, (std::vector<std::string>{"timer 1"}));
    m_log.clear();
    deliver(wb::WM_TIMER, 0x10000 | TIMER_FRAME);  // only the low 16 bits count
    EXPECT_EQ(m_log, (std::vector<std::string>{"timer 1"}));
    m_log.clear();
    deliver(wb::WM_TIMER, TIMER_SLIDE);  // the slide timer is the panels' alone
    EXPECT_TRUE(m_log.empty());
    deliver(wb::WM_ACTIVATE, 0);
    deliver(wb::WM_TIMER, TIMER_FRAME);
    EXPECT_TRUE(m_log.empty());
    deliver(wb::WM_ACTIVATE, 1);
    deliver(wb::WM_ACTIVATEAPP, 0);
    deliver(wb::WM_TIMER, TIMER_FRAME);
    EXPECT_TRUE(m_log.empty());
    deliver(wb::WM_ACTIVATEAPP, 1);
    app_enter_modal();
    deliver(wb::WM_TIMER, TIMER_FRAME);
    EXPECT_TRUE(m_log.empty());
    app_leave_modal();
    deliver(wb::WM_TIMER, TIMER_FRAME);
    EXPECT_EQ(m_log, (std::vector<std::string>{"timer 1"}));
}

TEST_F(ShellTest, TheHideButtonSlidesThePanelAwayOnTheSlideTimer) {
    ASSERT_EQ(start(), 1);
    app_win_body* fun = app_glb().panels->find(KEST_PANEL_FUN)->panel->frame();
    ASSERT_NE(fun->hide_button(), nullptr);
    const app_rect b = fun->hide_button()->get_rect();
    const int bx = (b.left + b.right) / 2, by = (b.top + b.bottom) / 2;
    click(wb::WM_LBUTTONDOWN, bx, by);
    click(wb::WM_LBUTTONUP, bx, by);
    EXPECT_EQ(fun->state, APP_WIN_HIDING);
    for (int i = 0; i < 20 && fun->state == APP_WIN_HIDING; ++i) deliver(wb::WM_TIMER, TIMER_SLIDE);
    EXPECT_EQ(fun->state, APP_WIN_HIDDEN);
    EXPECT_EQ(fun->y(), SCREEN.bottom - 30);
}

TEST_F(ShellTest, WhiteTwoStartsWithTheFullPanelAndAPressInsideIt) {
    write_conf("INI=QuillBoxTest\nWHITE=2\n");
    // The board is installed before the window exists, as the real one will be.
    ASSERT_EQ(start(), 1);
    EXPECT_EQ(app_cfg().start_full_panel, 1);
    EXPECT_EQ(app_set().white_board, 0);
    app_finish();

    auto b = std::make_unique<RecordingBoard>();
    b->log = &m_log;
    RecordingBoard* board = b.get();
    app_set_system(&m_system);
    ASSERT_EQ(app_load_config(), 1);
    ASSERT_EQ(app_create_objects(), 1);
    app_set_board(std::move(b));
    ASSERT_EQ(app_create_main_window(), 1);
    EXPECT_EQ(board->panel, 1);
    app_win_node* node = app_glb().panels->find(KEST_PANEL_FUN);
    app_win_body* fun = node->panel->frame();
    // The full panel's own button takes that press; without the panel it falls through to the board.
    node->enabled = false;
    m_log.clear();
    m_system.loop().pump();
    ASSERT_FALSE(m_log.empty());
    EXPECT_EQ(m_log[0], "down " + std::to_string(fun->x() + 73) + "," + std::to_string(fun->y() + 332));
}

TEST_F(ShellTest, ASlideShowInFrontMinimisesTheBoard) {
    ASSERT_EQ(start(), 1);
    deliver(wb::WM_TIMER, TIMER_SLIDESHOW);
    EXPECT_EQ(window()->show_state(), wb::SHOW_STATE_NORMAL);
    m_system.foreign_windows()["screenClass"] = {77, wb::SHOW_STATE_MINIMIZED};
    deliver(wb::WM_TIMER, TIMER_SLIDESHOW);
    EXPECT_EQ(window()->show_state(), wb::SHOW_STATE_NORMAL);
    m_system.foreign_windows()["screenClass"] = {77, wb::SHOW_STATE_NORMAL};
    deliver(wb::WM_TIMER, TIMER_SLIDESHOW);
    EXPECT_EQ(window()->show_state(), wb::SHOW_STATE_MINIMIZED);
    EXPECT_EQ(m_system.raised_foreign(), (std::vector<std::uint32_t>{77}));
}

TEST_F(ShellTest, TheKeyboardButtonStartsOrClosesTheOnScreenKeyboard) {
    ASSERT_EQ(start(), 1);
    app_toggle_osk();  // none installed: nothing starts, and a balloon says why
    EXPECT_TRUE(m_system.started().empty());
    EXPECT_EQ(m_system.balloons(), std::vector<std::string>{"No on-screen keyboard program is installed."});
    m_system.programs()["florence"] = "/usr/bin/florence";
    m_system.programs()["xvkbd"] = "/usr/bin/xvkbd";
    char path[APP_PATH_CHARS];
    ASSERT_EQ(app_osk_path(path, sizeof path), 1);
    EXPECT_STREQ(path, "/usr/bin/florence");
    app_toggle_osk();
    EXPECT_EQ(m_system.started(), (std::vector<std::vector<std::string>>{{"/usr/bin/florence"}}));
    EXPECT_EQ(m_system.balloons().size(), 1u);
    m_system.foreign_windows()["florence"] = {42, wb::SHOW_STATE_NORMAL};
    app_toggle_osk();
    EXPECT_EQ(m_system.started().size(), 1u);
    EXPECT_EQ(m_system.closed_foreign(), (std::vector<std::uint32_t>{42}));
    // The keyboard goes with the board.
    app_finish();
    EXPECT_EQ(m_system.closed_foreign(), (std::vector<std::uint32_t>{42, 42}));
}

TEST_F(ShellTest, DisplayChangeKeepsTheBoardOverTheWholeScreen) {
    ASSERT_EQ(start(), 1);
    window()->set_geometry(wb::Rect{0, 0, 0, 0});
    deliver(wb::WM_DISPLAYCHANGE);
    EXPECT_EQ(window()->show_state(), wb::SHOW_STATE_MAXIMIZED);
    EXPECT_EQ(window()->geometry(), SCREEN);
    m_system.loop().pump();  // the posted resize rebuilds the back buffer
    EXPECT_EQ(window()->back_buffer().width, SCREEN.right);
    EXPECT_EQ(window()->back_buffer().height, SCREEN.bottom);
}

// After the resolution grows the board covers the new screen, with a back buffer of its size and the
// function panel at its anchor on it.
TEST_F(ShellTest, AfterTheResolutionGrowsTheBoardCoversTheNewScreen) {
    ASSERT_EQ(start(), 1);
    const wb::Rect larger{0, 0, 1600, 1000};
    m_system.set_primary_screen(larger);
    deliver(wb::WM_DISPLAYCHANGE);
    m_system.loop().pump();
    EXPECT_EQ(window()->geometry(), larger);
    EXPECT_EQ(window()->back_buffer().width, larger.right);
    EXPECT_EQ(window()->back_buffer().height, larger.bottom);
    app_win_body* fun = app_glb().panels->find(KEST_PANEL_FUN)->panel->frame();
    EXPECT_EQ(fun->y(), larger.bottom / 2 - 290);
    window()->invalidate(nullptr);
    window()->update_now();
    EXPECT_EQ(buffer_pixel(larger.right - 10, larger.bottom - 10), 0xFFFFFFu);
}

TEST_F(ShellTest, ClosingWritesTheSettingsAndEndsTheLoop) {
    ASSERT_EQ(start(), 1);
    deliver(wb::WM_CLOSE, 1);
    EXPECT_EQ(window(), nullptr);
    EXPECT_TRUE(m_system.quit_asked());
    app_finish();
    EXPECT_EQ(setting("para_first"), "0");
    EXPECT_EQ(m_system.cursor_count(), 0);
}

TEST_F(ShellTest, WhiteZeroStartsOnTheDesktopCapture) {
    write_conf("INI=QuillBoxTest\nWHITE=0\n");
    ASSERT_EQ(start(), 1);
    window()->invalidate(nullptr);
    window()->update_now();
    EXPECT_EQ(buffer_pixel(SCREEN.right / 2, SCREEN.bottom / 2), 0x336699u);
    // Toggling the white board gives the page a white background again.
    app_toggle_white();
    EXPECT_EQ(app_set().white_board, 1);
    EXPECT_EQ(buffer_pixel(SCREEN.right / 2, SCREEN.bottom / 2), 0xFFFFFFu);
}

TEST_F(ShellTest, SmallOperations) {
    ASSERT_EQ(start(), 1);
    char name[APP_PATH_CHARS];
    ASSERT_EQ(app_autosave_name(name, sizeof name, 1), 1);
    const std::string temp = name;
    EXPECT_EQ(temp.rfind(m_root.string() + "/WORK/temp/", 0), 0u) << temp;
    EXPECT_EQ(temp.size(),
              (m_root.string() + "/WORK/temp/").size() + std::string("20260101-000000.jpg").size());
    ASSERT_EQ(app_autosave_name(name, sizeof name, 0), 1);
    EXPECT_NE(std::string(name).find("/WORK/save/"), std::string::npos);

    // The board starts unchanged; a changed one is saved as a picture in the temporary folder, and
    // stays changed: that copy is emptied away at the next start.
    EXPECT_FALSE(app_glb().document->dirty());
    EXPECT_EQ(app_save_temporary(), 0);
    app_glb().document->set_modified(true);
    EXPECT_EQ(app_save_temporary(), 1);
    EXPECT_TRUE(app_glb().document->dirty());
    EXPECT_EQ(std::distance(fs::directory_iterator(m_root / "WORK/temp"), fs::directory_iterator()), 1);

    EXPECT_EQ(app_point_on_page(600, 400, 0), 1);
    app_win_body* fun = app_glb().panels->find(KEST_PANEL_FUN)->panel->frame();
    const int px = fun->x() + fun->width() / 2, py = fun->y() + fun->height() / 2;
    EXPECT_EQ(app_point_on_page(px, py, 0), 1);
    EXPECT_EQ(app_point_on_page(px, py, 1), 0);
    EXPECT_EQ(app_point_on_page(-1, 400, 0), 0);

    app_toggle_page_list();
    EXPECT_EQ(app_set().page_list_shown, 1);
    EXPECT_TRUE(app_glb().panels->find(KEST_PANEL_LAYER)->enabled);
    app_toggle_page_list();
    EXPECT_FALSE(app_glb().panels->find(KEST_PANEL_LAYER)->enabled);

    EXPECT_NE(app_color_dialog_back(), nullptr);
    EXPECT_EQ(app_color_dialog_back(), app_color_dialog_back());
    EXPECT_NE(app_color_dialog_mask(), nullptr);
    char text[128];
    app_text(text, sizeof text, "app", "appname");
    EXPECT_STRNE(text, "");
    app_text(text, sizeof text, "nosuch", "key");
    EXPECT_STREQ(text, "");
}
