#pragma once
// The device program's command line. Like the system's standard parser it evaluates no option of its
// own; the switches added here run the program on the simulated touch device or print its usage.

#include <string_view>
#include <vector>

namespace devshell {

struct CommandLine {
    bool simulate = false;  // --simulate
    bool help = false;      // --help
};

inline constexpr const char* USAGE = "usage: touchhost [--simulate]";

CommandLine parse_command_line(const std::vector<std::string_view>& arguments);  // without the program name

}  // namespace devshell
