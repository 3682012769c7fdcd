#include "devshell/command_line.h"

namespace devshell {

CommandLine parse_command_line(const std::vector<std::string_view>& arguments) {
    CommandLine line;
    for (std::string_view a : arguments) {
        constexpr std::string_view SCRIPT = "--simulate=";
        if (a == "--simulate") {
            line.simulate = true;
        } else if (a.substr(0, SCRIPT.size()) == SCRIPT) {
            line.simulate = true;
            line.script = std::string(a.substr(SCRIPT.size()));
            line.has_script = true;
        } else if (a == "--help") {
            line.help = true;
        }
        // anything else is ignored, as it always was
    }
    return line;
}

}  // namespace devshell
