#include "wbkit/base/app_text.h"

#include <cstring>
#include <string>

#include "wbkit/base/app_mem.h"

namespace {

constexpr std::size_t MAX_CONVERTED_CHARS = 1u << 24;  // longer input is refused as overlong

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_unsafe_name_char(char c) {
    return std::strchr("\"*/:<>?\\|", c) != nullptr && c != '\0';
}

void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Length of the valid UTF-8 sequence at p (1..4), or 0 when it is not one.
std::size_t utf8_sequence(const unsigned char* p, std::size_t left) {
    const unsigned char c = p[0];
    if (c < 0x80) return 1;
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4, cp = c & 0x07;
    else
        return 0;
    if (left < n) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

bool wide_to_utf8(const char16_t* text, std::string& out) {
    std::size_t len = 0;
    while (text[len]) {
        if (++len > MAX_CONVERTED_CHARS) return false;
    }
    out.reserve(len);
    for (std::size_t i = 0; i < len; ++i) {
        const std::uint32_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < len && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00u));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            out += '?';
        } else {
            append_utf8(out, u);
        }
    }
    return true;
}

char* counted_copy(const std::string& s) {
    char* block = static_cast<char*>(app_mem_alloc(s.size() + 1));
    if (!block) return nullptr;
    std::memcpy(block, s.data(), s.size());
    return block;
}

}  // namespace

void app_copy_bounded(char* dst, std::size_t size, const char* src) {
    if (!dst || size == 0) return;
    dst[0] = '\0';
    if (!src) return;
    std::size_t n = 0;
    while (n + 1 < size && src[n]) {
        dst[n] = src[n];
        ++n;
    }
    dst[n] = '\0';
}

void app_replace_all(char* text, std::size_t capacity, const char* pattern, const char* replacement) {
    if (!text || capacity == 0 || !pattern || !*pattern) return;
    if (!replacement) replacement = "";
    const std::size_t pattern_len = std::strlen(pattern);
    std::string out;
    const char* p = text;
    while (const char* hit = std::strstr(p, pattern)) {
        out.append(p, static_cast<std::size_t>(hit - p));
        out += replacement;
        p = hit + pattern_len;
        if (out.size() >= APP_TEXT_CHARS) break;
    }
    out += p;
    std::size_t limit = capacity - 1 < APP_TEXT_CHARS - 1 ? capacity - 1 : APP_TEXT_CHARS - 1;
    if (out.size() > limit) out.resize(limit);
    std::memcpy(text, out.c_str(), out.size() + 1);
}

int app_equal_nocase(const char* a, const char* b) {
    if (!a || !b) return 0;
    while (*a && *b) {
        if (lower(*a) != lower(*b)) return 0;
        ++a, ++b;
    }
    return *a == *b;
}

int app_format_bounded(char* dst, std::size_t size, const char* format,
                       std::initializer_list<long long> values) {
    if (!dst || size == 0) return 0;
    dst[0] = '\0';
    if (!format) return 0;
    std::string out;
    auto next = values.begin();
    for (const char* p = format; *p && out.size() < APP_TEXT_CHARS; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            out += '%';
            ++p;
        } else if (p[0] == '%' && p[1] == 'd' && next != values.end()) {
            out += std::to_string(*next++);
            ++p;
        } else {
            out += *p;
        }
    }
    if (out.size() > APP_TEXT_CHARS - 1) out.resize(APP_TEXT_CHARS - 1);
    if (out.size() >= size) return 0;
    std::memcpy(dst, out.c_str(), out.size() + 1);
    return 1;
}

int app_ends_with(const char* suffix, const char* text) {
    if (!suffix || !text) return 0;
    const std::size_t s = std::strlen(suffix);
    const std::size_t t = std::strlen(text);
    return s <= t && app_equal_nocase(text + (t - s), suffix);
}

void app_sanitize_name(char* text) {
    if (!text) return;
    for (; *text; ++text)
        if (is_unsafe_name_char(*text)) *text = '-';
}

app_colorref app_parse_rgb(const char* text) {
    if (!text || !*text) return 0;
    int commas = 0;
    for (const char* p = text; *p; ++p) commas += *p == ',';
    if (commas < 2) return 0;
    // Each part is read like the C library's integer parse (spaces, sign, digits), wrapping instead of
    // overflowing, then masked to 8 bits.
    std::uint32_t part[3] = {0, 0, 0};
    const char* p = text;
    for (int i = 0; i < 3; ++i) {
        while (*p == ' ' || *p == '\t') ++p;
        bool negative = false;
        if (*p == '+' || *p == '-') negative = *p++ == '-';
        std::uint32_t v = 0;
        while (*p >= '0' && *p <= '9') v = v * 10u + static_cast<std::uint32_t>(*p++ - '0');
        part[i] = (negative ? 0u - v : v) & 0xFFu;
        while (*p && *p != ',') ++p;
        if (*p == ',') ++p;
    }
    return part[0] | (part[1] << 8) | (part[2] << 16);
}

char* app_wide_to_ansi(const char16_t* text) {
    if (!text) return nullptr;
    std::string out;
    if (!wide_to_utf8(text, out)) return nullptr;
    return counted_copy(out);
}

char* app_utf8_to_ansi(const char* text) {
    if (!text) return nullptr;
    const std::size_t len = std::strlen(text);
    if (len > MAX_CONVERTED_CHARS) return nullptr;
    std::string out;
    out.reserve(len);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t i = 0; i < len;) {
        const std::size_t n = utf8_sequence(p + i, len - i);
        if (n == 0) {
            out += '?';
            ++i;
        } else {
            out.append(text + i, n);
            i += n;
        }
    }
    return counted_copy(out);
}

int app_wide_to_ansi_into(std::size_t size, const char16_t* text, char* buffer) {
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    if (!text) return 0;
    std::string out;
    if (!wide_to_utf8(text, out)) return 0;
    std::size_t keep = out.size() < size - 1 ? out.size() : size - 1;
    // Never leave half a character at the cut.
    while (keep > 0 && keep < out.size() && (static_cast<unsigned char>(out[keep]) & 0xC0) == 0x80) --keep;
    std::memcpy(buffer, out.data(), keep);
    buffer[keep] = '\0';
    return keep == out.size();
}

void app_lower_ascii(char* text) {
    if (!text) return;
    for (; *text; ++text) *text = lower(*text);
}
