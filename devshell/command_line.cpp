#include "devshell/command_line.h"

namespace devshell {

CommandLine parse_command_line(const std::vector<std::string_view>& arguments) {
    CommandLine line;
    for (std::string_view a : arguments) {
        if (a == "--simulate") line.simulate = true;  // anything else is ignored, as it always was
        if (a == "--help") line.help = true;
    }
    return line;
}

}  // namespace devshell
