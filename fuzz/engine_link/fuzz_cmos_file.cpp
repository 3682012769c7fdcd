// "CMOS.dat" of any content.
#include <cstdint>
#include <filesystem>
#include <sstream>

#include "engine/cmos_file.h"
#include "platform/debug_log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CCmosFile cmos{std::filesystem::path("/nonexistent")};
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const std::uint16_t pid = size >= 1 ? static_cast<std::uint16_t>(data[0] & 0x07) : 1;
    cmos.LoadFrom(in, pid);
    // Never more entries than the input has lines.
    if (cmos.entries().size() > size) __builtin_trap();
    return 0;
}
