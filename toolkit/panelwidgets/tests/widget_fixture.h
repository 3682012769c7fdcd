#pragma once
// The whiteboard shell started on the in-memory window system over a copy of the generated install
// tree, so that widgets load their real skins and work on the real document and view.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/clock.h"
#include "platform/gfx/fake_gfx.h"
#include "platform/registry.h"
#include "platform/whiteboard/wb_fake.h"
#include "toolkit/shell/app_shell.h"
#include "wbkit/base/app_config.h"
#include "wbkit/base/app_state.h"
#include "wbkit/base/app_system.h"
#include "wbkit/panels/kest_winbody.h"

class WidgetFixture : public ::testing::Test {
protected:
    static constexpr platform::wb::Rect SCREEN{0, 0, 1280, 800};

    void SetUp() override {
        namespace fs = std::filesystem;
        const char* stage = std::getenv("QB_STAGE_DIR");
        ASSERT_NE(stage, nullptr);
        m_root =
            fs::temp_directory_path() / ("toolkit_panelwidgets_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        for (const char* part : {"LAN", "RES", "WORK", "cd.lst"})
            fs::copy(fs::path(stage) / part, m_root / part, fs::copy_options::recursive);
        std::ofstream(m_root / "zr_conf.ini", std::ios::binary)
            << "[CONFIG]\nINI=QuillBoxPanelTest\nWHITE=1\nPPT_HIDE=0\nCOLOR_SAME=1\n";
        app_set_registry(&m_registry);
        m_graphics.set_screen(
            std::make_unique<platform::gfx::FakeSurface>(SCREEN.right, SCREEN.bottom, 0x00336699));
        app_set_program_folder((m_root.string() + "/").c_str());
        ::setenv("LC_ALL", "C", 1);
    }
    void TearDown() override {
        app_finish();
        app_set_system(nullptr);
        app_set_registry(nullptr);
        app_set_program_folder(nullptr);
        app_paths() = app_config_paths{};
        app_ui() = app_ui_state{};
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    bool start() { return app_start(m_system, "") == 1 && app_cfg().window; }
    platform::wb::FakeWindow* window() { return static_cast<platform::wb::FakeWindow*>(app_cfg().window); }
    app_win_body* frame() { return app_glb().panels->find(KEST_PANEL_FUN)->panel->frame(); }
    void drain_queue() { app_queue_state() = app_notify_queue{}; }
    bool queued(std::int32_t key) {
        const app_notify_queue& q = app_queue_state();
        for (int i = 0; i < q.count; ++i)
            if (q.keys[i] == key) return true;
        return false;
    }

    std::filesystem::path m_root;
    platform::ManualClock m_clock;
    platform::wb::FakeSystem m_system{m_clock, SCREEN};
    platform::MemoryRegistry m_registry;
    platform::gfx::FakeBackend m_graphics;
    platform::gfx::ScopedBackend m_installed{&m_graphics};
};
