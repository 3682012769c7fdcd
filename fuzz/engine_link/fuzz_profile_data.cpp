// "Data.dat" of any content: the profile is either applied whole or left at its defaults.
#include <cstdint>
#include <filesystem>
#include <sstream>

#include "engine/device_profile.h"
#include "platform/debug_log.h"

namespace {
class NullSink final : public platform::DebugSink {
public:
    void write(std::string_view) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static NullSink quiet;
    platform::set_debug_sink(&quiet);
    CDeviceProfile profile{std::filesystem::path("/nonexistent")};
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const std::uint16_t pid = size >= 2 ? static_cast<std::uint16_t>(data[0] & 0x0F) : 1;
    const int applied = profile.LoadFrom(in, pid);
    const DeviceProfileValues& v = profile.values();
    int count = v.calib_point_count;
    if (ValidateCalibPointCount(count) != 1) __builtin_trap();
    if (v.model.size() > 3) __builtin_trap();
    if (v.wizard_enabled != 0 && v.wizard_enabled != 1) __builtin_trap();
    if (!applied && format_profile_line(v) != format_profile_line(DeviceProfileValues{})) __builtin_trap();
    platform::set_debug_sink(nullptr);
    return 0;
}
