#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "raster/formats/image_files.h"
#include "toolkit/dialogs/app_save_flow.h"
#include "toolkit/dialogs/dlg_msg.h"

using namespace dialog_test;
using Host = wb::FakeDialogHost;
using Chooser = wb::FakeFileChooser;

namespace {

// Message dialog geometry: a 410 x 200 skin centred on the 1280 x 800 window, caption buttons of
// 90 x 30 centred at x 103 and 309 on the line y 160.
constexpr int DLG_X = (1280 - 410) / 2, DLG_Y = (800 - 200) / 2;
constexpr int YES_X = 103, NO_X = 309, BUTTON_Y = 160;

struct RuleCase {
    const char* path;
    int index;
    const char* expected;
};

// Skins are JPEG pictures: their colours come back within a few levels.
bool near(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d < -6 || d > 6) return false;
    }
    return true;
}

}  // namespace

TEST(ExtensionRule, SaveFilterCases) {
    const RuleCase cases[] = {
        {"a", 1, "a.jpg"},
        {"a.", 1, "a.jpg"},
        {"a.JPG", 1, "a.JPG"},
        {"a.kqb", 1, "a.kqb.jpg"},  // the save dialog yields a picture name, always
        {"a.", 0, "a"},
        {"a", 0, "a"},
        {"a", 2, "a"},  // no such description
        {"dir.x/a", 1, "dir.x/a.jpg"},
    };
    for (const RuleCase& c : cases)
        EXPECT_EQ(app_append_filter_extension(c.path, app_save_filters(), c.index), c.expected) << c.path;
}

TEST(ExtensionRule, DescriptionsAndEveryListedExtension) {
    EXPECT_EQ(app_filter_extension("JPG(*.jpg)"), ".jpg");
    EXPECT_EQ(app_filter_extension("JPEG(*.jpeg)"), ".jpeg");
    EXPECT_EQ(app_filter_extension("*.*"), "");    // no ")"
    EXPECT_EQ(app_filter_extension("X(*.)"), "");  // a lone "." would make every path look right
    EXPECT_EQ(app_filter_extension("none"), "");
    // A path ending in any listed extension stays, whatever the index.
    EXPECT_EQ(app_append_filter_extension("p.Png", app_image_filters(), 4), "p.Png");
    EXPECT_EQ(app_append_filter_extension("p", app_image_filters(), 4), "p.jpg");
    EXPECT_EQ(app_append_filter_extension("p", app_image_filters(), 1), "p");  // "*.*" adds nothing
}

TEST(ExtensionRule, ABufferWithoutRoomIsLeftAlone) {
    char buffer[8] = "abcdef";
    EXPECT_EQ(app_append_filter_extension(buffer, sizeof buffer, app_save_filters(), 1), 0);
    EXPECT_STREQ(buffer, "abcdef");
    char roomy[16] = "abcdef";
    EXPECT_EQ(app_append_filter_extension(roomy, sizeof roomy, app_save_filters(), 1), 1);
    EXPECT_STREQ(roomy, "abcdef.jpg");
}

// ---- the message dialog

TEST_F(DialogFixture, EnterAnswersYesAndEscapeNo) {
    ASSERT_EQ(start(), 1);
    m_host.add_script({Host::key(wb::vk::RETURN)});
    EXPECT_EQ(dlg_msg_run(window(), DLG_MSG_DELETE), 1);
    m_host.add_script({Host::key(wb::vk::ESCAPE)});
    EXPECT_EQ(dlg_msg_run(window(), DLG_MSG_DELETE), 0);
    EXPECT_EQ(m_host.ran_out(), 0);
    ASSERT_EQ(m_host.rects().size(), 2u);
    EXPECT_EQ(m_host.rects()[0], (wb::Rect{DLG_X, DLG_Y, DLG_X + 410, DLG_Y + 200}));
    EXPECT_EQ(app_dialogs().count(), 0);
    EXPECT_FALSE(app_ui().modal);
}

TEST_F(DialogFixture, AButtonPressCountsWhereverItIsLetGo) {
    ASSERT_EQ(start(), 1);
    bool modal_inside = false;
    m_host.add_script({Host::act([&] { modal_inside = app_ui().modal; }),
                       Host::mouse(wb::WM_LBUTTONDOWN, YES_X, BUTTON_Y), Host::mouse(wb::WM_MOUSEMOVE, 5, 5),
                       Host::mouse(wb::WM_LBUTTONUP, 5, 5)});
    EXPECT_EQ(dlg_msg_run(window(), DLG_MSG_SAVE), 1);
    EXPECT_TRUE(modal_inside);
    m_host.add_script(
        {Host::mouse(wb::WM_LBUTTONDOWN, NO_X, BUTTON_Y), Host::mouse(wb::WM_LBUTTONUP, 400, 190)});
    EXPECT_EQ(dlg_msg_run(window(), DLG_MSG_SAVE), 0);
    // A release with no button pressed answers nothing.
    m_host.add_script(
        {Host::mouse(wb::WM_LBUTTONDOWN, 200, 100), Host::mouse(wb::WM_LBUTTONUP, YES_X, BUTTON_Y)});
    EXPECT_EQ(dlg_msg_run(window(), DLG_MSG_SAVE), 0);
    EXPECT_EQ(m_host.ran_out(), 1);
}

TEST_F(DialogFixture, WhileAButtonIsHeldTheOtherDoesNotLightUp) {
    ASSERT_EQ(start(), 1);
    dlg_msg_class dialog;
    ASSERT_EQ(dialog.setup(window(), DLG_MSG_EXIT), 1);
    app_common_button_move* no = dialog.button(1);
    ASSERT_NE(no, nullptr);
    int held_over_no = -1, free_over_no = -1;
    m_host.add_script(
        {Host::mouse(wb::WM_LBUTTONDOWN, YES_X, BUTTON_Y), Host::mouse(wb::WM_MOUSEMOVE, NO_X, BUTTON_Y),
         Host::act([&] { held_over_no = no->state(); }), Host::mouse(wb::WM_LBUTTONUP, NO_X, BUTTON_Y)});
    // The release answers for the button pressed, so only that one may look active meanwhile.
    EXPECT_EQ(app_dlg_run(dialog, window()), 1);
    EXPECT_EQ(held_over_no, 0);
    dlg_msg_class again;
    ASSERT_EQ(again.setup(window(), DLG_MSG_EXIT), 1);
    m_host.add_script({Host::mouse(wb::WM_MOUSEMOVE, NO_X, BUTTON_Y),
                       Host::act([&] { free_over_no = again.button(1)->state(); }),
                       Host::key(wb::vk::ESCAPE)});
    EXPECT_EQ(app_dlg_run(again, window()), 0);
    EXPECT_EQ(free_over_no, 1);
}

TEST_F(DialogFixture, CaptionButtonsHoverInAndOutOnTheTimer) {
    ASSERT_EQ(start(), 1);
    dlg_msg_class dialog;
    ASSERT_EQ(dialog.setup(window(), DLG_MSG_EXIT), 1);
    app_common_button_move* yes = dialog.button(0);
    ASSERT_NE(yes, nullptr);
    EXPECT_EQ(yes->frame_count(), 4);
    std::vector<std::pair<int, int>> seen;
    auto note = [&] { seen.emplace_back(yes->state(), yes->frame()); };
    m_host.add_script({Host::mouse(wb::WM_MOUSEMOVE, YES_X, BUTTON_Y), Host::act(note), Host::timer(),
                       Host::act(note), Host::timer(), Host::act(note), Host::mouse(wb::WM_MOUSEMOVE, 5, 5),
                       Host::act(note), Host::timer(), Host::act(note), Host::key(wb::vk::ESCAPE)});
    EXPECT_EQ(app_dlg_run(dialog, window()), 0);
    // In: state 1 on frame 1, held at frame 1 (count - 3) as state 2; out: back to frame 0, state 0.
    const std::vector<std::pair<int, int>> expected = {{1, 1}, {2, 1}, {2, 1}, {3, 1}, {0, 0}};
    EXPECT_EQ(seen, expected);
    EXPECT_STREQ(dialog.text(), "Close the whiteboard?");
}

TEST_F(DialogFixture, TheBackdropIsTheBoardTheSkinAndTheTitle) {
    write_conf("INI=DialogsTest\nWHITE=0\nPPT_HIDE=0\n");
    ASSERT_EQ(start(), 1);
    window()->invalidate(nullptr);
    window()->update_now();
    m_host.add_script({Host::key(wb::vk::ESCAPE)});
    EXPECT_EQ(dlg_msg_run(window(), DLG_MSG_DELETE), 0);
    ASSERT_EQ(m_host.presented_width(), 410);
    EXPECT_EQ(m_host.presented(0, 0), BOARD_COLOUR);          // the mask's rounded corner shows the board
    EXPECT_TRUE(near(m_host.presented(200, 150), 0xDDE6EE));  // the skin
    EXPECT_EQ(m_host.presented(10, 25), 0x606060u);           // the title "Message"
    EXPECT_EQ(m_host.presented(20, 65), 0x404040u);           // the question
    EXPECT_FALSE(near(m_host.presented(YES_X, BUTTON_Y), 0xDDE6EE));  // a button
}

TEST_F(DialogFixture, AMissingSkinShowsNothingAndSaysSo) {
    ASSERT_EQ(start(), 1);
    fs::remove(m_root / "RES/dlg/msg/but.jpg");
    EXPECT_EQ(dlg_msg_run(window(), DLG_MSG_DELETE), APP_DLG_NOT_SHOWN);
    EXPECT_EQ(m_host.runs(), 0);
    EXPECT_FALSE(app_ui().modal);
    fs::remove(m_root / "RES/dlg/msg/back.jpg");
    EXPECT_EQ(dlg_msg_run(window(), DLG_MSG_DELETE), APP_DLG_NOT_SHOWN);
    app_set_dialog_host(nullptr);
    EXPECT_EQ(dlg_msg_run(window(), DLG_MSG_DELETE), APP_DLG_NOT_SHOWN);
}

TEST_F(DialogFixture, ASecondDialogOfARunningIdIsRefused) {
    ASSERT_EQ(start(), 1);
    int inner = 99;
    m_host.add_script(
        {Host::act([&] { inner = dlg_msg_run(window(), DLG_MSG_SAVE); }), Host::key(wb::vk::RETURN)});
    EXPECT_EQ(dlg_msg_run(window(), DLG_MSG_DELETE), 1);
    EXPECT_EQ(inner, APP_DLG_NOT_SHOWN);
    EXPECT_EQ(m_host.runs(), 1);
    EXPECT_EQ(app_dialogs().count(), 0);
    EXPECT_FALSE(app_ui().modal);
}

TEST_F(DialogFixture, ACloseRequestDuringADialogWaitsForItsEnd) {
    ASSERT_EQ(start(), 1);
    m_host.add_script({Host::act([&] { deliver(wb::WM_CLOSE, 1); }), Host::act([&] {
                           EXPECT_NE(window(), nullptr);
                           EXPECT_TRUE(window()->is_alive());
                       }),
                       Host::key(wb::vk::ESCAPE)});
    EXPECT_EQ(dlg_msg_run(window(), DLG_MSG_DELETE), 0);
    ASSERT_NE(window(), nullptr);
    // The close runs now, with its own question; "yes" closes.
    m_host.add_script({Host::key(wb::vk::RETURN)});
    m_system.loop().pump();
    EXPECT_EQ(m_host.runs(), 2);
    EXPECT_EQ(window(), nullptr);
    EXPECT_TRUE(m_system.quit_asked());
}

TEST_F(DialogFixture, TheExitQuestionRefusedKeepsTheWindow) {
    ASSERT_EQ(start(), 1);
    m_host.add_script({Host::key(wb::vk::ESCAPE)});
    deliver(wb::WM_CLOSE, 1);
    EXPECT_NE(window(), nullptr);
    // Without its skin the question cannot stop the close button.
    fs::remove(m_root / "RES/dlg/msg/back.jpg");
    deliver(wb::WM_CLOSE, 1);
    EXPECT_EQ(window(), nullptr);
}

// ---- questions that keep the ink

TEST_F(DialogFixture, AnUnshownSaveQuestionOffersTheSave) {
    ASSERT_EQ(start(), 1);
    doc()->set_modified(true);
    fs::remove(m_root / "RES/dlg/msg/back.jpg");
    m_chooser.add_answer(Chooser::cancelled());
    EXPECT_EQ(app_ask_and_save(window()), 0);  // cancelled after the (implied) yes: stop
    ASSERT_EQ(m_chooser.requests().size(), 1u);
    EXPECT_TRUE(m_chooser.requests()[0].save);
    m_chooser.add_answer(Chooser::pick(path("WORK/save/kept")));
    EXPECT_EQ(app_ask_and_save(window()), 1);
    EXPECT_TRUE(fs::exists(m_root / "WORK/save/kept.jpg"));
    EXPECT_FALSE(doc()->dirty());
}

TEST_F(DialogFixture, DecliningTheSaveGoesOnAndNoChangesAsksNothing) {
    ASSERT_EQ(start(), 1);
    EXPECT_EQ(app_ask_and_save(window()), 1);
    EXPECT_EQ(m_host.runs(), 0);
    doc()->set_modified(true);
    m_host.add_script({Host::key(wb::vk::ESCAPE)});
    EXPECT_EQ(app_ask_and_save(window()), 1);
    EXPECT_TRUE(m_chooser.requests().empty());
}

TEST_F(DialogFixture, AFailedSaveStopsAndKeepsTheChanges) {
    ASSERT_EQ(start(), 1);
    doc()->set_modified(true);
    // A folder that takes no new files.
    m_host.add_script({Host::key(wb::vk::RETURN)});
    m_chooser.add_answer(Chooser::pick("/proc/self/board.jpg"));
    EXPECT_EQ(app_ask_and_save(window()), 0);
    EXPECT_TRUE(doc()->dirty());
    // No chooser: the save cannot be offered, so nothing goes on either.
    app_set_file_chooser(nullptr);
    m_host.add_script({Host::key(wb::vk::RETURN)});
    EXPECT_EQ(app_ask_and_save(window()), 0);
    EXPECT_EQ(app_save_as(window()), -1);
    // Nor does the window close on it.
    m_host.add_script({Host::key(wb::vk::RETURN)});
    deliver(wb::WM_CLOSE, 1);
    EXPECT_NE(window(), nullptr);
    EXPECT_TRUE(doc()->dirty());
}

// ---- the file dialogs

TEST_F(DialogFixture, TheOpenDialogRemembersFolderAndFilter) {
    ASSERT_EQ(start(), 1);
    fs::create_directories(m_root / "pics");
    touch("pics/one.png");
    char chosen[APP_PATH_CHARS] = "unchanged";
    m_chooser.add_answer(Chooser::pick(path("pics/one.png"), 7));
    ASSERT_EQ(app_open_image_dialog(window(), chosen, sizeof chosen), 1);
    EXPECT_EQ(std::string(chosen), path("pics/one.png"));
    const wb::FileRequest& first = m_chooser.requests()[0];
    EXPECT_FALSE(first.save);
    EXPECT_EQ(first.folder, app_cfg().work_folder);
    EXPECT_EQ(first.filter_index, 1);
    EXPECT_EQ(first.title, "Open picture");
    ASSERT_EQ(first.filters.size(), 11u);
    EXPECT_EQ(first.filters[0].pattern, "*.*");

    std::strcpy(chosen, "unchanged");
    m_chooser.add_answer(Chooser::cancelled());
    EXPECT_EQ(app_open_image_dialog(window(), chosen, sizeof chosen), 0);
    EXPECT_STREQ(chosen, "unchanged");
    const wb::FileRequest& second = m_chooser.requests()[1];
    EXPECT_EQ(second.folder, path("pics") + "/");
    EXPECT_EQ(second.filter_index, 7);
    EXPECT_EQ(second.file_name, "one.png");
    // The add dialog keeps its own record and starts in the background folder.
    m_chooser.add_answer(Chooser::cancelled());
    EXPECT_EQ(app_add_image_dialog(window(), chosen, sizeof chosen), 0);
    EXPECT_EQ(m_chooser.requests()[2].folder, app_cfg().background_folder);
    EXPECT_EQ(m_chooser.requests()[2].title, "Choose a background picture");  // what the import asks for
    EXPECT_FALSE(app_ui().modal);
}

TEST_F(DialogFixture, TheOpenDialogsTakeOnlyRegularFilesThatFit) {
    ASSERT_EQ(start(), 1);
    touch("plain.bmp");
    fs::create_directories(m_root / "folder.bmp");
    ASSERT_EQ(::mkfifo(path("pipe.bmp").c_str(), 0600), 0);
    fs::create_symlink(m_root / "plain.bmp", m_root / "link.bmp");
    char chosen[APP_PATH_CHARS] = "unchanged";
    m_chooser.add_answer(Chooser::pick(path("pipe.bmp")));
    m_chooser.add_answer(Chooser::pick(path("folder.bmp")));
    m_chooser.add_answer(Chooser::pick(path("missing.bmp")));
    m_chooser.add_answer(Chooser::pick(path("link.bmp")));
    EXPECT_EQ(app_open_image_dialog(window(), chosen, sizeof chosen), 1);
    EXPECT_EQ(m_chooser.refused_answers(), 3);
    EXPECT_EQ(std::string(chosen), path("link.bmp"));
    // A path longer than the caller's buffer is refused, never cut.
    char small[16] = "unchanged";
    m_chooser.add_answer(Chooser::pick(path("plain.bmp")));
    EXPECT_EQ(app_open_image_dialog(window(), small, sizeof small), 0);
    EXPECT_STREQ(small, "unchanged");
    EXPECT_EQ(m_chooser.refused_answers(), 4);
    // No chooser: nothing shown, nothing changed.
    app_set_file_chooser(nullptr);
    EXPECT_EQ(app_add_image_dialog(window(), chosen, sizeof chosen), wb::DIALOG_NOT_SHOWN);
}

TEST_F(DialogFixture, TheSaveDialogNamesAPictureAndAsksBeforeReplacing) {
    ASSERT_EQ(start(), 1);
    char proposal[APP_PATH_CHARS];
    ASSERT_EQ(app_autosave_name(proposal, sizeof proposal, 0), 1);
    const std::string offered = fs::path(proposal).filename().string();
    touch("WORK/save/lesson.kqb.jpg");
    char name[APP_PATH_CHARS];
    std::strcpy(name, proposal);
    m_chooser.add_answer(Chooser::pick(path("WORK/save/lesson.kqb"), 1, false));  // "no, keep it"
    m_chooser.add_answer(Chooser::pick(path("WORK/save/lesson.")));
    ASSERT_EQ(app_save_dialog(name, sizeof name, window()), 1);
    EXPECT_EQ(std::string(name), path("WORK/save/lesson.jpg"));
    EXPECT_EQ(m_chooser.replace_questions(), 1);  // on the name the file would get
    const wb::FileRequest& request = m_chooser.requests()[0];
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.file_name, offered);
    EXPECT_EQ(request.folder, app_cfg().save_folder);
    ASSERT_EQ(request.filters.size(), 1u);
    EXPECT_EQ(request.filters[0].description, "JPG(*.jpg)");

    // The replaced one is the confirmed one; a target that is not a regular file is refused.
    fs::create_directories(m_root / "WORK/save/dir.jpg");
    std::strcpy(name, proposal);
    m_chooser.add_answer(Chooser::pick(path("WORK/save/dir.jpg")));
    m_chooser.add_answer(Chooser::pick(path("nosuchfolder/x.jpg")));
    m_chooser.add_answer(Chooser::pick(path("WORK/save/lesson.kqb"), 1, true));
    ASSERT_EQ(app_save_dialog(name, sizeof name, window()), 1);
    EXPECT_EQ(std::string(name), path("WORK/save/lesson.kqb.jpg"));
    EXPECT_EQ(m_chooser.refused_answers(), 2);
    EXPECT_EQ(m_chooser.requests()[1].folder, path("WORK/save") + "/");

    // A cancel leaves the proposal; so does a name that would not fit once its extension is added.
    std::strcpy(name, proposal);
    m_chooser.add_answer(Chooser::cancelled());
    EXPECT_EQ(app_save_dialog(name, sizeof name, window()), 0);
    EXPECT_STREQ(name, proposal);
    std::string tight = path("WORK/save/a");
    std::vector<char> buffer(tight.size() + 2);
    std::strcpy(buffer.data(), tight.c_str());
    m_chooser.add_answer(Chooser::pick(tight));
    EXPECT_EQ(app_save_dialog(buffer.data(), buffer.size(), window()), 0);
    EXPECT_EQ(std::string(buffer.data()), tight);
}

TEST_F(DialogFixture, TheKeyboardComesWithTheSaveDialogAndGoesWithIt) {
    m_system.programs()["onboard"] = "/usr/bin/onboard";
    ASSERT_EQ(start(), 1);
    char name[APP_PATH_CHARS] = "x.jpg";
    m_chooser.on_open = [&](const wb::FileRequest&) {
        m_system.foreign_windows()["onboard"] = wb::FakeSystem::ForeignWindow{77, wb::SHOW_STATE_NORMAL};
    };
    m_chooser.add_answer(Chooser::cancelled());
    EXPECT_EQ(app_save_dialog(name, sizeof name, window()), 0);
    ASSERT_EQ(m_system.started().size(), 1u);
    EXPECT_EQ(m_system.started()[0][0], "/usr/bin/onboard");
    ASSERT_EQ(m_system.closed_foreign().size(), 1u);
    // Open before the dialog: not started again, and still closed after it.
    m_chooser.add_answer(Chooser::cancelled());
    EXPECT_EQ(app_save_dialog(name, sizeof name, window()), 0);
    EXPECT_EQ(m_system.started().size(), 1u);
    EXPECT_EQ(m_system.closed_foreign().size(), 2u);
}

TEST_F(DialogFixture, ImportingABackgroundTakesTheChosenPicture) {
    ASSERT_EQ(start(), 1);
    raster::packed_dib* picture = raster::dib_create(64, 48, true, raster::rgb(10, 200, 30));
    ASSERT_EQ(raster::img_write_bmp(path("WORK/background/green.bmp").c_str(), picture), 1);
    raster::dib_free(picture);
    m_chooser.add_answer(Chooser::pick(path("WORK/background/green.bmp")));
    EXPECT_EQ(app_import_background(window()), 1);
    m_chooser.add_answer(Chooser::cancelled());
    EXPECT_EQ(app_import_background(window()), 0);
    touch("WORK/background/broken.bmp");
    m_chooser.add_answer(Chooser::pick(path("WORK/background/broken.bmp")));
    EXPECT_EQ(app_import_background(window()), 0);
}
