// VMTPrintfA and VMTPrintfW: bounded formatting into the debug output.

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <string>

#include "fingerlink/fingerlink.h"
#include "platform/debug_log.h"

namespace {

constexpr std::size_t PRINT_BUFFER_CHARS = 1024;

// wchar_t holds code points here; anything that is not one becomes U+FFFD.
std::string to_utf8(const wchar_t* text) {
    std::string out;
    for (; *text; ++text) {
        auto c = static_cast<std::uint32_t>(*text);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace

extern "C" {

FINGERLINK_API int VMTPrintfA(const char* format, ...) {
    if (!format) return 0;
    char buffer[PRINT_BUFFER_CHARS];
    va_list args;
    va_start(args, format);
    // Longer text is cut at the buffer's end rather than written past it.
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n >= 0) platform::debug_output(buffer);
    return 0;
}

FINGERLINK_API int VMTPrintfW(const wchar_t* format, ...) {
    if (!format) return 0;
    wchar_t buffer[PRINT_BUFFER_CHARS];
    buffer[0] = L'\0';
    va_list args;
    va_start(args, format);
    // The C library gives -1 for text that does not fit and leaves what fitted; the last character is
    // made the end either way.
    std::vswprintf(buffer, PRINT_BUFFER_CHARS, format, args);
    va_end(args);
    buffer[PRINT_BUFFER_CHARS - 1] = L'\0';
    platform::debug_output(to_utf8(buffer));
    return 0;
}

}  // extern "C"
