#pragma once
// A whiteboard started on the in-memory window system over a copy of the generated install tree,
// with the in-memory dialog host and file chooser in place.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "board/document/kest_file.h"
#include "platform/clock.h"
#include "platform/gfx/fake_gfx.h"
#include "platform/registry.h"
#include "platform/whiteboard/wb_dialogs_fake.h"
#include "platform/whiteboard/wb_fake.h"
#include "toolkit/dialogs/app_dlg.h"
#include "toolkit/dialogs/app_file_dialogs.h"
#include "toolkit/shell/app_shell.h"
#include "wbkit/base/app_config.h"
#include "wbkit/base/app_state.h"
#include "wbkit/base/app_system.h"

namespace dialog_test {

namespace fs = std::filesystem;
namespace wb = platform::wb;

constexpr wb::Rect SCREEN{0, 0, 1280, 800};
constexpr std::uint32_t BOARD_COLOUR = 0x00336699;  // the fake screen, 0x00RRGGBB

class DialogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const char* stage = std::getenv("QB_STAGE_DIR");
        ASSERT_NE(stage, nullptr);
        m_root = fs::temp_directory_path() /
                 ("toolkit_dialogs_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        for (const char* part : {"LAN", "RES", "WORK", "cd.lst"})
            fs::copy(fs::path(stage) / part, m_root / part, fs::copy_options::recursive);
        fs::create_directories(m_root / "WORK/save");
        fs::create_directories(m_root / "WORK/background");
        write_conf("INI=DialogsTest\nWHITE=1\nPPT_HIDE=0\nCOLOR_SAME=1\n");
        app_set_registry(&m_registry);
        m_graphics.set_screen(
            std::make_unique<platform::gfx::FakeSurface>(SCREEN.right, SCREEN.bottom, BOARD_COLOUR));
        app_set_program_folder((m_root.string() + "/").c_str());
        app_set_dialog_host(&m_host);
        app_set_file_chooser(&m_chooser);
        ::setenv("LC_ALL", "C", 1);
    }
    void TearDown() override {
        app_finish();
        app_set_dialog_host(nullptr);
        app_set_file_chooser(nullptr);
        app_set_system(nullptr);
        app_set_registry(nullptr);
        app_set_program_folder(nullptr);
        app_paths() = app_config_paths{};
        app_ui() = app_ui_state{};
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    void write_conf(const std::string& body) {
        std::ofstream(m_root / "zr_conf.ini", std::ios::binary) << "[CONFIG]\n" << body;
    }
    int start() { return app_start(m_system, ""); }
    wb::FakeWindow* window() { return static_cast<wb::FakeWindow*>(app_cfg().window); }
    board::kest_file* doc() { return app_glb().document; }
    void deliver(std::uint32_t msg, std::uintptr_t w = 0, std::intptr_t l = 0) {
        ASSERT_NE(window(), nullptr);
        window()->deliver(msg, w, l);
    }
    std::string path(const std::string& relative) const { return (m_root / relative).string(); }
    void touch(const std::string& relative) const { std::ofstream(m_root / relative) << "x"; }

    fs::path m_root;
    platform::ManualClock m_clock;
    wb::FakeSystem m_system{m_clock, SCREEN};
    platform::MemoryRegistry m_registry;
    platform::gfx::FakeBackend m_graphics;
    platform::gfx::ScopedBackend m_installed{&m_graphics};
    wb::FakeDialogHost m_host;
    wb::FakeFileChooser m_chooser;
};

}  // namespace dialog_test
