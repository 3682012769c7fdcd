#include "engine/debug_log.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/debug_log.h"

void DebugLog(const char* format, ...) {
    std::array<char, DEBUG_LOG_CHARS> buffer{};
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    platform::debug_output(buffer.data());
}

void DebugLogBytes(const char* prefix, std::span<const std::uint8_t> bytes) {
    std::string line = prefix;
    char field[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(field, sizeof field, "%02x ", b);
        line += field;
    }
    DebugLog("%s", line.c_str());
}
