// "ClassList.dat" of any content.
#include <cstdint>
#include <filesystem>
#include <sstream>

#include "engine/class_list.h"
#include "engine/profile_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CClassList list{std::filesystem::path("/nonexistent")};
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    list.LoadFrom(in);
    for (const auto& [mode, name] : list.entries())
        if (name.size() >= PROFILE_LINE_MAX_BYTES) __builtin_trap();
    return 0;
}
