#include "installer/deployer_app.h"

#include "installer/deployer_dlg.h"
#include "platform/debug_log.h"
#include "platform/installer/launcher.h"
#include "platform/installer/system.h"

bool CDeployerApp::InitInstance() {
    const std::string self = platform::installer::program_path().string();
    const std::size_t slash = self.rfind('/');
    if (slash == std::string::npos) {
        platform::debug_output("The program folder is unknown");
        m_exit_code = 1;
        return false;
    }
    m_program_folder = self.substr(0, slash + 1);
    CDeployerDlg dlg(m_program_folder, system_probe(), platform::installer::system_launcher());
    dlg.DoModal();
    m_exit_code = dlg.install_result() == 1 ? 0 : 1;
    return false;
}
