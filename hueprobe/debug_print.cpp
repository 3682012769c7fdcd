#include "hueprobe/debug_print.h"

#include <cstdarg>
#include <cstdio>

#include "platform/debug_log.h"

namespace hueprobe {

void DebugPrint(const char* format, ...) {
    char buffer[1000];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n >= 0) platform::debug_output(buffer);
}

}  // namespace hueprobe
