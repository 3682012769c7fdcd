#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/board_services.h"
#include "board/desk/kest_cursor.h"
#include "board/frame/kest_board.h"
#include "board/frame/kest_fun_class.h"
#include "board/notify.h"
#include "board/tests/notify_recorder.h"
#include "board/tests/skin_folder.h"
#include "board/tools/kest_enum_class.h"
#include "wbkit/base/app_state.h"

namespace board {
namespace {

std::vector<std::string> g_log;
int g_activate_result = 1;

class FakeTool : public kest_enum_class {
public:
    FakeTool(std::string name, int parameter) : name(std::move(name)), parameter(parameter) {}
    ~FakeTool() override { g_log.push_back(name + ".destroyed"); }
    int cursor_index() override { return cursor; }
    int activate() override {
        g_log.push_back(name + ".activate(" + std::to_string(parameter) + ")");
        return g_activate_result;
    }
    int on_button_down(tool_window*, int, int, int) override {
        g_log.push_back(name + ".down");
        return result;
    }
    int on_move(tool_window*, int, int, int) override {
        g_log.push_back(name + ".move");
        return result;
    }
    int on_button_up(tool_window*, int, int, int) override {
        g_log.push_back(name + ".up");
        return result;
    }
    int on_contact(tool_window*, int source, int contact, int type, int, int) override {
        g_log.push_back(name + ".contact(" + std::to_string(source) + "," + std::to_string(contact) + "," +
                        std::to_string(type) + ")");
        return result;
    }
    int on_key_down(tool_window*, std::uint32_t) override {
        g_log.push_back(name + ".key");
        return result;
    }
    int on_timer(tool_window*, std::uint32_t) override {
        g_log.push_back(name + ".timer");
        return result;
    }
    int on_notify(tool_window*, std::uint32_t keys, std::int32_t) override {
        g_log.push_back(name + ".notify(" + std::to_string(keys) + ")");
        return 0;
    }
    int hint_at(int, int, app_hint& out) override {
        g_log.push_back(name + ".hint");
        std::snprintf(out.text, sizeof out.text, "%s_but0", name.c_str());
        return result;
    }
    void paint_overlay(raster::packed_dib*, const raster::RECT&) override {
        g_log.push_back(name + ".overlay");
    }

    std::string name;
    int parameter;
    int result = 7;  // any non-zero value counts as taken
    int cursor = -1;
};

template <const char* Name>
std::unique_ptr<kest_enum_class> make_fake(int parameter) {
    return std::make_unique<FakeTool>(Name, parameter);
}
constexpr char PENTOUCH[] = "pentouch";
constexpr char PENTREL[] = "pentrel";
constexpr char RUB[] = "rub";
constexpr char VQ[] = "vq";
constexpr char SPOT[] = "spot";
constexpr char MASK[] = "mask";
constexpr char DRAW[] = "draw";

kest_tool_row row(int i, int parameter, int looks, int swatch) {
    kest_tool_row r{};
    std::snprintf(r.hint_key, sizeof r.hint_key, "FUN_BUT%d", i);
    r.parameter = parameter;
    std::snprintf(r.picture, sizeof r.picture, "Rfun\\but%d.jpg", i);
    std::snprintf(r.mask, sizeof r.mask, "Rfun\\but%da.bmp", i);
    r.x = 10 + 30 * i;
    r.y = 5;
    r.frames_per_look = 6;
    r.looks = looks;
    r.swatch = swatch;
    return r;
}

kest_tool_row g_full_rows[10];
kest_tool_row g_simple_rows[4];

void reset_tables() {
    const int params[10] = {1, 2, 3, 0, 0, 0, 0, 0, 1, 2};
    for (int i = 0; i < 10; ++i) g_full_rows[i] = row(i, params[i], i == 1 ? 2 : 1, i < 3);
    for (int i = 0; i < 4; ++i) g_simple_rows[i] = row(i, params[i], 1, i < 3);
}

class FakePanel : public kest_fun_class {
public:
    explicit FakePanel(int index) : kest_fun_class(index) {}
    ~FakePanel() override { g_log.push_back("panel" + std::to_string(panel_index()) + ".destroyed"); }
    int tool_count() override { return panel_index() == 1 ? 10 : 4; }
    kest_tool_row* tool_table() override { return panel_index() == 1 ? g_full_rows : g_simple_rows; }
    std::unique_ptr<kest_enum_class> create_tool(int index) override { return standard_tool(index); }
    int build_widgets(int remembered, app_win_body*) override {
        g_log.push_back("panel" + std::to_string(panel_index()) + ".build(" + std::to_string(remembered) +
                        ")");
        return build_result;
    }
    int board_down(tool_window*, int, int, int) override {
        g_log.push_back("panel.down");
        return take;
    }
    int board_move(tool_window*, int, int, int) override {
        g_log.push_back("panel.move");
        return take;
    }
    int board_up(tool_window*, int, int, int) override {
        g_log.push_back("panel.up");
        return take;
    }
    int contact(tool_window*, int, int, int, int, int) override {
        g_log.push_back("panel.contact");
        return take;
    }
    int key_down(tool_window*, std::uint32_t) override {
        g_log.push_back("panel.key");
        return take;
    }
    int board_timer(tool_window*, std::uint32_t) override {
        g_log.push_back("panel.timer");
        return 0;
    }
    int board_hint(int, int, app_hint&) override {
        g_log.push_back("panel.hint");
        return take;
    }
    int notify(tool_window*, std::uint32_t key, std::int32_t) override {
        g_log.push_back("panel.notify(" + std::to_string(key) + ")");
        return 0;
    }
    float pen_width(int tool) override { return 0.25f + static_cast<float>(tool) / 100; }
    raster::COLORREF pen_color(int tool, int pen) override {
        return static_cast<raster::COLORREF>(tool * 16 + pen + 1);
    }
    float pen_opacity(int) override { return 0.75f; }

    int take = 0;
    int build_result = 1;
};

std::unique_ptr<kest_fun_class> make_panel(int index) {
    return std::make_unique<FakePanel>(index);
}

class FakeShell : public board_shell {
public:
    bool pen_reader_running() const override { return pen_reader; }
    bool color_same() const override { return same; }
    raster::COLORREF pen_color() const override { return 0x0000FF; }
    bool pick_pen_colours() override {
        g_log.push_back("colour dialog");
        return true;
    }
    bool pen_reader = false;
    bool same = true;
};

class CountingCursorHost : public cursor_host {
public:
    void invalidate(const raster::RECT&) override {}
    bool point_on_page(int, int) const override { return true; }
    bool panel_at(int, int) const override { return false; }
    bool panel_meets(const raster::RECT&) const override { return false; }
    void show_system_cursor(bool shown) override { system_shown = shown; }
    bool system_shown = true;
};

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        g_activate_result = 1;
        reset_tables();
        app_ui() = app_ui_state{};
        app_ui().ready = true;
        for (int i = 0; i < 10; ++i) {
            const std::string base = "RES/fun/but" + std::to_string(i);
            ASSERT_TRUE(skins.write_strip(base + ".jpg", base + "a.bmp", g_full_rows[i].looks * 6, 20, 20,
                                          {0, 0, 20, 20}));
        }
        auto frame = std::make_unique<app_win_body>();
        frame->id = FUN_FRAME_ID;
        frame_panel = manager.add(std::make_unique<app_win>(std::move(frame)))->panel.get();
        cursor.init();
        board_services& app = board_app();
        app = board_services{};
        app.panels = &manager;
        app.notify = &queue;
        app.shell = &shell;
        app.cursor = &cursor;
        app.cursors = &cursor_host_fake;
        set_tool_maker(tool_class::PenTouch, make_fake<PENTOUCH>);
        set_tool_maker(tool_class::PenColoured, make_fake<PENTREL>);
        set_tool_maker(tool_class::Rub, make_fake<RUB>);
        set_tool_maker(tool_class::ShapePen, make_fake<VQ>);
        set_tool_maker(tool_class::Spotlight, make_fake<SPOT>);
        set_tool_maker(tool_class::Curtain, make_fake<MASK>);
        set_tool_maker(tool_class::Draw, make_fake<DRAW>);
        set_panel_maker(make_panel);
        the_board.set_active(true);
    }
    void TearDown() override {
        the_board.set_panel(nullptr);
        board_app() = board_services{};
        app_ui() = app_ui_state{};
        set_panel_maker(nullptr);
    }
    FakePanel* panel() { return static_cast<FakePanel*>(the_board.panel()); }
    FakeTool* tool() { return panel() ? static_cast<FakeTool*>(panel()->current_tool()) : nullptr; }
    // Runs the queue as the shell does: entries posted while it runs are run in the same pass.
    void run_queue() {
        for (std::size_t i = 0; i < queue.posts.size(); ++i) {
            const auto [key, value] = queue.posts[i];
            the_board.run_entry(nullptr, key, value);
        }
        queue.posts.clear();
    }

    testing::SkinFolder skins;
    app_win_manager manager;
    app_win* frame_panel = nullptr;
    testing::NotifyRecorder queue;
    FakeShell shell;
    kest_cursor cursor;
    CountingCursorHost cursor_host_fake;
    kest_board the_board;
};

// ---- the tool interface on its own

TEST(ToolInterface, CursorTable) {
    const auto& t = tool_cursor_table();
    const char* names[] = {"normal", "trans", "zoomin", "zoomout", "pen", "rub", "empty"};
    const int hot[][2] = {{1, 2}, {15, 20}, {12, 12}, {12, 12}, {1, 28}, {8, 29}, {15, 15}};
    for (int i = 0; i < TOOL_CURSOR_COUNT; ++i) {
        EXPECT_STREQ(t[static_cast<std::size_t>(i)].name, names[i]);
        EXPECT_EQ(t[static_cast<std::size_t>(i)].hot_x, hot[i][0]);
        EXPECT_EQ(t[static_cast<std::size_t>(i)].hot_y, hot[i][1]);
        EXPECT_EQ(t[static_cast<std::size_t>(i)].kind, 0);
    }
}

TEST(ToolInterface, FactoryTable) {
    using tc = tool_class;
    struct Case {
        int panel, index, count;
        bool pen_reader;
        tc expected;
    } cases[] = {
        {1, 0, 10, false, tc::PenTouch}, {1, 2, 10, true, tc::PenColoured}, {0, 1, 4, true, tc::PenColoured},
        {0, 2, 4, false, tc::PenTouch},  {0, 3, 4, false, tc::Rub},         {1, 3, 10, false, tc::Rub},
        {1, 4, 10, false, tc::ShapePen}, {1, 5, 10, false, tc::Spotlight},  {1, 6, 10, false, tc::Curtain},
        {1, 7, 10, false, tc::Draw},     {1, 9, 10, false, tc::Draw},       {1, 10, 11, false, tc::None},
        {0, 4, 4, false, tc::None},      {0, 4, 10, false, tc::None},       {1, 5, 5, false, tc::None},
        {1, -1, 10, false, tc::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tool_class_for(c.panel, c.index, c.count, c.pen_reader), c.expected)
            << "panel " << c.panel << " index " << c.index << " count " << c.count;
}

TEST(ToolInterface, GateTable) {
    struct Case {
        bool active, owner, ready;
        int sub_mode;
        int expected;
    } cases[] = {
        {true, true, true, 0, 1},  {true, true, true, 1, 1},  {true, true, true, 2, 0},
        {true, true, true, 3, 0},  {false, true, true, 0, 0}, {true, false, true, 0, 0},
        {true, true, false, 0, 0},
    };
    FakePanel owner(1);
    for (const Case& c : cases) {
        app_ui() = app_ui_state{};
        app_ui().ready = c.ready;
        app_ui().board_sub_mode = c.sub_mode;
        FakeTool t("t", 0);
        t.active = c.active;
        t.owner = c.owner ? &owner : nullptr;
        app_hint hint;
        EXPECT_EQ(t.dispatch_button_down(nullptr, 1, 1), c.expected);
        EXPECT_EQ(t.dispatch_move(nullptr, 1, 1), c.expected);
        EXPECT_EQ(t.dispatch_button_up(nullptr, 1, 1), c.expected);
        EXPECT_EQ(t.dispatch_contact(nullptr, 0, 0, CONTACT_DOWN, 1, 1), c.expected);
        EXPECT_EQ(t.dispatch_key_down(nullptr, 0x20), c.expected);
        EXPECT_EQ(t.dispatch_double_click(nullptr, 1, 1), 0);  // the fake does not take it
        EXPECT_EQ(t.dispatch_hint_at(1, 1, hint), c.expected);
        t.owner = nullptr;
    }
    app_ui() = app_ui_state{};
}

TEST(ToolInterface, PenValuesComeFromTheOwner) {
    app_ui() = app_ui_state{};
    FakePanel owner(1);
    FakeTool t("t", 0);
    EXPECT_EQ(t.pen_width(), 0.0f);
    EXPECT_EQ(t.pen_color(-1), 0u);
    EXPECT_EQ(t.pen_opacity(), 1.0f);
    t.owner = &owner;
    t.tool_index = 2;
    EXPECT_EQ(t.pen_width(), 0.0f);  // inactive
    EXPECT_EQ(t.pen_opacity(), 1.0f);
    EXPECT_EQ(t.pen_color(1), 2u * 16 + 1 + 1);  // colour needs no active flag
    t.active = true;
    EXPECT_FLOAT_EQ(t.pen_width(), 0.27f);
    EXPECT_FLOAT_EQ(t.pen_opacity(), 0.75f);
    t.owner = nullptr;
}

// ---- the board and its panels

TEST_F(BoardTest, EventsGoToThePanelFirstThenToTheTool) {
    the_board.switch_panel(1);
    ASSERT_NE(panel(), nullptr);
    ASSERT_NE(tool(), nullptr);
    EXPECT_EQ(tool()->name, "pentouch");
    EXPECT_EQ(tool()->parameter, 1);
    g_log.clear();
    EXPECT_EQ(the_board.down(nullptr, 100, 100), 1);
    EXPECT_EQ(the_board.move(nullptr, 100, 100), 1);
    EXPECT_EQ(the_board.up(nullptr, 100, 100), 1);
    EXPECT_EQ(the_board.contact(nullptr, 2, 100, 100, CONTACT_MOVE, CONTACT_TOUCH), 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"panel.down", "pentouch.down", "panel.move", "pentouch.move",
                                               "panel.up", "pentouch.up", "panel.contact",
                                               "pentouch.contact(0,2,2)"}));
    g_log.clear();
    panel()->take = 1;  // a panel that takes the event keeps it from the tool, except moves
    EXPECT_EQ(the_board.down(nullptr, 100, 100), 1);
    EXPECT_EQ(the_board.move(nullptr, 100, 100), 1);
    EXPECT_EQ(the_board.key_down(nullptr, 0x20), 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"panel.down", "panel.move", "pentouch.move", "panel.key"}));

    g_log.clear();
    panel()->take = 0;
    app_ui().board_sub_mode = 2;  // a view operation: the panel still hears it, the tool does not
    EXPECT_EQ(the_board.down(nullptr, 100, 100), 0);
    EXPECT_EQ(the_board.timer(nullptr, APP_TIMER_FRAME), 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"panel.down", "panel.timer"}));
    g_log.clear();
    app_ui().board_sub_mode = 1;
    EXPECT_EQ(the_board.timer(nullptr, APP_TIMER_FRAME), 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"panel.timer", "pentouch.timer"}));
    g_log.clear();
    app_ui().board_sub_mode = 3;
    the_board.set_active(true);
    EXPECT_EQ(the_board.down(nullptr, 100, 100), 0);
    the_board.set_active(false);
    app_ui().board_sub_mode = 0;
    EXPECT_EQ(the_board.down(nullptr, 100, 100), 0);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(BoardTest, HintsOverTheBoardComeFromThePanelThenTheTool) {
    the_board.switch_panel(1);
    ASSERT_NE(tool(), nullptr);
    g_log.clear();
    app_hint hint;
    EXPECT_EQ(the_board.hint(100, 100, hint), 1);
    EXPECT_STREQ(hint.text, "pentouch_but0");
    EXPECT_EQ(g_log, (std::vector<std::string>{"panel.hint", "pentouch.hint"}));
    g_log.clear();
    panel()->take = 1;
    EXPECT_EQ(the_board.hint(100, 100, hint), 1);
    EXPECT_EQ(g_log, std::vector<std::string>{"panel.hint"});
    g_log.clear();
    panel()->take = 0;
    app_ui().board_sub_mode = 2;  // during a view operation the tool gives none
    EXPECT_EQ(the_board.hint(100, 100, hint), 0);
    EXPECT_EQ(g_log, std::vector<std::string>{"panel.hint"});
    app_ui().board_sub_mode = 0;
}

TEST_F(BoardTest, ToolsZeroToThreeCarryOverBetweenPanels) {
    the_board.switch_panel(0);
    ASSERT_EQ(the_board.panel_index(), 0);
    panel()->pick_tool(3);
    EXPECT_EQ(tool()->name, "rub");
    queue.post(NOTIFY_SWITCH_PANEL, 1);
    run_queue();
    ASSERT_EQ(the_board.panel_index(), 1);
    ASSERT_NE(tool(), nullptr);
    EXPECT_EQ(tool()->name, "rub");
    EXPECT_EQ(panel()->current_tool_index(), 3);

    panel()->pick_tool(5);
    EXPECT_EQ(tool()->name, "spot");
    queue.post(NOTIFY_SWITCH_PANEL, 0);
    run_queue();
    ASSERT_EQ(the_board.panel_index(), 0);
    EXPECT_EQ(tool(), nullptr);  // tool 5 does not exist on the simple panel
    EXPECT_EQ(board_app().remembered_tool[0], -1);
    EXPECT_EQ(board_app().remembered_tool[1], 5);
    queue.post(NOTIFY_SWITCH_PANEL, 1);
    run_queue();
    EXPECT_EQ(tool()->name, "spot");
}

TEST_F(BoardTest, SwitchingToTheOpenPanelClosesItAndTheNextSwitchReopensIt) {
    the_board.switch_panel(1);
    ASSERT_EQ(the_board.panel_index(), 1);
    g_log.clear();
    panel()->take = 0;
    queue.post(NOTIFY_SWITCH_PANEL, 1);
    EXPECT_EQ(the_board.panel_index(), 1);  // deferred: nothing happens until the queue runs
    run_queue();
    EXPECT_EQ(the_board.panel(), nullptr);
    EXPECT_EQ(the_board.panel_index(), -1);
    EXPECT_EQ(frame_panel->content(), nullptr);
    EXPECT_TRUE(cursor_host_fake.system_shown);
    the_board.switch_panel(1);
    EXPECT_EQ(the_board.panel_index(), 1);
    queue.post(NOTIFY_SWITCH_PANEL, -1);
    run_queue();
    EXPECT_EQ(the_board.panel(), nullptr);
}

TEST_F(BoardTest, PanelWhoseWidgetsFailIsNotInstalled) {
    auto p = std::make_unique<FakePanel>(1);
    p->build_result = 0;
    the_board.set_panel(std::move(p));
    EXPECT_EQ(the_board.panel(), nullptr);
    EXPECT_EQ(the_board.panel_index(), -1);
    EXPECT_EQ(frame_panel->content(), nullptr);
}

TEST_F(BoardTest, PickingRules) {
    the_board.switch_panel(1);
    ASSERT_EQ(panel()->current_tool_index(), 0);
    panel()->pick_tool(0);  // the current tool again: no tool
    EXPECT_EQ(tool(), nullptr);
    EXPECT_EQ(panel()->current_tool_index(), -1);
    panel()->pick_tool(8);
    EXPECT_EQ(tool()->name, "draw");
    EXPECT_EQ(tool()->parameter, 1);
    EXPECT_EQ(tool()->owner, panel());
    EXPECT_TRUE(tool()->active);

    g_activate_result = 0;  // a tool that cannot start leaves no tool
    panel()->pick_tool(4);
    EXPECT_EQ(tool(), nullptr);
    EXPECT_TRUE(cursor_host_fake.system_shown);
    g_activate_result = 1;

    g_full_rows[6].button->set_state(BUTTON_DISABLED);  // a disabled button makes nothing
    EXPECT_EQ(panel()->tool_unusable(6), 1);
    panel()->pick_tool(6);
    EXPECT_EQ(tool(), nullptr);
    set_tool_maker(tool_class::Curtain, nullptr);  // a factory that gives nothing
    g_full_rows[6].button->set_state(BUTTON_IDLE);
    panel()->pick_tool(6);
    EXPECT_EQ(tool(), nullptr);
    EXPECT_EQ(panel()->tool_unusable(12), 1);
}

TEST_F(BoardTest, ARowWhosePictureIsMissingHasNoButtonAndNoTool) {
    std::snprintf(g_full_rows[7].picture, sizeof g_full_rows[7].picture, "Rfun\\nothing.jpg");
    the_board.switch_panel(1);
    EXPECT_EQ(g_full_rows[7].button, nullptr);
    EXPECT_NE(g_full_rows[8].button, nullptr);
    panel()->pick_tool(7);
    EXPECT_EQ(tool(), nullptr);
}

TEST_F(BoardTest, DeferredToolSwaps) {
    the_board.switch_panel(1);
    ASSERT_EQ(tool()->name, "pentouch");
    shell.pen_reader = true;
    queue.post(NOTIFY_RECREATE_TOOL, 0);
    run_queue();
    ASSERT_NE(tool(), nullptr);
    EXPECT_EQ(tool()->name, "pentrel");  // the coloured-pen device came: pens switch class
    EXPECT_EQ(panel()->current_tool_index(), 0);

    tool()->request_drop();
    ASSERT_EQ(queue.keys(), (std::vector<std::uint32_t>{NOTIFY_DROP_TOOL}));
    EXPECT_NE(tool(), nullptr);  // dropped only when the queue runs
    run_queue();
    EXPECT_EQ(tool(), nullptr);
    EXPECT_EQ(panel()->current_tool_index(), -1);
    g_log.clear();
    queue.post(NOTIFY_RECREATE_TOOL, 0);  // no tool index: nothing is made
    run_queue();
    EXPECT_EQ(tool(), nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"panel.notify(262144)"}));
}

TEST_F(BoardTest, NotificationsReachThePanelThenTheTool) {
    the_board.switch_panel(1);
    g_log.clear();
    the_board.notify(nullptr, NOTIFY_PAGE, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"panel.notify(1024)", "pentouch.notify(1024)"}));
}

TEST_F(BoardTest, ToolButtonsFollowTheCurrentTool) {
    the_board.switch_panel(1);
    g_common_button_enum* b0 = g_full_rows[0].button;
    g_common_button_enum* b2 = g_full_rows[2].button;
    ASSERT_NE(b0, nullptr);
    EXPECT_EQ(b0->state(), BUTTON_SELECTED);
    EXPECT_EQ(b0->frame(), 4);  // P - 2 with six frames per look
    // A press on a tool button picks its tool.
    EXPECT_EQ(panel()->down(nullptr, b2->get_rect().left + 5, 10, frame_panel), 1);
    EXPECT_EQ(tool()->name, "pentouch");
    EXPECT_EQ(tool()->parameter, 3);
    EXPECT_EQ(b2->state(), BUTTON_SELECTED);
    EXPECT_EQ(b0->state(), BUTTON_IDLE);
    EXPECT_EQ(b0->frame(), 0);
    // A press on the selected button does nothing.
    EXPECT_EQ(panel()->down(nullptr, b2->get_rect().left + 5, 10, frame_panel), 0);
    EXPECT_EQ(panel()->current_tool_index(), 2);
    app_hint hint;
    EXPECT_EQ(panel()->hint(b2->get_rect().left + 1, 6, hint, frame_panel), 1);
    EXPECT_STREQ(hint.text, "FUN_BUT2");
    EXPECT_EQ(hint.x, (b2->get_rect().left + b2->get_rect().right) / 2);
    EXPECT_EQ(hint.y, b2->get_rect().bottom + 2);
    // No button presses during a view operation.
    app_ui().board_sub_mode = 2;
    EXPECT_EQ(panel()->down(nullptr, b0->get_rect().left + 5, 10, frame_panel), 0);
}

TEST_F(BoardTest, LooksChangeOnDoubleClickOnlyAndAreRemembered) {
    the_board.switch_panel(1);
    g_common_button_enum* b1 = g_full_rows[1].button;
    ASSERT_NE(b1, nullptr);
    ASSERT_EQ(b1->variant_count, 2);
    const int x = b1->get_rect().left + 5;
    EXPECT_EQ(panel()->down(nullptr, x, 10, frame_panel), 1);
    EXPECT_EQ(b1->variant, 0);
    g_log.clear();
    EXPECT_EQ(panel()->dblclk(nullptr, x, 10, frame_panel), 1);
    EXPECT_EQ(b1->variant, 1);
    EXPECT_EQ(b1->state(), BUTTON_SELECTED);
    EXPECT_EQ(b1->frame(), 6 + 4);
    EXPECT_EQ(g_log, (std::vector<std::string>{"colour dialog"}));  // a swatch button: the colour dialog
    EXPECT_EQ(queue.keys(), (std::vector<std::uint32_t>{NOTIFY_COLOR}));
    the_board.switch_panel(1);  // closes; the row keeps its look
    EXPECT_EQ(g_full_rows[1].remembered_look, 1);
    EXPECT_EQ(g_full_rows[1].button, nullptr);
    the_board.switch_panel(1);
    EXPECT_EQ(g_full_rows[1].button->variant, 1);
}

TEST_F(BoardTest, SwatchesOnlyWhenOneColourSetServesAllPens) {
    shell.same = false;
    the_board.switch_panel(1);
    EXPECT_FALSE(g_full_rows[0].button->swatch);
    the_board.switch_panel(1);
    shell.same = true;
    the_board.switch_panel(1);
    EXPECT_TRUE(g_full_rows[0].button->swatch);
    EXPECT_FALSE(g_full_rows[5].button->swatch);
    raster::packed_dib* buffer = raster::dib_create(400, 40, true, 0xFFFFFF);
    panel()->paint(buffer, {0, 0, 400, 40}, nullptr, frame_panel);
    const app_rect s = button_swatch_rect(*g_full_rows[0].button);
    EXPECT_EQ(raster::dib_get_pixel(buffer, s.left, s.top), 0x0000FFu);
    EXPECT_EQ(raster::dib_get_pixel(buffer, s.left - 1, s.top), 0u);
    // The current tool's button is framed inside its edge.
    const app_rect r = g_full_rows[0].button->get_rect();
    EXPECT_EQ(raster::dib_get_pixel(buffer, r.left + 1, r.bottom - 5), raster::rgb(0xD2, 0x62, 0x0C));
    raster::dib_free(buffer);
}

TEST_F(BoardTest, ButtonsDoNotLightUpWhileTheLeftButtonIsHeld) {
    the_board.switch_panel(1);
    g_common_button_enum* b5 = g_full_rows[5].button;
    const int x = b5->get_rect().left + 5;
    app_ui().button_down = true;
    EXPECT_EQ(panel()->move(nullptr, x, 10, frame_panel), 0);
    EXPECT_EQ(b5->state(), BUTTON_IDLE);
    app_ui().button_down = false;
    EXPECT_EQ(panel()->move(nullptr, x, 10, frame_panel), 1);
    EXPECT_EQ(b5->state(), BUTTON_LIGHTING);
    EXPECT_EQ(b5->frame(), 1);
    for (int i = 0; i < 5; ++i) panel()->timer(nullptr, APP_TIMER_FRAME, frame_panel);
    EXPECT_EQ(b5->state(), BUTTON_LIT);
    EXPECT_EQ(b5->frame(), 3);  // P - 3
    panel()->move(nullptr, 0, 100, frame_panel);
    EXPECT_EQ(b5->state(), BUTTON_FADING);
    for (int i = 0; i < 5; ++i) panel()->timer(nullptr, APP_TIMER_FRAME, frame_panel);
    EXPECT_EQ(b5->state(), BUTTON_IDLE);
    EXPECT_EQ(b5->frame(), 0);
}

TEST_F(BoardTest, ToolCursorIsLoadedOnPickAndDroppedWithTheTool) {
    ASSERT_TRUE(skins.write_strip("RES/cursor/pen.jpg", "RES/cursor/pena.bmp", 2, 32, 32, {0, 0, 8, 8}));
    set_tool_maker(tool_class::Rub, [](int) -> std::unique_ptr<kest_enum_class> {
        auto t = std::make_unique<FakeTool>("rub", 0);
        t->cursor = CURSOR_PEN;
        return t;
    });
    the_board.switch_panel(1);
    panel()->pick_tool(3);
    EXPECT_EQ(cursor.kind(), cursor_kind::Board);
    EXPECT_TRUE(cursor.board().loaded());
    EXPECT_EQ(cursor.board().hot_y(), 28);
    panel()->pick_tool(0);  // a tool with cursor -1 keeps the system cursor
    EXPECT_EQ(cursor.kind(), cursor_kind::None);
    EXPECT_FALSE(cursor.board().loaded());
    EXPECT_TRUE(cursor_host_fake.system_shown);
}

TEST_F(BoardTest, OverlayPaintNeedsADocumentWithPages) {
    the_board.switch_panel(1);
    g_log.clear();
    raster::packed_dib* buffer = raster::dib_create(64, 48, true, 0xFFFFFF);
    the_board.paint_overlay({0, 0, 64, 48}, buffer);
    EXPECT_TRUE(g_log.empty());
    raster::dib_free(buffer);
}

TEST(MultiLookButton, Operations) {
    g_common_button_enum b;
    ASSERT_EQ(b.adopt_masked(12, raster::dib_create(240, 20, true, 0),
                             raster::dib_create(240, 20, false, 255), 0, 0),
              1);
    b.variant_count = 2;
    button_set_look(b, 1);
    EXPECT_EQ(b.frame(), 6);
    button_set_look(b, 2);  // out of range: look 0
    EXPECT_EQ(b.variant, 0);
    EXPECT_EQ(b.frame(), 0);
    button_set_look(b, 1);
    button_set_offset(b, -9);
    EXPECT_EQ(b.frame(), 0);  // at least 0
    button_set_offset(b, 40);
    EXPECT_EQ(b.frame(), 11);  // clamped to the strip
    EXPECT_EQ(button_select(b, true), 1);
    EXPECT_EQ(b.frame(), 10);
    EXPECT_EQ(button_select(b, true), 0);
    EXPECT_EQ(button_animate(b), 0);  // selected buttons do not animate
}

}  // namespace
}  // namespace board
