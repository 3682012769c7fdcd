#pragma once
// The whiteboard shell on the in-memory window system, over a copy of the generated install tree in a
// folder of this test's own, with the registry in memory and a fake screen. Each test fixture of the
// shell, its panels, dialogs and input, and of the older program, starts from here and gives only what
// differs: its configuration file, screen, shell variant and whether the in-memory dialogs are used.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "platform/clock.h"
#include "platform/gfx/fake_gfx.h"
#include "platform/registry.h"
#include "platform/whiteboard/wb_dialogs_fake.h"
#include "platform/whiteboard/wb_fake.h"
#include "toolkit/dialogs/app_dlg.h"
#include "toolkit/dialogs/app_file_dialogs.h"
#include "toolkit/shell/app_shell.h"
#include "toolkit/shell/app_variant.h"
#include "wbkit/base/app_config.h"
#include "wbkit/base/app_state.h"
#include "wbkit/base/app_system.h"

struct ShellFixtureSetup {
    ShellFixtureSetup(const char* folder_name, std::string conf_body)
        : folder(folder_name), conf(std::move(conf_body)) {}
    ShellFixtureSetup& on_screen(platform::wb::Rect rect, std::uint32_t colour) {
        screen = rect;
        desktop = colour;
        return *this;
    }
    ShellFixtureSetup& with_dialogs() {
        dialogs = true;
        return *this;
    }
    ShellFixtureSetup& with_variant(const app_variant& v) {
        variant = v;
        return *this;
    }
    ShellFixtureSetup& clock_at(platform::TickMs start) {
        clock_start = start;
        return *this;
    }

    const char* folder;  // the start of the test folder's name
    std::string conf;    // the body of zr_conf.ini after "[CONFIG]"
    platform::wb::Rect screen{0, 0, 1280, 800};
    std::uint32_t desktop = 0x00336699;  // the fake screen, 0x00RRGGBB
    bool dialogs = false;                // the in-memory dialog host and file chooser
    std::optional<app_variant> variant;  // the shell's variant while the test runs
    platform::TickMs clock_start = 0;
};

class ShellFixture : public ::testing::Test {
protected:
    explicit ShellFixture(ShellFixtureSetup setup)
        : m_setup(std::move(setup)), m_clock{m_setup.clock_start}, m_system{m_clock, m_setup.screen} {}

    void SetUp() override {
        namespace fs = std::filesystem;
        const char* stage = std::getenv("QB_STAGE_DIR");
        ASSERT_NE(stage, nullptr);
        // Other builds run the same tests at the same time: the folder is this run's alone.
        m_root =
            fs::temp_directory_path() / (std::string(m_setup.folder) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                         "_" + std::to_string(std::random_device{}()));
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        for (const char* part : {"LAN", "RES", "WORK", "cd.lst"})
            fs::copy(fs::path(stage) / part, m_root / part, fs::copy_options::recursive);
        write_conf(m_setup.conf);
        app_set_registry(&m_registry);
        m_graphics.set_screen(std::make_unique<platform::gfx::FakeSurface>(
            m_setup.screen.right, m_setup.screen.bottom, m_setup.desktop));
        app_set_program_folder((m_root.string() + "/").c_str());
        if (m_setup.dialogs) {
            app_set_dialog_host(&m_host);
            app_set_file_chooser(&m_chooser);
        }
        ::setenv("LC_ALL", "C", 1);
        if (m_setup.variant) app_set_variant(*m_setup.variant);
    }
    void TearDown() override {
        app_finish();
        if (m_setup.variant) app_set_variant(app_variant{});
        if (m_setup.dialogs) {
            app_set_dialog_host(nullptr);
            app_set_file_chooser(nullptr);
        }
        app_set_system(nullptr);
        app_set_registry(nullptr);
        app_set_program_folder(nullptr);
        app_paths() = app_config_paths{};
        app_ui() = app_ui_state{};
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    void write_conf(const std::string& body) {
        std::ofstream(m_root / "zr_conf.ini", std::ios::binary) << "[CONFIG]\n" << body;
    }
    int start(const std::string& command_line = "") { return app_start(m_system, command_line); }
    platform::wb::FakeWindow* window() { return static_cast<platform::wb::FakeWindow*>(app_cfg().window); }
    void deliver(std::uint32_t msg, std::uintptr_t w = 0, std::intptr_t l = 0) {
        ASSERT_NE(window(), nullptr);
        window()->deliver(msg, w, l);
    }
    std::string path(const std::string& relative) const { return (m_root / relative).string(); }

    ShellFixtureSetup m_setup;
    std::filesystem::path m_root;
    platform::ManualClock m_clock;
    platform::wb::FakeSystem m_system;
    platform::MemoryRegistry m_registry;
    platform::gfx::FakeBackend m_graphics;
    platform::gfx::ScopedBackend m_installed{&m_graphics};
    platform::wb::FakeDialogHost m_host;
    platform::wb::FakeFileChooser m_chooser;
};
