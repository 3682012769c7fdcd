#include "devshell/settings.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/debug_log.h"

namespace devshell {
namespace {

constexpr std::string_view SYSTEM_CONFIG = "System Config";
constexpr std::string_view DETECT_POINT = "DetectPoint";

int read_int(const IniFile& ini, std::string_view section, std::string_view key, int fallback) {
    const auto value = ini.get(section, key);
    return value ? text_to_int(*value) : fallback;
}

std::string indexed(char axis, int i) {
    char key[16];
    std::snprintf(key, sizeof key, "%c%d", axis, i);
    return key;
}

bool folder_writable(const std::filesystem::path& folder) {
    const std::filesystem::path probe = folder / ".ini.config.probe";
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::remove(probe, ec);
    return true;
}

}  // namespace

int text_to_int(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;  // saturates; further digits change nothing
        }
    }
    if (negative) return value > INT_MAX ? INT_MIN : -static_cast<int>(value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

int read_settings(const IniFile& ini, DeviceSettings& s, int device_width, int device_height) {
    s.run_after_boot = read_int(ini, SYSTEM_CONFIG, "RunApplicationAfterSystemBoot", 0);
    s.assistant_after_slideshow = read_int(ini, SYSTEM_CONFIG, "PopAssistentToolAferPPTRun", 0);
    s.language = read_int(ini, SYSTEM_CONFIG, "Language", 0);
    s.detect_left = read_int(ini, SYSTEM_CONFIG, "DetectDPILeft", 0);
    s.detect_top = read_int(ini, SYSTEM_CONFIG, "DetectDPITop", 0);
    s.detect_right = read_int(ini, SYSTEM_CONFIG, "DetectDPIRight", 0);
    s.detect_bottom = read_int(ini, SYSTEM_CONFIG, "DetectDPIBottom", 0);
    s.display_mode = read_int(ini, SYSTEM_CONFIG, "DisplayMode", 0);
    if (s.display_mode != 0 && s.display_mode != 2) s.display_mode = 0;
    s.helpdoc = ini.get(SYSTEM_CONFIG, "helpdoc").value_or("help.doc");
    s.version = ini.get(SYSTEM_CONFIG, "Version").value_or("V4.3.4.5");

    // The list holds 49 pairs; a larger count would read past it.
    s.point_count =
        std::min(read_int(ini, DETECT_POINT, "LastPointNum", DEFAULT_POINT_COUNT), MAX_STORED_POINTS);
    s.points = {};
    if (s.point_count <= 0) return 0;
    bool any_nonzero = false;
    for (int i = 0; i < s.point_count; ++i) {
        const int x = read_int(ini, DETECT_POINT, indexed('X', i), 0);
        if (x < 0 || x > device_width) return 0;
        const int y = read_int(ini, DETECT_POINT, indexed('Y', i), 0);
        if (y < 0 || y > device_height) return 0;
        s.points[static_cast<std::size_t>(i)] = {x, y};
        if (x != 0 || y != 0) any_nonzero = true;
    }
    return any_nonzero ? 1 : 0;
}

void write_settings(IniFile& ini, const DeviceSettings& s) {
    const auto put = [&](std::string_view key, int value) {
        ini.set(SYSTEM_CONFIG, key, std::to_string(value));
    };
    put("RunApplicationAfterSystemBoot", s.run_after_boot);
    put("PopAssistentToolAferPPTRun", s.assistant_after_slideshow);
    put("Language", s.language);
    put("DetectDPILeft", s.detect_left);
    put("DetectDPITop", s.detect_top);
    put("DetectDPIRight", s.detect_right);
    put("DetectDPIBottom", s.detect_bottom);
    put("DisplayMode", s.display_mode);
    ini.set(SYSTEM_CONFIG, "helpdoc", s.helpdoc);
    ini.set(SYSTEM_CONFIG, "Version", s.version);
    ini.set(DETECT_POINT, "LastPointNum", std::to_string(s.point_count));
    for (int i = 0; i < MAX_STORED_POINTS; ++i) {
        const bool stored = i < s.point_count;
        const StoredPoint p = stored ? s.points[static_cast<std::size_t>(i)] : StoredPoint{};
        ini.set(DETECT_POINT, indexed('X', i), std::to_string(p.x));
        ini.set(DETECT_POINT, indexed('Y', i), std::to_string(p.y));
    }
}

std::filesystem::path user_settings_file() {
    std::filesystem::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        config = xdg;
    } else {
        const char* home = std::getenv("HOME");
        config = std::filesystem::path(home && *home ? home : "/tmp") / ".config";
    }
    return config / "touchhost" / SETTINGS_FILE_NAME;
}

std::filesystem::path resolve_settings_file(const std::filesystem::path& program_folder) {
    const std::filesystem::path beside = program_folder / SETTINGS_FILE_NAME;
    if (folder_writable(program_folder)) return beside;
    const std::filesystem::path file = user_settings_file();
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (!std::filesystem::exists(file, ec) && std::filesystem::is_regular_file(beside, ec))
        std::filesystem::copy_file(beside, file, ec);
    return file;
}

SettingsStore open_settings(const std::filesystem::path& program_folder) {
    const std::filesystem::path file = resolve_settings_file(program_folder);
    if (std::optional<IniFile> ini = IniFile::read(file)) return {std::move(*ini), file};
    platform::debug_output("touchhost: !!! " + file.string() + " cannot be read; it is left as it is");
    const std::filesystem::path user = user_settings_file();
    std::error_code ec;
    if (user != file && !std::filesystem::equivalent(user, file, ec)) {
        std::filesystem::create_directories(user.parent_path(), ec);
        if (std::optional<IniFile> ini = IniFile::read(user)) return {std::move(*ini), user};
    }
    platform::debug_output("touchhost: !!! running on default settings, which are not saved");
    return {IniFile{}, std::nullopt};
}

bool save_settings(const SettingsStore& store, const DeviceSettings& settings) {
    if (!store.file) return false;
    std::optional<IniFile> current = IniFile::read(*store.file);
    if (!current) {
        platform::debug_output("touchhost: !!! " + store.file->string() + " cannot be read; not written");
        return false;
    }
    write_settings(*current, settings);
    return current->save(*store.file);
}

}  // namespace devshell
