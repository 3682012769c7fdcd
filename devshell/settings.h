#pragma once
// The device program's settings as "ini.config" holds them, with their defaults, and where that file
// lives.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "devshell/ini_file.h"

namespace devshell {

constexpr int MAX_STORED_POINTS = 49;
constexpr int DEFAULT_POINT_COUNT = 9;
constexpr int DEFAULT_DEVICE_WIDTH = 800;
constexpr int DEFAULT_DEVICE_HEIGHT = 600;
constexpr std::string_view SETTINGS_FILE_NAME = "ini.config";

struct StoredPoint {
    int x = 0;
    int y = 0;
};

struct DeviceSettings {
    int run_after_boot = 0;
    int assistant_after_slideshow = 0;
    int language = 0;
    int detect_left = 0;
    int detect_top = 0;
    int detect_right = 0;
    int detect_bottom = 0;
    int display_mode = 0;  // 0 = primary monitor, 2 = second monitor
    std::string helpdoc = "help.doc";
    std::string version = "V4.3.4.5";
    // The count kept with the stored list. Whoever replaces the list sets it, so a session that never
    // calibrated writes the list back as it was read.
    int point_count = DEFAULT_POINT_COUNT;
    std::array<StoredPoint, MAX_STORED_POINTS> points{};
    bool points_valid = false;
};

// The integer reading of a settings text: leading blanks, a sign, digits; no digits gives 0 and values
// past the 32-bit range saturate.
int text_to_int(std::string_view text);

// Fills `settings` from the file; returns 1 when a usable stored-points list was read, else 0. Points are
// checked against the device's width and height (inclusive). A count past the list's 49 pairs is clamped.
int read_settings(const IniFile& ini, DeviceSettings& settings, int device_width = DEFAULT_DEVICE_WIDTH,
                  int device_height = DEFAULT_DEVICE_HEIGHT);
// Writes every key back: the System Config keys in order, the point count, then 49 pairs X/Y.
void write_settings(IniFile& ini, const DeviceSettings& settings);

// "ini.config" beside the program when that folder is writable, else in $XDG_CONFIG_HOME/touchhost/
// (or ~/.config/touchhost/), seeded from the program folder's copy the first time.
std::filesystem::path resolve_settings_file(const std::filesystem::path& program_folder);
// $XDG_CONFIG_HOME/touchhost/ini.config (or ~/.config/touchhost/ini.config).
std::filesystem::path user_settings_file();

// The settings as read at start, and the file they go back to. A file that exists but cannot be read
// is never written over: the settings then come from, and go back to, the per-user file, and when that
// one cannot be read either (or is the same file) they are kept in memory only.
struct SettingsStore {
    IniFile ini;
    std::optional<std::filesystem::path> file;  // nullopt: save nowhere
};
SettingsStore open_settings(const std::filesystem::path& program_folder);
// Writes `settings` into the store's file, keeping every other key; false (and the file untouched) when
// there is no file or it has become unreadable.
bool save_settings(const SettingsStore& store, const DeviceSettings& settings);

}  // namespace devshell
