#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "board/document/kest_file.h"
#include "inkmere/inkmere_app.h"
#include "platform/clock.h"
#include "platform/gfx/fake_gfx.h"
#include "platform/registry.h"
#include "platform/whiteboard/wb_dialogs_fake.h"
#include "platform/whiteboard/wb_fake.h"
#include "toolkit/dialogs/app_dlg.h"
#include "toolkit/dialogs/app_file_dialogs.h"
#include "toolkit/dialogs/app_save_flow.h"
#include "toolkit/dialogs/dlg_msg.h"
#include "toolkit/hints/kest_hotspot.h"
#include "toolkit/shell/app_shell.h"
#include "toolkit/tests/shell_fixture.h"
#include "wbkit/base/app_config.h"
#include "wbkit/base/app_state.h"
#include "wbkit/base/app_system.h"

namespace fs = std::filesystem;
namespace wb = platform::wb;
using Host = wb::FakeDialogHost;
using Chooser = wb::FakeFileChooser;

namespace {

constexpr wb::Rect SCREEN{0, 0, 1280, 800};
constexpr std::uint32_t DESKTOP = 0x336699;
// The message dialog: a 410 x 200 skin centred on the window; picture buttons of 34 x 24 at
// (336, 5) and (371, 5) in its client area.
constexpr int DLG_X = (1280 - 410) / 2, DLG_Y = (800 - 200) / 2;
constexpr int LEFT_X = 336 + 17, RIGHT_X = 371 + 17, BUTTON_Y = 5 + 12;

// Inkmere on the in-memory window system, with the in-memory dialog host and file chooser.
class InkmereDialogsTest : public ShellFixture {
protected:
    InkmereDialogsTest()
        : ShellFixture(ShellFixtureSetup("inkmere_dialogs", "INI=InkmereDialogs\n")
                           .on_screen(SCREEN, DESKTOP)
                           .with_dialogs()
                           .with_variant(inkmere_variant())) {}
    static std::vector<Host::Step> click(int x, int y) {
        return {Host::mouse(wb::WM_LBUTTONDOWN, x, y), Host::mouse(wb::WM_LBUTTONUP, x, y)};
    }
};

}  // namespace

TEST_F(InkmereDialogsTest, AQuestionHasYesAndNoPictureButtonsAndTheCallersText) {
    ASSERT_EQ(start("-white"), 1);
    dlg_msg_class dialog;
    ASSERT_EQ(dialog.setup_text(window(), "Remove this page?", true), 1);
    EXPECT_STREQ(dialog.text(), "Remove this page?");
    EXPECT_STREQ(dialog.title(), "Message");
    struct Place {
        int button, left, top;
    };
    for (const Place& p : {Place{0, 336, 5}, Place{1, 371, 5}}) {
        const app_common_button_move* b = dialog.button(p.button);
        ASSERT_NE(b, nullptr) << p.button;
        EXPECT_EQ(b->frame_count(), 4);
        EXPECT_EQ(b->get_rect(), (app_rect{p.left, p.top, p.left + 34, p.top + 24}));
    }
    // Without the question flag: one close button where "no" would be.
    dlg_msg_class notice;
    ASSERT_EQ(notice.setup_text(window(), "Done.", false), 1);
    ASSERT_NE(notice.button(0), nullptr);
    EXPECT_EQ(notice.button(0)->get_rect(), (app_rect{371, 5, 405, 29}));
    EXPECT_EQ(notice.button(1), nullptr);
}

TEST_F(InkmereDialogsTest, TheRunnerAnswersByButtonOrKeyAndDoesNothingWithoutText) {
    ASSERT_EQ(start("-white"), 1);
    struct Case {
        bool question;
        std::vector<Host::Step> script;
        int expected;
    };
    const std::vector<Case> cases = {
        {true, click(LEFT_X, BUTTON_Y), 1},
        {true, click(RIGHT_X, BUTTON_Y), 0},
        {true, {Host::key(wb::vk::RETURN)}, 1},
        {true, {Host::key(wb::vk::ESCAPE)}, 0},
        {false, click(RIGHT_X, BUTTON_Y), 1},  // the close button is the first and only one
        {false, {Host::key(wb::vk::ESCAPE)}, 0},
        // Pressed on "yes" and let go elsewhere still answers yes.
        {true,
         {Host::mouse(wb::WM_LBUTTONDOWN, LEFT_X, BUTTON_Y), Host::mouse(wb::WM_LBUTTONUP, 200, 150)},
         1},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        m_host.add_script(cases[i].script);
        EXPECT_EQ(dlg_msg_ask(window(), "Sure?", cases[i].question), cases[i].expected) << i;
    }
    EXPECT_EQ(m_host.ran_out(), 0);
    ASSERT_EQ(m_host.runs(), static_cast<int>(cases.size()));
    EXPECT_EQ(m_host.rects()[0], (wb::Rect{DLG_X, DLG_Y, DLG_X + 410, DLG_Y + 200}));
    for (const char* empty : {"", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(dlg_msg_ask(window(), empty, true), 0);
        EXPECT_EQ(dlg_msg_ask(window(), empty, false), 0);
    }
    EXPECT_EQ(m_host.runs(), static_cast<int>(cases.size()));
    EXPECT_FALSE(app_ui().modal);
}

TEST_F(InkmereDialogsTest, TheTypedQuestionsAskWithTheirTextAndAMissingTextIsNotShown) {
    ASSERT_EQ(start("-white"), 1);
    m_host.add_script({Host::key(wb::vk::RETURN)});
    EXPECT_EQ(dlg_msg_run(window(), DLG_MSG_DELETE), 1);
    EXPECT_EQ(m_host.runs(), 1);
    // The text drawn is the language file's: the dialog paints darker text in its text rectangle.
    bool text_drawn = false;
    for (int y = 60; y < 80 && !text_drawn; ++y)
        for (int x = 18; x < 200 && !text_drawn; ++x) text_drawn = (m_host.presented(x, y) & 0xFF) < 0x80;
    EXPECT_TRUE(text_drawn);
    // Without its text the question cannot be put; the caller decides what that means.
    std::ofstream(m_root / "LAN" / "enu" / "c_main.xml", std::ios::binary)
        << "<?xml version=\"1.0\"?><root><app><appname1>Inkmere</appname1></app></root>";
    app_finish();
    ASSERT_EQ(start("-white"), 1);
    EXPECT_EQ(dlg_msg_run(window(), DLG_MSG_EXIT), APP_DLG_NOT_SHOWN);
    EXPECT_EQ(m_host.runs(), 1);
}

TEST_F(InkmereDialogsTest, TheCloseRequestAsksTheExitQuestionAndNoKeepsTheInk) {
    ASSERT_EQ(start("-white"), 1);
    board::kest_file* doc = app_glb().document;
    doc->set_modified(true);
    auto second = m_system.single_instance(INKMERE_WINDOW_CLASS);
    ASSERT_FALSE(second->claim());
    std::intptr_t alive = -1;
    m_host.add_script(click(RIGHT_X, BUTTON_Y));
    ASSERT_TRUE(second->call_running(wb::InstanceRequest{wb::WM_CLOSE, 1, 0}, &alive));
    EXPECT_EQ(alive, 1);  // answered after the question
    EXPECT_EQ(m_host.runs(), 1);
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(doc->dirty());
    EXPECT_FALSE(m_system.quit_asked());
    // Nothing is offered for saving: the program has no writer and no save dialog.
    m_host.add_script(click(LEFT_X, BUTTON_Y));
    ASSERT_TRUE(second->call_running(wb::InstanceRequest{wb::WM_CLOSE, 1, 0}, &alive));
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(window(), nullptr);
    EXPECT_TRUE(m_system.quit_asked());
    EXPECT_TRUE(m_chooser.requests().empty());
    EXPECT_EQ(m_host.ran_out(), 0);
}

TEST_F(InkmereDialogsTest, ASecondCloseWhileTheQuestionIsOpenIsAskedAfterIt) {
    ASSERT_EQ(start("-white"), 1);
    auto second = m_system.single_instance(INKMERE_WINDOW_CLASS);
    ASSERT_FALSE(second->claim());
    std::intptr_t inner_alive = -1;
    int runs_inside = -1;
    auto third = m_system.single_instance(INKMERE_WINDOW_CLASS);
    m_host.add_script(
        {Host::act([&] {
             ASSERT_TRUE(third->call_running(wb::InstanceRequest{wb::WM_CLOSE, 1, 0}, &inner_alive));
             runs_inside = m_host.runs();
         }),
         Host::key(wb::vk::ESCAPE)});
    m_host.add_script({Host::key(wb::vk::RETURN)});
    std::intptr_t alive = -1;
    ASSERT_TRUE(second->call_running(wb::InstanceRequest{wb::WM_CLOSE, 1, 0}, &alive));
    EXPECT_EQ(inner_alive, 1);  // not a dialog inside the dialog
    EXPECT_EQ(runs_inside, 1);
    EXPECT_EQ(alive, 1);
    ASSERT_NE(window(), nullptr);
    m_system.loop().pump();
    EXPECT_EQ(m_host.runs(), 2);
    EXPECT_EQ(window(), nullptr);
}

TEST_F(InkmereDialogsTest, AMinimisedBoardComesBackBeforeItAsks) {
    ASSERT_EQ(start("-white"), 1);
    window()->show(wb::Show::Minimize);
    const int raised = window()->raised();
    int state_while_asking = -1;
    int raised_while_asking = -1;
    m_host.add_script({Host::act([&] {
                           state_while_asking = window()->show_state();
                           raised_while_asking = window()->raised();
                       }),
                       Host::key(wb::vk::ESCAPE)});
    window()->deliver(wb::WM_CLOSE, 1, 0);
    EXPECT_EQ(state_while_asking, wb::SHOW_STATE_NORMAL);
    EXPECT_GT(raised_while_asking, raised);
    ASSERT_NE(window(), nullptr);
}

TEST_F(InkmereDialogsTest, ACloseWithoutTheQuestionOrWithoutTheSkinStillCloses) {
    ASSERT_EQ(start("-white"), 1);
    window()->deliver(wb::WM_CLOSE, 0, 0);
    EXPECT_EQ(m_host.runs(), 0);
    EXPECT_EQ(window(), nullptr);
    app_finish();
    // A question that cannot be shown does not lock the board open.
    fs::remove(m_root / "RES" / "dlg" / "msg" / "yes.jpg");
    ASSERT_EQ(start("-white"), 1);
    window()->deliver(wb::WM_CLOSE, 1, 0);
    EXPECT_EQ(m_host.runs(), 0);
    EXPECT_EQ(window(), nullptr);
}

TEST_F(InkmereDialogsTest, OnlyTheOpenDialogExistsAndItOffersDocumentsFromTheProgramFolder) {
    ASSERT_EQ(start("-white"), 1);
    std::ofstream(m_root / "lesson.kqb") << "x";
    char chosen[APP_PATH_CHARS] = "unchanged";
    m_chooser.add_answer(Chooser::pick((m_root / "lesson.kqb").string(), 2));
    ASSERT_EQ(app_open_image_dialog(window(), chosen, sizeof chosen), 1);
    EXPECT_EQ(std::string(chosen), (m_root / "lesson.kqb").string());
    ASSERT_EQ(m_chooser.requests().size(), 1u);
    const wb::FileRequest& request = m_chooser.requests()[0];
    EXPECT_FALSE(request.save);
    EXPECT_EQ(request.folder, m_root.string() + "/");
    const std::vector<std::string> expected = {"*.*",        "KQB(*.kqb)",   "BMP(*.bmp)", "GIF(*.gif)",
                                               "JPG(*.jpg)", "JPEG(*.jpeg)", "PCX(*.pcx)", "PNG(*.png)",
                                               "PSD(*.psd)", "RLE(*.rle)",   "TGA(*.tga)", "TIF(*.tif)"};
    ASSERT_EQ(request.filters.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(request.filters[i].description, expected[i]);
    EXPECT_EQ(request.filters[1].pattern, "*.kqb");
    // No save or add-picture dialog: nothing is shown and the buffer stays.
    std::strcpy(chosen, "proposal.jpg");
    EXPECT_EQ(app_save_dialog(chosen, sizeof chosen, window()), wb::DIALOG_NOT_SHOWN);
    EXPECT_EQ(app_add_image_dialog(window(), chosen, sizeof chosen), wb::DIALOG_NOT_SHOWN);
    EXPECT_STREQ(chosen, "proposal.jpg");
    EXPECT_EQ(app_import_background(window()), 0);
    EXPECT_EQ(app_save_as(window()), -1);
    EXPECT_EQ(m_chooser.requests().size(), 1u);
    EXPECT_FALSE(app_ui().modal);
}

TEST_F(InkmereDialogsTest, TheCaptureMinimisesWaitsHalfASecondAndRestoresMaximised) {
    ASSERT_EQ(start("-white"), 1);
    const std::size_t before = window()->shows().size();
    const int waited = m_system.waited_ms();
    window()->deliver(WM_BOARD_SETMODE, 0, 0);
    EXPECT_EQ(m_system.waited_ms() - waited, 500);
    const std::vector<wb::Show> shows(window()->shows().begin() + static_cast<std::ptrdiff_t>(before),
                                      window()->shows().end());
    ASSERT_GE(shows.size(), 2u);
    EXPECT_EQ(shows[0], wb::Show::Minimize);
    EXPECT_EQ(shows[1], wb::Show::Maximize);
    EXPECT_NE(window()->show_state(), wb::SHOW_STATE_MINIMIZED);
    // Going white needs no capture.
    const std::size_t white_before = window()->shows().size();
    window()->deliver(WM_BOARD_SETMODE, 1, 0);
    for (std::size_t i = white_before; i < window()->shows().size(); ++i)
        EXPECT_NE(window()->shows()[i], wb::Show::Minimize);
}

namespace {
int g_mini_bar_asked = 0;
int mini_bar_hint(int, int, int, app_hint* out) {
    ++g_mini_bar_asked;
    if (out) std::strcpy(out->text, "mini");
    return 1;
}
}  // namespace

TEST_F(InkmereDialogsTest, TheHintsNeverAskAMiniBar) {
    ASSERT_EQ(start("-white"), 1);
    app_hotspot().set_provider(0, mini_bar_hint);
    g_mini_bar_asked = 0;
    app_hotspot().on_move(0, window(), 640, 400);
    EXPECT_EQ(g_mini_bar_asked, 0);
    EXPECT_NE(app_hotspot().current(), 0);
    // A held button blocks the bubble even with the mini bar's flag set.
    app_ui().button_down = true;
    app_ui().mini_bar_shown = true;
    EXPECT_EQ(app_hotspot().on_move(0, window(), 10, 10), 0);
    app_ui().button_down = false;
    app_ui().mini_bar_shown = false;
}
