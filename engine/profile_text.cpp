#include "engine/profile_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// The constants the files' writing tool (tools/profiles) uses too.
constexpr int PRINTABLE_FIRST = 0x20;
constexpr int PRINTABLE_COUNT = 95;
constexpr int SCRAMBLE_OFFSET = 29;
constexpr int SCRAMBLE_STEP = 7;

int rotation_at(std::size_t position) {
    return static_cast<int>((SCRAMBLE_OFFSET + SCRAMBLE_STEP * (position % PRINTABLE_COUNT)) %
                            PRINTABLE_COUNT);
}

bool is_printable(unsigned char c) {
    return c >= PRINTABLE_FIRST && c < PRINTABLE_FIRST + PRINTABLE_COUNT;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

std::size_t skip_blanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() &&
           (is_blank(text[i]) || text[i] == '\n' || text[i] == '\r' || text[i] == '\v' || text[i] == '\f'))
        ++i;
    return i;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string ScrambleLine(std::string_view plain) {
    std::string out(plain);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (!is_printable(c)) continue;
        out[i] =
            static_cast<char>(PRINTABLE_FIRST + (c - PRINTABLE_FIRST + rotation_at(i)) % PRINTABLE_COUNT);
    }
    return out;
}

void UnscrambleLine(std::string& line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (!is_printable(c)) continue;
        line[i] = static_cast<char>(
            PRINTABLE_FIRST + (c - PRINTABLE_FIRST + PRINTABLE_COUNT - rotation_at(i)) % PRINTABLE_COUNT);
    }
}

std::vector<std::string> read_profile_lines(std::istream& in) {
    std::vector<std::string> lines;
    std::string line;
    bool pending = false;
    char block[4096];
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        const std::streamsize n = in.gcount();
        for (std::streamsize i = 0; i < n; ++i) {
            const char c = block[i];
            if (c == '\n') {
                UnscrambleLine(line);
                lines.push_back(std::move(line));
                line.clear();
                pending = false;
            } else if (c != '\r') {
                pending = true;
                if (line.size() < PROFILE_LINE_MAX_BYTES) line.push_back(c);
            }
        }
        if (!in) break;
    }
    if (pending) {
        UnscrambleLine(line);
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string_view> split_tokens(std::string_view line) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !is_blank(line[i])) ++i;
        if (i > start) tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

std::size_t scan_int(std::string_view text, int& value) {
    std::size_t i = skip_blanks(text);
    const std::size_t start = i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t digits = i;
    long long v = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        v = v * 10 + (text[i] - '0');
        if (v > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return 0;
        ++i;
    }
    if (i == digits) return 0;
    if (negative) v = -v;
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()) return 0;
    value = static_cast<int>(v);
    return i == start ? 0 : i;
}

std::size_t scan_hex(std::string_view text, std::uint32_t& value) {
    std::size_t i = skip_blanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // "0x" counts as a prefix only when a hex digit follows; otherwise the 0 alone is the number.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        hex_digit(text[i + 2]) >= 0)
        i += 2;
    const std::size_t digits = i;
    std::uint64_t v = 0;
    while (i < text.size() && hex_digit(text[i]) >= 0) {
        v = v * 16 + static_cast<std::uint64_t>(hex_digit(text[i]));
        if (v > 0xFFFFFFFFu) return 0;
        ++i;
    }
    if (i == digits) return 0;
    value = static_cast<std::uint32_t>(negative ? (0x100000000ull - v) & 0xFFFFFFFFu : v);
    return i;
}

std::size_t scan_float(std::string_view text, float& value) {
    std::size_t i = skip_blanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // from_chars takes no sign of its own beyond '-', and no "+".
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) return 0;
    float v = 0;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
    if (ec != std::errc() || ptr == first || !std::isfinite(v)) return 0;
    value = negative ? -v : v;
    return static_cast<std::size_t>(ptr - text.data());
}

bool scan_int_pair(std::string_view text, int& a, int& b) {
    const std::size_t n = scan_int(text, a);
    if (n == 0 || n >= text.size() || text[n] != ',') return false;
    return scan_int(text.substr(n + 1), b) != 0;
}

bool scan_hex_pair(std::string_view text, std::uint32_t& a, std::uint32_t& b) {
    const std::size_t n = scan_hex(text, a);
    if (n == 0 || n >= text.size() || text[n] != ',') return false;
    return scan_hex(text.substr(n + 1), b) != 0;
}
