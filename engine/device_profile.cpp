#include "engine/device_profile.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "engine/debug_log.h"
#include "engine/profile_text.h"

int ValidateCalibPointCount(int& n) {
    // R rows and R + k columns, R = 2..7, k = 0..2, R + k < 8.
    for (int r = 2; r <= 7; ++r)
        for (int k = 0; k <= 2; ++k)
            if (8 - k > r && r * (r + k) == n) return 1;
    n = 9;
    return 0;
}

namespace {

bool scan_whole_lens(const std::vector<std::string_view>& t, std::size_t first, LensCoefficients& c) {
    for (int k = 0; k < 10; ++k) {
        float v = 0;
        if (scan_float(t[first + static_cast<std::size_t>(k)], v) == 0) return false;
        c[static_cast<std::size_t>(9 - k)] = v;  // c9 comes first
    }
    return true;
}

}  // namespace

std::optional<DeviceProfileValues> parse_profile_line(std::string_view line,
                                                      const DeviceProfileValues& previous) {
    const std::vector<std::string_view> t = split_tokens(line);
    if (t.size() < static_cast<std::size_t>(DATA_LINE_TOKENS)) return std::nullopt;
    DeviceProfileValues v = previous;
    int wizard = 0;
    int debug = 0;
    int count = 0;
    const bool ok =
        scan_hex(t[0], v.product_id) && scan_int(t[2], v.camera_gain) && scan_hex(t[3], v.threshold) &&
        scan_int(t[4], v.exposure) && scan_int_pair(t[5], v.device_width, v.device_height) &&
        scan_int_pair(t[6], v.lens_centre_x, v.lens_centre_y) && scan_int(t[7], count) &&
        scan_whole_lens(t, 8, v.lens1) && scan_int(t[18], wizard) && scan_int(t[19], v.light_dilation) &&
        scan_int(t[20], v.area_dilation) && scan_int(t[21], v.command_delay_ms) &&
        scan_int(t[22], v.reserved_24) && scan_int(t[23], v.right_click_hold_ms) &&
        scan_int(t[24], v.click_box_px) && scan_int(t[25], v.release_timeout_ms) &&
        scan_int(t[26], v.double_tap_ms) && scan_hex(t[27], v.match_distance) &&
        scan_float(t[28], v.smoothing_weight) && scan_int(t[29], debug) && scan_hex(t[30], v.gain_register) &&
        scan_hex_pair(t[31], v.exposure_register_high, v.exposure_register_low) &&
        scan_whole_lens(t, 32, v.lens2) && scan_float(t[42], v.margin_left) &&
        scan_float(t[43], v.margin_top) && scan_float(t[44], v.margin_right) &&
        scan_float(t[45], v.margin_bottom) && scan_float(t[46], v.target_margin_x) &&
        scan_float(t[47], v.target_margin_y) && scan_int(t[48], v.sensor_kind) &&
        scan_int(t[49], v.parse_switch);
    if (!ok) return std::nullopt;
    v.model = std::string(t[1].substr(0, 3));
    ValidateCalibPointCount(count);
    v.calib_point_count = count;
    if (wizard == 0 || wizard == 1) v.wizard_enabled = wizard;
    if (debug == 0 || debug == 1) v.debug_print = debug;
    return v;
}

std::string format_profile_line(const DeviceProfileValues& v) {
    std::string line;
    char field[64];
    auto add = [&](const char* format, auto... args) {
        std::snprintf(field, sizeof field, format, args...);
        if (!line.empty()) line += '\t';
        line += field;
    };
    // Floats through to_chars: the C library's %f and %e follow the process locale.
    auto add_real = [&](float f, std::chars_format format) {
        char text[64];
        const auto r = std::to_chars(text, text + sizeof text, static_cast<double>(f), format, 6);
        if (!line.empty()) line += '\t';
        line.append(text, r.ptr);
    };
    auto add_lens = [&](const LensCoefficients& c) {
        for (int k = 9; k >= 0; --k) add_real(c[static_cast<std::size_t>(k)], std::chars_format::scientific);
    };
    auto add_float = [&](float f) { add_real(f, std::chars_format::fixed); };
    add("%04x", v.product_id);
    add("%s", v.model.empty() ? "S" : v.model.substr(0, 3).c_str());
    add("%d", v.camera_gain);
    add("%x", v.threshold);
    add("%d", v.exposure);
    add("%d,%d", v.device_width, v.device_height);
    add("%d,%d", v.lens_centre_x, v.lens_centre_y);
    add("%d", v.calib_point_count);
    add_lens(v.lens1);
    add("%d", v.wizard_enabled);
    add("%d", v.light_dilation);
    add("%d", v.area_dilation);
    add("%d", v.command_delay_ms);
    add("%d", v.reserved_24);
    add("%d", v.right_click_hold_ms);
    add("%d", v.click_box_px);
    add("%d", v.release_timeout_ms);
    add("%d", v.double_tap_ms);
    add("%x", v.match_distance);
    add_float(v.smoothing_weight);
    add("%d", v.debug_print);
    add("%x", v.gain_register);
    add("%x,%x", v.exposure_register_high, v.exposure_register_low);
    add_lens(v.lens2);
    add_float(v.margin_left);
    add_float(v.margin_top);
    add_float(v.margin_right);
    add_float(v.margin_bottom);
    add_float(v.target_margin_x);
    add_float(v.target_margin_y);
    add("%d", v.sensor_kind);
    add("%d", v.parse_switch);
    return line;
}

std::filesystem::path program_folder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path(ec);
    return exe.parent_path();
}

CDeviceProfile::CDeviceProfile(std::filesystem::path folder) : m_folder(std::move(folder)) {}

int CDeviceProfile::Load(std::uint16_t productId) {
    // Read-only: an installed program folder is not writable by its users.
    std::ifstream file(m_folder / "Data.dat", std::ios::binary);
    if (!file) {
        m_values = DeviceProfileValues{};
        m_productId = productId;
        DebugLog("Can't find the Data File!!!");
        return 0;
    }
    return LoadFrom(file, productId);
}

int CDeviceProfile::LoadFrom(std::istream& file, std::uint16_t productId) {
    // A new device starts from the defaults, never from the previous device's values.
    m_values = DeviceProfileValues{};
    m_productId = productId;
    for (const std::string& line : read_profile_lines(file)) {
        const std::vector<std::string_view> tokens = split_tokens(line);
        std::uint32_t pid = 0;
        if (tokens.empty() || scan_hex(tokens[0], pid) == 0 || pid != productId) continue;
        const std::optional<DeviceProfileValues> parsed = parse_profile_line(line, m_values);
        if (!parsed) {
            DebugLog("Data.dat: the line of PID %x does not parse", productId);
            return 0;
        }
        m_values = *parsed;
        return 1;
    }
    DebugLog("Not Find PID in the File!");
    return 0;
}
