#include "wbkit/base/app_ini.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "wbkit/base/app_text.h"

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool equal_nocase(std::string_view a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return i == a.size() && b[i] == '\0';
}

}  // namespace

int app_ini_find(const char* text, std::size_t length, const char* section, const char* name, char* buffer,
                 std::size_t size) {
    if (buffer && size > 0) buffer[0] = '\0';
    if (!text || !section || !name || !buffer || size == 0) return 0;
    const std::string_view all(text, length);
    bool in_section = false;
    std::size_t pos = 0;
    while (pos < all.size()) {
        std::size_t end = all.find('\n', pos);
        if (end == std::string_view::npos) end = all.size();
        std::string_view line = trim(all.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            in_section =
                close != std::string_view::npos && equal_nocase(trim(line.substr(1, close - 1)), section);
            continue;
        }
        if (!in_section) continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || !equal_nocase(trim(line.substr(0, eq)), name)) continue;
        std::string_view value = trim(line.substr(eq + 1));
        if (value.size() >= 2 && ((value.front() == '"' && value.back() == '"') ||
                                  (value.front() == '\'' && value.back() == '\''))) {
            value = value.substr(1, value.size() - 2);
        }
        std::size_t keep = value.size();
        if (keep > APP_INI_VALUE_CHARS - 1) keep = APP_INI_VALUE_CHARS - 1;
        if (keep > size - 1) keep = size - 1;
        for (std::size_t i = 0; i < keep; ++i) buffer[i] = value[i] == '\0' ? ' ' : value[i];
        buffer[keep] = '\0';
        return 1;
    }
    return 0;
}

int app_ini_read_file(const char* path, const char* section, const char* name, char* buffer,
                      std::size_t size) {
    if (buffer && size > 0) buffer[0] = '\0';
    if (!path || !*path) return 0;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    std::string text;
    char chunk[4096];
    std::size_t got;
    while (text.size() < APP_INI_MAX_FILE_BYTES && (got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        text.append(chunk, got);
    std::fclose(f);
    if (text.size() > APP_INI_MAX_FILE_BYTES) text.resize(APP_INI_MAX_FILE_BYTES);
    return app_ini_find(text.data(), text.size(), section, name, buffer, size);
}
