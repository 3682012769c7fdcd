#pragma once
// The device program's command line. Like the system's standard parser it evaluates no option of its
// own; the switches added here run the program on the simulated touch device (which replays a contact
// script when one is named) or print its usage.

#include <string>
#include <string_view>
#include <vector>

namespace devshell {

struct CommandLine {
    bool simulate = false;  // --simulate or --simulate=PATH
    bool has_script = false;
    std::string script;  // PATH of --simulate=PATH (may be empty, which names no file)
    bool help = false;   // --help
};

inline constexpr const char* USAGE = "usage: touchhost [--simulate[=CONTACT-SCRIPT]]";

CommandLine parse_command_line(const std::vector<std::string_view>& arguments);  // without the program name

}  // namespace devshell
