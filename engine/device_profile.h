#pragma once
// The device profile: the values that adapt the engine to one device model, read from the line of
// "Data.dat" whose first token is the device's product id. Until a line is applied the defaults hold.

#include <array>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

constexpr std::uint16_t TOUCH_DEVICE_VENDOR_ID = 0x2300;
constexpr int DATA_LINE_TOKENS = 50;  // 53 fields; three of them are comma-joined pairs

// Lens coefficients c0..c9 (the file lists them c9 first).
using LensCoefficients = std::array<float, 10>;
constexpr LensCoefficients IDENTITY_LENS{0, 1, 0, 0, 0, 0, 0, 0, 0, 0};

// The 53 fields in file order (field numbers in the comments), with their defaults.
struct DeviceProfileValues {
    std::uint32_t product_id = 0;              // 0
    std::string model = "S";                   // 1: first letter 'S' = polled device
    int camera_gain = 3;                       // 2
    std::uint32_t threshold = 6;               // 3, hexadecimal: device parameter 2
    int exposure = 500;                        // 4
    int device_width = 800;                    // 5
    int device_height = 600;                   // 6
    int lens_centre_x = 413;                   // 7
    int lens_centre_y = 59;                    // 8
    int calib_point_count = 9;                 // 9, always a grid size
    LensCoefficients lens1 = IDENTITY_LENS;    // 10-19
    int wizard_enabled = 0;                    // 20, only 0 or 1
    int light_dilation = 8;                    // 21
    int area_dilation = 8;                     // 22
    int command_delay_ms = 0;                  // 23
    int reserved_24 = 3;                       // 24, read and kept
    int right_click_hold_ms = 800;             // 25
    int click_box_px = 2;                      // 26
    int release_timeout_ms = 70;               // 27
    int double_tap_ms = 300;                   // 28
    std::uint32_t match_distance = 64;         // 29, hexadecimal
    float smoothing_weight = 0.618f;           // 30
    int debug_print = 1;                       // 31, only 0 or 1
    std::uint32_t gain_register = 0x46;        // 32, hexadecimal
    std::uint32_t exposure_register_high = 3;  // 33
    std::uint32_t exposure_register_low = 4;   // 34
    LensCoefficients lens2 = IDENTITY_LENS;    // 35-44
    float margin_left = 1.0f;                  // 45
    float margin_top = 1.0f;                   // 46
    float margin_right = 1.0f;                 // 47
    float margin_bottom = 1.0f;                // 48
    float target_margin_x = 0.05f;             // 49
    float target_margin_y = 0.07f;             // 50
    int sensor_kind = 2;                       // 51
    int parse_switch = 0;                      // 52: 1 = stream devices use the single-pen parser

    bool polled() const { return !model.empty() && model[0] == 'S'; }
};

// The grid test: 1 when n is a calibration grid size, else 0 and n becomes 9.
int ValidateCalibPointCount(int& n);

// The fields of one unscrambled "Data.dat" line applied over `previous` (flags outside 0/1 keep the
// previous value; the point count is made a grid size). Nothing when a token is missing or does not scan.
std::optional<DeviceProfileValues> parse_profile_line(std::string_view line,
                                                      const DeviceProfileValues& previous);
// The line that parse_profile_line reads back as `values` (unscrambled).
std::string format_profile_line(const DeviceProfileValues& values);

// The folder the profile files are read from: the running program's own.
std::filesystem::path program_folder();

class CDeviceProfile {
public:
    explicit CDeviceProfile(std::filesystem::path folder = program_folder());
    virtual ~CDeviceProfile() = default;

    // Restores the defaults, then applies the line of "Data.dat" for `productId`. 1 when applied; 0 when
    // the file is missing, has no such line, or the line does not parse (the defaults stay).
    int Load(std::uint16_t productId);
    // The same over the file's bytes (the fuzz target's entry).
    int LoadFrom(std::istream& file, std::uint16_t productId);

    const DeviceProfileValues& values() const { return m_values; }
    std::uint16_t product_id() const { return m_productId; }
    std::uint16_t vendor_id() const { return TOUCH_DEVICE_VENDOR_ID; }
    const std::filesystem::path& folder() const { return m_folder; }
    // For tests and for tools that build a profile by hand.
    void set_values(const DeviceProfileValues& v) { m_values = v; }

private:
    std::filesystem::path m_folder;
    DeviceProfileValues m_values;
    std::uint16_t m_productId = 0;
};
