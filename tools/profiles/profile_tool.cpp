// Writes the default device profile files, and scrambles or unscrambles such files line by line.
//   profile_tool defaults <folder>
//   profile_tool scramble <in> <out>
//   profile_tool unscramble <in> <out>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/device_profile.h"
#include "engine/profile_text.h"
#include "platform/registry.h"

namespace {

std::string scrambled_file(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += ScrambleLine(l) + "\r\n";
    return text;
}

// One stream model (product 1, what the simulated device reports) and one polled model (product 2),
// both with the engine's defaults otherwise. Debug lines for every report are off.
std::vector<std::string> default_data_lines() {
    DeviceProfileValues stream;
    stream.product_id = 0x0001;
    stream.model = "T10";
    stream.debug_print = 0;
    DeviceProfileValues polled = stream;
    polled.product_id = 0x0002;
    polled.model = "S10";
    return {format_profile_line(stream), format_profile_line(polled)};
}

// No sensor registers beyond the gain: the camera keeps its own settings.
std::vector<std::string> default_cmos_lines() {
    return {"PID  0001", "PID  0002"};
}

// The header only: no window class switches the output mode.
std::vector<std::string> default_class_lines() {
    return {"ClassList"};
}

int write_defaults(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const bool ok =
        platform::write_file_atomically(folder / "Data.dat", scrambled_file(default_data_lines())) &&
        platform::write_file_atomically(folder / "CMOS.dat", scrambled_file(default_cmos_lines())) &&
        platform::write_file_atomically(folder / "ClassList.dat", scrambled_file(default_class_lines()));
    if (!ok) std::fprintf(stderr, "profile_tool: cannot write the profile files in %s\n", folder.c_str());
    return ok ? 0 : 1;
}

int convert(const char* in_path, const char* out_path, bool scramble) {
    std::ifstream in(in_path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "profile_tool: cannot read %s\n", in_path);
        return 1;
    }
    std::vector<std::string> lines;
    if (scramble) {
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
    } else {
        lines = read_profile_lines(in);
    }
    std::string text;
    for (const std::string& l : lines) text += (scramble ? ScrambleLine(l) : l) + "\r\n";
    if (!platform::write_file_atomically(out_path, text)) {
        std::fprintf(stderr, "profile_tool: cannot write %s\n", out_path);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "defaults") == 0) return write_defaults(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "scramble") == 0) return convert(argv[2], argv[3], true);
    if (argc == 4 && std::strcmp(argv[1], "unscramble") == 0) return convert(argv[2], argv[3], false);
    std::fprintf(stderr,
                 "usage: profile_tool defaults <folder> | scramble <in> <out> | unscramble <in> <out>\n");
    return 2;
}
