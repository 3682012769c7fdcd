// A settings key file of any bytes (the whiteboards keep their settings in these): reading gives values
// or nothing, and what one write stores back reads again the same, with the other values unchanged.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>

#include "platform/registry.h"

namespace {

const std::filesystem::path& folder() {
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("fuzz_registry_" + std::to_string(std::random_device{}()));
    return dir;
}

// The names the file seems to hold, as far as a line's text before its '=' goes.
std::map<std::string, int> names_in(const std::uint8_t* data, std::size_t size) {
    std::map<std::string, int> names;
    std::string line;
    for (std::size_t i = 0; i <= size && names.size() < 32; ++i) {
        if (i == size || data[i] == '\n') {
            const std::size_t eq = line.find('=');
            names[line.substr(0, eq)] = 1;
            line.clear();
        } else {
            line += static_cast<char>(data[i]);
        }
    }
    names["Missing"] = 1;
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using platform::RegistryRoot;
    const std::string key = "Software\\Fuzz";
    platform::IniRegistry registry(folder());
    const std::filesystem::path file = folder() / "HKCU" / "SOFTWARE" / "FUZZ.ini";
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    const std::map<std::string, int> names = names_in(data, size);
    std::map<std::string, std::optional<platform::RegistryValue>> before;
    for (const auto& [name, unused] : names)
        before[name] = registry.read(RegistryRoot::CurrentUser, key, name);
    if (!registry.key_exists(RegistryRoot::CurrentUser, key)) __builtin_trap();

    const std::string written = "fuzz\\value\r\nnext";
    if (!registry.write(RegistryRoot::CurrentUser, key, "Written", written)) __builtin_trap();
    if (registry.read_string(RegistryRoot::CurrentUser, key, "written") != written) __builtin_trap();
    for (const auto& [name, value] : before) {
        if (name.size() == 7 && std::equal(name.begin(), name.end(), "WRITTEN", [](char a, char b) {
                return std::toupper(static_cast<unsigned char>(a)) == b;
            }))
            continue;
        if (registry.read(RegistryRoot::CurrentUser, key, name) != value) __builtin_trap();
    }
    if (registry.remove(RegistryRoot::CurrentUser, key, "Written") != true) __builtin_trap();
    std::filesystem::remove(file, ec);
    return 0;
}
