#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "board/document/kest_file.h"
#include "board/page/kest_file_data.h"
#include "inkmere/inkmere_app.h"
#include "platform/clock.h"
#include "platform/gfx/fake_gfx.h"
#include "platform/memory.h"
#include "platform/registry.h"
#include "platform/whiteboard/wb_fake.h"
#include "toolkit/shell/app_shell.h"
#include "toolkit/tests/shell_fixture.h"
#include "wbkit/base/app_config.h"
#include "wbkit/base/app_state.h"
#include "wbkit/base/app_system.h"

namespace fs = std::filesystem;
namespace wb = platform::wb;

namespace {

constexpr wb::Rect SCREEN{0, 0, 1280, 800};
constexpr std::uint32_t DESKTOP = 0x336699;

// The generated install tree in a folder of its own with Inkmere's configuration file; the registry
// is in memory; the shell runs with Inkmere's variant.
class InkmereShellTest : public ShellFixture {
protected:
    InkmereShellTest()
        : ShellFixture(
              // WHITE is quillbox's; Inkmere goes by its command line only.
              ShellFixtureSetup("inkmere_shell", "INI=InkmereTest\nWHITE=1\n")
                  .on_screen(SCREEN, DESKTOP)
                  .with_variant(inkmere_variant())) {}
    std::uint32_t page_pixel() {
        window()->invalidate(nullptr);
        window()->update_now();
        const std::uint8_t* p = raster::dib_pixel_ptr(app_back_buffer(), SCREEN.right / 2, SCREEN.bottom / 2);
        return p ? (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0] : 0xFFFFFFFF;
    }
    fs::path write_file(const char* name, const std::string& bytes) {
        const fs::path path = m_root / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

}  // namespace

TEST_F(InkmereShellTest, StartsOverTheDesktopWithItsOwnClassTitleAndNoSettings) {
    const fs::path left_over = m_root / "WORK" / "temp" / "old.jpg";
    std::ofstream(left_over) << "x";
    ASSERT_EQ(start(), 1);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->title(), "Inkmere");
    EXPECT_EQ(app_set().white_board, 0);
    EXPECT_EQ(page_pixel(), DESKTOP);
    EXPECT_TRUE(window()->timer_running(TIMER_FRAME));
    EXPECT_FALSE(window()->timer_running(TIMER_SLIDESHOW));
    EXPECT_EQ(app_cfg().ppt_hide, 0);
    EXPECT_TRUE(fs::exists(left_over));  // the temporary folder is left alone
    // The class is Inkmere's: quillbox's is still free.
    EXPECT_FALSE(m_system.single_instance(INKMERE_WINDOW_CLASS)->claim());
    EXPECT_TRUE(m_system.single_instance(APP_WINDOW_CLASS)->claim());
    // Nothing is saved: no document or picture, no autosave, no settings in the registry.
    app_glb().document->set_modified(true);
    for (const char* name : {"lesson.kqb", "page.jpg", "page.bmp"}) {
        EXPECT_EQ(app_glb().document->save((m_root / name).c_str()), 0) << name;
        EXPECT_FALSE(fs::exists(m_root / name)) << name;
    }
    EXPECT_TRUE(app_glb().document->dirty());
    EXPECT_EQ(app_save_temporary(), 0);
    app_finish();
    const std::string key = std::string(APP_REG_BASE_KEY) + "InkmereTest";
    EXPECT_FALSE(m_registry.key_exists(platform::RegistryRoot::LocalMachine, key));
    EXPECT_FALSE(fs::exists(m_root / "WORK" / "temp" / "20260101-000000.jpg"));
}

TEST_F(InkmereShellTest, WhiteStartsOnAWhitePageAndTheModeMessageSwitches) {
    ASSERT_EQ(start("-white"), 1);
    EXPECT_EQ(app_set().white_board, 1);
    EXPECT_EQ(page_pixel(), 0xFFFFFFu);
    window()->show(wb::Show::Minimize);
    const int raised = window()->raised();
    const int waited = m_system.waited_ms();
    window()->deliver(WM_BOARD_SETMODE, 0, 0);
    EXPECT_EQ(m_system.waited_ms() - waited, 500);  // hidden for the capture that long
    EXPECT_EQ(app_set().white_board, 0);
    EXPECT_EQ(page_pixel(), DESKTOP);
    EXPECT_EQ(window()->show_state() & 1, 1);  // shown again
    EXPECT_GT(window()->raised(), raised);
    window()->deliver(WM_BOARD_SETMODE, 1, 0);
    EXPECT_EQ(app_set().white_board, 1);
    EXPECT_EQ(page_pixel(), 0xFFFFFFu);
}

TEST_F(InkmereShellTest, ScreenStartsOverTheDesktop) {
    ASSERT_EQ(start("-screen"), 1);
    EXPECT_EQ(app_set().white_board, 0);
    EXPECT_EQ(page_pixel(), DESKTOP);
}

TEST_F(InkmereShellTest, ASecondStartIsAnsweredAfterItsRequestRan) {
    ASSERT_EQ(start("-white"), 1);
    auto second = m_system.single_instance(INKMERE_WINDOW_CLASS);
    ASSERT_FALSE(second->claim());
    std::intptr_t answer = -1;
    ASSERT_TRUE(second->call_running(wb::InstanceRequest{WM_BOARD_SETMODE, 0, 0}, &answer));
    EXPECT_EQ(app_set().white_board, 0);  // already switched when the call returns
    // A start without options only shows the running board, which keeps its mode; a minimised board
    // comes back as it was.
    const int shown = window()->show_state();
    window()->show(wb::Show::Minimize);
    ASSERT_TRUE(second->send_to_running(wb::InstanceRequest{0, 0, 0}));
    EXPECT_EQ(app_set().white_board, 0);
    EXPECT_EQ(window()->show_state(), shown);
    EXPECT_GE(window()->raised(), 1);
    ASSERT_TRUE(second->call_running(wb::InstanceRequest{wb::WM_CLOSE, 1, 0}, &answer));
    EXPECT_EQ(window(), nullptr);
    EXPECT_TRUE(m_system.quit_asked());
}

TEST_F(InkmereShellTest, ACorruptDocumentFailsToOpenWhileTheProgramRunsOn) {
    ASSERT_EQ(start("-white"), 1);
    board::kest_file* doc = app_glb().document;
    ASSERT_NE(doc, nullptr);
    const int pages = doc->pages()->count();
    const char* source = std::getenv("QB_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const fs::path seeds = fs::path(source) / "fuzz" / "corpus" / "fuzz_kqb_read";
    std::ifstream in(seeds / "short-zlib-record", std::ios::binary);
    const std::string zlib_record((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(zlib_record.empty());
    for (const fs::path& path :
         {write_file("bad_record.kqb", zlib_record), write_file("garbage.kqb", std::string(300, '\xA5')),
          write_file("empty.kqb", "")}) {
        SCOPED_TRACE(path.filename().string());
        EXPECT_EQ(doc->open(path.c_str()), 0);
        EXPECT_EQ(app_glb().document, doc);
        EXPECT_EQ(doc->pages()->count(), pages);
        ASSERT_NE(window(), nullptr);
        EXPECT_TRUE(window()->is_alive());
    }
    EXPECT_TRUE(m_system.boxes().empty());
    EXPECT_FALSE(m_system.quit_asked());
    // It still takes requests.
    window()->deliver(WM_BOARD_SETMODE, 0, 0);
    EXPECT_EQ(page_pixel(), DESKTOP);
}

TEST_F(InkmereShellTest, TheUndoStoreIsSizedFromThePhysicalMemory) {
    ASSERT_EQ(start(), 1);
    const undo_budget expected = inkmere_undo_budget(platform::physical_memory_bytes());
    board::undo_manager* undo = app_glb().document->undo_store();
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->total_limit(), expected.total_limit);
    EXPECT_EQ(undo->capacity(), 3);
    app_glb().document->new_document();
    EXPECT_EQ(app_glb().document->undo_store()->total_limit(), expected.total_limit);
}
