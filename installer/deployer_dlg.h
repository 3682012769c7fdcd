#pragma once
// The installer's dialog: never seen, it picks the driver script for the running system, runs it and ends.

#include <string>

namespace platform::installer {
class DialogWindow;
class Launcher;
}  // namespace platform::installer

// Asks whether the operating system is 64-bit.
class SystemProbe {
public:
    virtual ~SystemProbe() = default;
    virtual bool is_64bit() const = 0;
};
SystemProbe& system_probe();

class CDeployerDlg {
public:
    // The scripts, relative to the program folder.
    static constexpr const char* SCRIPT_FOLDER_X32 = "driver/x32";
    static constexpr const char* SCRIPT_FOLDER_X64 = "driver/x64";
    static constexpr const char* SCRIPT_NAME = "Install driver.sh";
    // Longest path, terminator included, that the script and folder may have.
    static constexpr std::size_t MAX_PATH_CHARS = 260;
    static constexpr int IDD = 102;

    // `program_folder` ends with a '/'.
    CDeployerDlg(std::string program_folder, SystemProbe& probe, platform::installer::Launcher& launcher);

    // Runs the dialog; returns the end code (1 for OK).
    int DoModal();
    // What the framework calls once the window exists; also the body of DoModal's initialisation.
    bool OnInitDialog(platform::installer::DialogWindow& window);

    bool IsWow64() const;
    int InstallDriverX86();
    int InstallDriverX64();

    // The result of the script: 1 it ran and succeeded, 0 it could not be started or failed.
    int install_result() const { return m_install_result; }

private:
    int install_from(const char* folder);

    std::string m_program_folder;
    SystemProbe& m_probe;
    platform::installer::Launcher& m_launcher;
    int m_install_result = 0;
};
