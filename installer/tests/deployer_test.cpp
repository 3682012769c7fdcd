#include "installer/deployer_app.h"
#include "installer/deployer_dlg.h"
#include "platform/debug_log.h"
#include "platform/installer/dialog.h"
#include "platform/installer/launcher.h"
#include "platform/installer/system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;
using platform::installer::OpenResult;

namespace {

class FixedProbe final : public SystemProbe {
public:
    explicit FixedProbe(bool is64) : m_is64(is64) {}
    bool is_64bit() const override { return m_is64; }

private:
    bool m_is64;
};

class RecordingLauncher final : public platform::installer::Launcher {
public:
    OpenResult open_script(const fs::path& script, const fs::path& folder) override {
        ++calls;
        last_script = script.string();
        last_folder = folder.string();
        return result;
    }
    OpenResult result{true, platform::installer::OPEN_OK};
    int calls = 0;
    std::string last_script, last_folder;
};

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_text(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

fs::path fresh_dir(const std::string& name) {
    const fs::path d = fs::current_path() / "installer_tmp" / name;
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

bool wait_for_file(const fs::path& p, int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!fs::exists(p)) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((fs::path(folder) / program).c_str(), X_OK) == 0) return true;
    return false;
}

fs::path stage_dir() {
    return fs::path(std::getenv("QB_STAGE_DIR"));
}

}  // namespace

TEST(DeployerDlg, PicksTheScriptForTheSystemsWordSize) {
    struct Case {
        bool is64;
        const char* line;
        const char* folder;
    };
    for (const Case& c :
         {Case{true, "64 bit System", "driver/x64"}, Case{false, "32 bit System", "driver/x32"}}) {
        SCOPED_TRACE(c.line);
        FixedProbe probe(c.is64);
        RecordingLauncher launcher;
        platform::ScopedCapture capture;
        CDeployerDlg dlg("/opt/board dir/", probe, launcher);
        EXPECT_EQ(dlg.DoModal(), platform::installer::DIALOG_OK);
        EXPECT_TRUE(capture.contains(c.line));
        EXPECT_EQ(launcher.calls, 1);
        EXPECT_EQ(launcher.last_folder, std::string("/opt/board dir/") + c.folder);
        EXPECT_EQ(launcher.last_script, std::string("/opt/board dir/") + c.folder + "/Install driver.sh");
        EXPECT_EQ(dlg.install_result(), 1);
    }
}

TEST(DeployerDlg, AFailedStartIsLoggedWithItsCode) {
    FixedProbe probe(true);
    RecordingLauncher launcher;
    launcher.result = {false, platform::installer::OPEN_FILE_NOT_FOUND};
    platform::ScopedCapture capture;
    CDeployerDlg dlg("/nowhere/", probe, launcher);
    EXPECT_EQ(dlg.InstallDriverX64(), 0);
    EXPECT_TRUE(capture.contains("The Return Error Code:2"));
}

TEST(DeployerDlg, AnOverlongPathIsRefusedWithoutStarting) {
    FixedProbe probe(false);
    RecordingLauncher launcher;
    platform::ScopedCapture capture;
    // 260 characters in all is one too many for the script path with its terminator.
    const std::string tail = "driver/x32/Install driver.sh";
    std::string folder(CDeployerDlg::MAX_PATH_CHARS - tail.size(), 'a');
    folder.front() = '/';
    folder.back() = '/';
    CDeployerDlg dlg(folder, probe, launcher);
    EXPECT_EQ(dlg.InstallDriverX86(), 0);
    EXPECT_EQ(launcher.calls, 0);
    EXPECT_TRUE(capture.contains("too long"));

    CDeployerDlg shorter(folder.substr(1), probe, launcher);  // 259 characters fit
    EXPECT_EQ(shorter.InstallDriverX86(), 1);
}

TEST(DeployerDlg, TheDialogStaysHiddenAndHasNoTaskbarButton) {
    platform::installer::DialogTemplate tpl{320,      201, "Deployer",
                                            "SimSun", 9,   "Installing the touch device driver..."};
    bool checked = false;
    const int code = platform::installer::run_modal_dialog(tpl, [&](platform::installer::DialogWindow& w) {
        EXPECT_GT(w.width_px(), 320);  // dialog units are wider than pixels at any usual font
        EXPECT_GT(w.height_px(), 201);
        EXPECT_TRUE(w.save_picture((fs::current_path() / "deployer_dialog.png").string()));
        w.set_icons();
        w.hide_at_bottom();
        w.set_tool_window();
        EXPECT_TRUE(w.has_icon());
        EXPECT_TRUE(w.is_tool_window());
        EXPECT_FALSE(w.is_visible());
        w.end(platform::installer::DIALOG_OK);
        EXPECT_FALSE(w.is_visible());
        checked = true;
    });
    EXPECT_TRUE(checked);
    EXPECT_EQ(code, platform::installer::DIALOG_OK);
}

TEST(SystemLauncher, ReportsAMissingFolderOrScript) {
    const fs::path d = fresh_dir("launcher");
    auto& launcher = platform::installer::system_launcher();
    EXPECT_EQ(launcher.open_script(d / "none/Install driver.sh", d / "none").error,
              platform::installer::OPEN_PATH_NOT_FOUND);
    EXPECT_EQ(launcher.open_script(d / "Install driver.sh", d).error,
              platform::installer::OPEN_FILE_NOT_FOUND);
}

TEST(SystemProbe, KnowsTheUsualMachines) {
    using platform::installer::machine_is_64bit;
    EXPECT_TRUE(machine_is_64bit("x86_64"));
    EXPECT_TRUE(machine_is_64bit("aarch64"));
    EXPECT_FALSE(machine_is_64bit("i686"));
    EXPECT_FALSE(machine_is_64bit("armv7l"));
    EXPECT_FALSE(machine_is_64bit(""));
}

// The real program, copied into a folder whose name has a space and shell characters, with a stand-in
// script that records how it was started and ends with the code it is given.
TEST(Deployer, RunsTheScriptFromItsFolderAndEndsWithItsResult) {
    const fs::path d = fresh_dir("a b $HOME;`x`");
    fs::copy_file(stage_dir() / "Deployer", d / "Deployer");
    const std::string arch = platform::installer::os_is_64bit() ? "x64" : "x32";
    const fs::path folder = d / "driver" / arch;
    for (const int code : {0, 3}) {
        SCOPED_TRACE(code);
        const std::string stand_in =
            "sleep 0.2\n"
            "pwd > started\n"
            "printf '%s\\n' \"$0\" >> started\n"
            "exit " +
            std::to_string(code) + "\n";
        for (const char* a : {"x32", "x64"}) write_text(d / "driver" / a / "Install driver.sh", stand_in);
        fs::remove(folder / "started");
        // It ends after the script, and only a script that succeeded counts as installed.
        EXPECT_EQ(platform::installer::run_and_wait({(d / "Deployer").string()}, d), code == 0 ? 0 : 1);
        EXPECT_EQ(read_text(folder / "started"),
                  folder.string() + "\n" + (folder / "Install driver.sh").string() + "\n");
    }
}

TEST(Deployer, WithoutTheDriverFolderEndsWithACodeAndALine) {
    const fs::path d = fresh_dir("no driver");
    fs::copy_file(stage_dir() / "Deployer", d / "Deployer");
    const fs::path log = d / "debug.log";
    setenv("QB_DEBUG_LOG", log.c_str(), 1);
    const int code = platform::installer::run_and_wait({(d / "Deployer").string()}, d);
    unsetenv("QB_DEBUG_LOG");
    EXPECT_EQ(code, 1);
    const std::string text = read_text(log);
    EXPECT_NE(text.find("bit System"), std::string::npos);
    EXPECT_NE(text.find("The Return Error Code:3"), std::string::npos);
}

// The real program and driver folder in `d`, run by the shell with `command` (in `d`); stdout and stderr
// go to the files "out" and "err" there. Returns the exit code.
int run_staged_deployer(const fs::path& d, const std::string& command) {
    fs::copy_file(stage_dir() / "Deployer", d / "Deployer");
    fs::copy(stage_dir() / "driver", d / "driver", fs::copy_options::recursive);
    return platform::installer::run_and_wait({"/bin/sh", "-c", command + " >out 2>err"}, d);
}

TEST(Deployer, AUserWhoCannotInstallGetsAFailureNotSuccess) {
    const fs::path d = fresh_dir("not root");
    // Not root, and no way to ask for it.
    write_text(d / "bin" / "id", "#!/bin/sh\necho 1000\n");
    fs::permissions(d / "bin" / "id", fs::perms::owner_all);
    fs::create_symlink("/usr/bin/dirname", d / "bin" / "dirname");
    const std::string path = (d / "bin").string();
    EXPECT_EQ(run_staged_deployer(d, "env -u DESTDIR PATH='" + path + "' ./Deployer"), 1);
    EXPECT_NE(read_text(d / "err").find("run as root"), std::string::npos) << read_text(d / "err");
    EXPECT_EQ(read_text(d / "out").find("installed"), std::string::npos);
}

// The same as a real user, not through a stand-in: as root the check drops to nobody, otherwise it
// already is one. The folder lies in /tmp, which that user can reach.
TEST(Deployer, ARealUserWithoutRightsGetsAFailure) {
    const bool root = ::geteuid() == 0;
    if (root && !fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "setpriv is needed to drop root";
    char templ[] = "/tmp/qb-deployer-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    const fs::path d = templ;
    fs::permissions(d, fs::perms::all);
    const std::string as_user = root ? "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const int code = run_staged_deployer(d, "env -u DESTDIR -u DISPLAY " + as_user + "./Deployer");
    const std::string out = read_text(d / "out"), err = read_text(d / "err");
    fs::remove_all(d);
    EXPECT_EQ(code, 1) << err;
    EXPECT_EQ(out.find("installed"), std::string::npos) << out;
    // With a way to ask for root the script hands over to it, which has no one to ask here.
    if (!on_path("pkexec")) {
        EXPECT_NE(err.find("run as root"), std::string::npos) << err;
    }
}

TEST(Deployer, WithoutADisplayItInstallsAndSaysWhatAndWhere) {
    const fs::path d = fresh_dir("no display");
    const fs::path root = d / "root";
    EXPECT_EQ(run_staged_deployer(
                  d, "env -u DISPLAY -u QT_QPA_PLATFORM DESTDIR='" + root.string() + "' ./Deployer"),
              0)
        << read_text(d / "err");
    const std::string out = read_text(d / "out");
    EXPECT_NE(out.find("installed 70-touchboard.rules in " + (root / "etc/udev/rules.d").string()),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("installed touchboard-modules.conf in " + (root / "etc/modules-load.d").string()),
              std::string::npos)
        << out;
    EXPECT_TRUE(fs::exists(root / "etc/udev/rules.d/70-touchboard.rules"));
    EXPECT_TRUE(fs::exists(root / "etc/modules-load.d/touchboard-modules.conf"));
}

// The dialog is never seen, so a display that does not answer (a stale DISPLAY of a closed session)
// does not keep the script from being started.
TEST(Deployer, StartsTheScriptWhenTheDisplayDoesNotAnswer) {
    const fs::path d = fresh_dir("dead display");
    fs::copy_file(stage_dir() / "Deployer", d / "Deployer");
    for (const char* arch : {"x32", "x64"})
        write_text(d / "driver" / arch / "Install driver.sh", "echo > started\n");
    // A display number that no server holds.
    char name[32] = ":990";
    for (int n = 990; n > 900; --n) {
        char socket[64], lock[64];
        std::snprintf(socket, sizeof socket, "/tmp/.X11-unix/X%d", n);
        std::snprintf(lock, sizeof lock, "/tmp/.X%d-lock", n);
        std::snprintf(name, sizeof name, ":%d", n);
        if (!fs::exists(socket) && !fs::exists(lock)) break;
    }
    const char* display = std::getenv("DISPLAY");
    const char* platform_name = std::getenv("QT_QPA_PLATFORM");
    const std::string saved_display = display ? display : "",
                      saved_platform = platform_name ? platform_name : "";
    setenv("DISPLAY", name, 1);
    unsetenv("QT_QPA_PLATFORM");
    const int code = platform::installer::run_and_wait({(d / "Deployer").string()}, d);
    if (display)
        setenv("DISPLAY", saved_display.c_str(), 1);
    else
        unsetenv("DISPLAY");
    if (platform_name) setenv("QT_QPA_PLATFORM", saved_platform.c_str(), 1);
    EXPECT_EQ(code, 0);
    const std::string arch = platform::installer::os_is_64bit() ? "x64" : "x32";
    EXPECT_TRUE(wait_for_file(d / "driver" / arch / "started", 10));
}

TEST(DriverScript, IsValidShellAndInstallsBelowAGivenRoot) {
    const fs::path script = stage_dir() / "driver/x64/Install driver.sh";
    ASSERT_TRUE(fs::exists(script));
    for (const char* arch : {"x32", "x64"}) {
        EXPECT_EQ(platform::installer::run_and_wait(
                      {"/bin/sh", "-n", (stage_dir() / "driver" / arch / "Install driver.sh").string()}, "/"),
                  0);
    }

    const fs::path root = fresh_dir("root with space");
    EXPECT_EQ(platform::installer::run_and_wait({"/bin/sh", script.string(), "--root", root.string()}, "/"),
              0);
    const std::string rules = read_text(root / "etc/udev/rules.d/70-touchboard.rules");
    EXPECT_NE(rules.find("ATTRS{idVendor}==\"2300\""), std::string::npos);
    EXPECT_NE(rules.find("*:AAAA:BBBB.*"), std::string::npos);
    EXPECT_NE(rules.find("KERNEL==\"uinput\""), std::string::npos);
    EXPECT_NE(rules.find("KERNEL==\"uhid\""), std::string::npos);
    EXPECT_NE(read_text(root / "etc/modules-load.d/touchboard-modules.conf").find("uinput"),
              std::string::npos);

    const fs::path other = fresh_dir("destdir");
    setenv("DESTDIR", other.c_str(), 1);
    EXPECT_EQ(platform::installer::run_and_wait({"/bin/sh", script.string()}, "/"), 0);
    unsetenv("DESTDIR");
    EXPECT_TRUE(fs::exists(other / "etc/udev/rules.d/70-touchboard.rules"));

    EXPECT_EQ(platform::installer::run_and_wait({"/bin/sh", script.string(), "--bogus"}, "/"), 2);
}

TEST(DriverScript, IsLaidOutByTheInstall) {
    const fs::path prefix = fresh_dir("prefix");
    ASSERT_EQ(
        platform::installer::run_and_wait({std::getenv("QB_CMAKE"), "--install", std::getenv("QB_BINARY_DIR"),
                                           "--component", "driver", "--prefix", prefix.string()},
                                          "/"),
        0);
    EXPECT_TRUE(fs::exists(prefix / "Deployer"));
    for (const char* arch : {"x32", "x64"}) {
        const fs::path s = prefix / "driver" / arch / "Install driver.sh";
        ASSERT_TRUE(fs::exists(s));
        EXPECT_NE(fs::status(s).permissions() & fs::perms::owner_exec, fs::perms::none);
        EXPECT_TRUE(fs::exists(prefix / "driver" / arch / "70-touchboard.rules"));
    }
}
