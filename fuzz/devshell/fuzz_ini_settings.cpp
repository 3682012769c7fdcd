#include <cstdint>
#include <string_view>

#include "devshell/ini_file.h"
#include "devshell/settings.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

// "ini.config" as the program reads it at start and writes it back at the end.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    devshell::IniFile ini = devshell::IniFile::parse(bytes);
    devshell::DeviceSettings settings;
    const int valid = devshell::read_settings(ini, settings);
    check(valid == 0 || valid == 1);
    check(settings.point_count <= devshell::MAX_STORED_POINTS);
    check(settings.display_mode == 0 || settings.display_mode == 2);
    for (const auto& v : {settings.helpdoc, settings.version})
        check(devshell::ini_char_count(v) <= devshell::INI_MAX_VALUE_CHARS);
    devshell::write_settings(ini, settings);
    // What was written reads back the same.
    const devshell::IniFile again = devshell::IniFile::parse(ini.serialize());
    devshell::DeviceSettings reread;
    (void)devshell::read_settings(again, reread);
    check(reread.run_after_boot == settings.run_after_boot && reread.language == settings.language &&
          reread.detect_left == settings.detect_left && reread.display_mode == settings.display_mode);
    return 0;
}
