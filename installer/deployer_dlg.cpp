#include "installer/deployer_dlg.h"

#include "platform/debug_log.h"
#include "platform/installer/dialog.h"
#include "platform/installer/launcher.h"
#include "platform/installer/system.h"

#include <cstdio>

namespace {

class OsProbe final : public SystemProbe {
public:
    bool is_64bit() const override { return platform::installer::os_is_64bit(); }
};

}  // namespace

SystemProbe& system_probe() {
    static OsProbe probe;
    return probe;
}

CDeployerDlg::CDeployerDlg(std::string program_folder, SystemProbe& probe,
                           platform::installer::Launcher& launcher)
    : m_program_folder(std::move(program_folder)), m_probe(probe), m_launcher(launcher) {}

int CDeployerDlg::DoModal() {
    platform::installer::DialogTemplate tpl;
    tpl.width_du = 320;
    tpl.height_du = 201;
    tpl.caption = "Deployer";
    tpl.font_family = "SimSun";
    tpl.font_points = 9;
    tpl.placeholder = "Installing the touch device driver...";
    return platform::installer::run_modal_dialog(
        tpl, [this](platform::installer::DialogWindow& window) { OnInitDialog(window); });
}

bool CDeployerDlg::OnInitDialog(platform::installer::DialogWindow& window) {
    window.set_icons();
    window.hide_at_bottom();
    window.set_tool_window();
    if (IsWow64()) {
        platform::debug_output("64 bit System");
        m_install_result = InstallDriverX64();
    } else {
        platform::debug_output("32 bit System");
        m_install_result = InstallDriverX86();
    }
    window.end(platform::installer::DIALOG_OK);
    return true;
}

bool CDeployerDlg::IsWow64() const {
    return m_probe.is_64bit();
}

int CDeployerDlg::InstallDriverX86() {
    return install_from(SCRIPT_FOLDER_X32);
}
int CDeployerDlg::InstallDriverX64() {
    return install_from(SCRIPT_FOLDER_X64);
}

int CDeployerDlg::install_from(const char* folder_name) {
    const std::string folder = m_program_folder + folder_name;
    const std::string script = folder + "/" + SCRIPT_NAME;
    if (script.size() >= MAX_PATH_CHARS) {
        // The paths were meant for fixed buffers; refuse rather than cut them short.
        platform::debug_output("The driver path is too long: " + script);
        return 0;
    }
    const platform::installer::OpenResult r = m_launcher.open_script(script, folder);
    char line[64];
    if (!r.started) {
        std::snprintf(line, sizeof line, "The Return Error Code:%d", r.error);
        platform::debug_output(line);
        return 0;
    }
    if (r.exit_status != 0) {
        // The script says why on its own error output.
        std::snprintf(line, sizeof line, "The driver script failed: %d", r.exit_status);
        platform::debug_output(line);
        return 0;
    }
    return 1;
}
