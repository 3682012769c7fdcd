#pragma once
// The installer program: finds its own folder, runs the hidden dialog and ends.

#include <string>

class CDeployerApp {
public:
    // Always false: the program ends when the dialog ends, without a message loop.
    bool InitInstance();

    const std::string& program_folder() const { return m_program_folder; }
    // 0 when the driver script ran and succeeded, 1 when it could not be started or failed.
    int exit_code() const { return m_exit_code; }

private:
    std::string m_program_folder;  // ends with '/'
    int m_exit_code = 1;
};
