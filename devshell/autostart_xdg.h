#pragma once
// The autostart entry as the desktop keeps it: $XDG_CONFIG_HOME/autostart/touchhost.desktop.

#include <filesystem>
#include <string>

#include "devshell/shell_ports.h"

namespace devshell {

// The program path as one argument of a desktop entry's Exec key: quoted, with the characters the
// format reserves escaped, so a folder with blanks or quotes cannot split or change the command.
std::string desktop_exec_quote(const std::string& path);

class XdgAutostart final : public AutostartPort {
public:
    // `config_home` empty: $XDG_CONFIG_HOME, else ~/.config.
    explicit XdgAutostart(std::filesystem::path config_home = {});
    bool add(const std::filesystem::path& program) override;
    bool remove() override;
    std::filesystem::path entry() const { return m_config / "autostart" / "touchhost.desktop"; }

private:
    std::filesystem::path m_config;
};

}  // namespace devshell
