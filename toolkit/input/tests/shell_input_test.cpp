// Touch and pen messages through the shell's window procedure to the board.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/board_services.h"
#include "platform/gfx/fake_gfx.h"
#include "platform/registry.h"
#include "platform/touch/touch_fake.h"
#include "platform/whiteboard/wb_fake.h"
#include "toolkit/input/app_input.h"
#include "toolkit/shell/app_shell.h"
#include "toolkit/shell/app_variant.h"
#include "toolkit/tests/shell_fixture.h"
#include "wbkit/base/app_config.h"
#include "wbkit/base/app_state.h"
#include "wbkit/base/app_system.h"

namespace fs = std::filesystem;
namespace wb = platform::wb;
namespace touch = platform::touch;

namespace {

// Stands in for the real board and writes each contact or press it receives to the log as text, so
// a test can compare both the values and the order. The log is borrowed: it must be set before the
// first message arrives, because the methods use it unchecked.
struct ContactBoard : app_board {
    std::vector<std::string>* log = nullptr;
    int contact(int slot, int x, int y, int kind, int source) override {
        log->push_back("contact " + std::to_string(source) + " slot " + std::to_string(slot) + " kind " +
                       std::to_string(kind) + " at " + std::to_string(x) + "," + std::to_string(y));
        return 1;
    }
    int down(int x, int y) override {
        log->push_back("down " + std::to_string(x) + "," + std::to_string(y));
        return 1;
    }
    void switch_panel(int) override {}
    bool has_panel() const override { return true; }
};

class ShellInput : public ShellFixture {
protected:
    explicit ShellInput(std::optional<app_variant> variant = std::nullopt)
        : ShellFixture(input_setup(variant)) {}
    // Static because it runs while the base class is still being constructed, before any member of
    // this class exists.
    static ShellFixtureSetup input_setup(const std::optional<app_variant>& variant) {
        ShellFixtureSetup setup("toolkit_input",
                                "INI=QuillBoxInputTest\nWHITE=1\nPPT_HIDE=0\nCOLOR_SAME=1\n");
        setup.on_screen({0, 0, 800, 600}, 0x00FFFFFF).clock_at(5000);
        if (variant) setup.with_variant(*variant);
        return setup;
    }
    void SetUp() override {
        // The base fixture comes first. A failed ASSERT leaves only the function it stands in, so
        // the result has to be checked here before going on.
        ShellFixture::SetUp();
        if (HasFatalFailure()) return;
        // The fake must be in place before start(), since the window is registered for touch as
        // the shell comes up, and a later override would miss that.
        app_override_touch_api(&m_api);
        ASSERT_TRUE(start());
        auto b = std::make_unique<ContactBoard>();
        // Has to happen before the move below, which leaves b null.
        b->log = &m_log;
        app_set_board(std::move(b));
        // Contacts are held back while no pen tool is active, so without this line the tests would
        // see an empty log.
        app_set().pen_tool_active = 1;
    }
    void TearDown() override {
        // The shell goes down while the fake is still installed, so its last touch calls still
        // land in m_api. Only then is the pointer withdrawn, before m_api itself is destroyed.
        ShellFixture::TearDown();
        app_override_touch_api(nullptr);
    }
    void touch_batch(std::vector<touch::TouchInput> batch) {
        // The count is read before the move: function arguments have no fixed order of evaluation,
        // so calling batch.size() inside the call could see an already emptied vector.
        const auto n = batch.size();
        window()->deliver(touch::WM_TOUCH, n, touch::open_touch_batch(std::move(batch)));
    }

    touch::FakeInputApi m_api;
    std::vector<std::string> m_log;
};

TEST_F(ShellInput, WindowIsRegisteredForTouchWhileItLives) {
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(m_api.registered, std::vector<platform::WindowId>{window()->id()});
    window()->deliver(wb::WM_CLOSE, 0, 0);
    EXPECT_TRUE(m_api.registered.empty());
}

// Touch positions come in hundredths of a pixel, so 40000,30000 is 400,300. The slots 0 and 1
// follow the order of arrival, not the ids 3 and 4.
TEST_F(ShellInput, TouchThenItsMouseReachTheBoardInOrder) {
    // Away from the panels, so that the board gets the press.
    touch_batch({{40000, 30000, 3, touch::TOUCHEVENTF_DOWN | touch::TOUCHEVENTF_PRIMARY, 0},
                 {50000, 35000, 4, touch::TOUCHEVENTF_DOWN, 0}});
    window()->deliver(wb::WM_LBUTTONDOWN, 1, wb::make_point_lparam(400, 300));
    EXPECT_EQ(m_log, (std::vector<std::string>{"contact 0 slot 0 kind 1 at 400,300",
                                               "contact 0 slot 1 kind 1 at 500,350", "down 400,300"}));
}

TEST_F(ShellInput, ContactsWaitForSubModeZeroAndAPenTool) {
    app_set_board_sub_mode(1);
    touch_batch({{12000, 8000, 3, touch::TOUCHEVENTF_DOWN | touch::TOUCHEVENTF_PRIMARY, 0}});
    // The first word packs x above y, here 100,50. The second packs the pen index above the
    // status, here pen 0 with status 3.
    window()->deliver(WM_HPR_PEN_DATA, (100u << 16) | 50u, 3);
    EXPECT_TRUE(m_log.empty());
    app_set_board_sub_mode(0);
    app_set().pen_tool_active = 0;
    touch_batch({{12000, 8000, 3, touch::TOUCHEVENTF_MOVE | touch::TOUCHEVENTF_PRIMARY, 0}});
    EXPECT_TRUE(m_log.empty());
    app_set().pen_tool_active = 1;
    // Pen 1 has not been heard before, so its first touching message is a down (kind 1) regardless
    // of what was remembered of pen 0.
    window()->deliver(WM_HPR_PEN_DATA, (100u << 16) | 50u, (1 << 16) | 3);
    EXPECT_EQ(m_log, std::vector<std::string>{"contact 1 slot 1 kind 1 at 100,50"});
}

TEST_F(ShellInput, WithoutThePenDeviceWantedDeviceChangesAreIgnored) {
    window()->deliver(wb::WM_DEVICECHANGE, touch::DBT_DEVICEARRIVAL, 0);
    EXPECT_FALSE(window()->timer_running(TIMER_PEN_POLL));
    EXPECT_EQ(m_api.loop, nullptr);
}

TEST_F(ShellInput, BoardToolsReachTheShellThroughTheSharedObjects) {
    board::board_services& shared = board::board_app();
    // Must be an ASSERT, because the pointer is dereferenced further down.
    ASSERT_NE(shared.shell, nullptr);
    EXPECT_EQ(shared.document, app_glb().document);
    EXPECT_EQ(shared.panels, app_glb().panels);
    EXPECT_FALSE(shared.shell->pen_reader_running());  // COLOR_SAME 1: the pens are not read
    shared.shell->set_board_sub_mode(1);
    EXPECT_EQ(app_glb().board_sub_mode, 1);
    touch_batch({{40000, 30000, 3, touch::TOUCHEVENTF_DOWN | touch::TOUCHEVENTF_PRIMARY, 0}});
    EXPECT_TRUE(m_log.empty());  // a presentation tool owns the board
    shared.shell->set_board_sub_mode(0);
    app_finish();
    EXPECT_EQ(board::board_app().document, nullptr);
    EXPECT_EQ(board::board_app().shell, nullptr);
}

// The older program is built from the same shell without touch and pen input.
class ShellWithoutInput : public ShellInput {
protected:
    // Only the variant differs from ShellInput; the settings, board and active pen tool stay the
    // same, so a difference in the log comes from the variant.
    ShellWithoutInput() : ShellInput(without_input()) {}
    static app_variant without_input() {
        app_variant v;
        v.touch_and_pen_input = false;
        return v;
    }
};

TEST_F(ShellWithoutInput, NoTouchNoPensNoDeviceWatch) {
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(m_api.registered.empty());
    EXPECT_EQ(m_api.loop, nullptr);
    // The messages are delivered although nothing is registered: the window procedure itself has
    // to ignore them. The same touch reaches the board in the ShellInput tests.
    touch_batch({{40000, 30000, 3, touch::TOUCHEVENTF_DOWN | touch::TOUCHEVENTF_PRIMARY, 0}});
    window()->deliver(WM_HPR_PEN_DATA, (100u << 16) | 50u, 3);
    EXPECT_TRUE(m_log.empty());
}

}  // namespace
