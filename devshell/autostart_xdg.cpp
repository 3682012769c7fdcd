#include "devshell/autostart_xdg.h"

#include <cstdlib>
#include <system_error>

#include "platform/registry.h"

namespace devshell {

std::string desktop_exec_quote(const std::string& path) {
    // Inside the quotes '"', '`', '$' and '\' take a backslash; then the value's own escape doubles every
    // backslash, and '%' (a field code) is doubled.
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (char c : quoted) {
        if (c == '\\')
            value += "\\\\";
        else if (c == '%')
            value += "%%";
        else if (c == '\n')
            value += "\\n";
        else
            value += c;
    }
    return value;
}

XdgAutostart::XdgAutostart(std::filesystem::path config_home) : m_config(std::move(config_home)) {
    if (!m_config.empty()) return;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        m_config = xdg;
    } else {
        const char* home = std::getenv("HOME");
        m_config = std::filesystem::path(home && *home ? home : "/tmp") / ".config";
    }
}

bool XdgAutostart::add(const std::filesystem::path& program) {
    std::error_code ec;
    std::filesystem::create_directories(entry().parent_path(), ec);
    const std::string text =
        "[Desktop Entry]\nType=Application\nName=touchhost\nExec=" + desktop_exec_quote(program.string()) +
        "\nX-GNOME-Autostart-enabled=true\n";
    return platform::write_file_atomically(entry(), text);
}

bool XdgAutostart::remove() {
    std::error_code ec;
    std::filesystem::remove(entry(), ec);
    return !ec && !std::filesystem::exists(entry(), ec);
}

}  // namespace devshell
