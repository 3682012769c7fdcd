#include "devshell/ini_file.h"

#include <fstream>
#include <system_error>

#include "devshell/xml_reader.h"
#include "platform/registry.h"

namespace devshell {
namespace {

constexpr std::size_t NPOS = std::string::npos;

std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

bool equal_no_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// "[name]" -> name; not a section line -> nullopt.
std::optional<std::string_view> section_name(std::string_view line) {
    line = trim(line);
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    const std::size_t close = line.find(']');
    if (close == NPOS) return std::nullopt;
    return trim(line.substr(1, close - 1));
}

bool is_comment(std::string_view line) {
    line = trim(line);
    return !line.empty() && line.front() == ';';
}

// Cuts to at most `chars` characters without splitting a UTF-8 sequence.
std::string cut_utf8(std::string_view s, std::size_t chars) {
    std::size_t i = 0, count = 0;
    while (i < s.size() && count < chars) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        ++count;
    }
    return std::string(s.substr(0, i));
}

}  // namespace

std::size_t ini_char_count(std::string_view s) {
    // The same characters cut_utf8 steps over: a byte and the continuation bytes after it.
    std::size_t count = s.empty() ? 0 : 1;
    for (std::size_t i = 1; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++count;
    return count;
}

IniFile IniFile::parse(std::string_view bytes) {
    IniFile ini;
    std::string text;
    if (bytes.substr(0, 2) == "\xFF\xFE") {
        ini.m_encoding = IniEncoding::Utf16LeBom;
        std::u16string wide;
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            wide += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          static_cast<unsigned char>(bytes[i + 1]) << 8);
        text = utf16_to_utf8(wide);
    } else if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        ini.m_encoding = IniEncoding::Utf8Bom;
        text = std::string(bytes.substr(3));
    } else {
        text = std::string(bytes);
    }
    if (text.find("\r\n") != NPOS) ini.m_newline = "\r\n";
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == NPOS) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ini.m_lines.push_back(std::move(line));
        start = end + 1;
    }
    return ini;
}

std::optional<IniFile> IniFile::read(const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found) return IniFile{};
    if (!std::filesystem::is_regular_file(status)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size > INI_MAX_FILE_BYTES) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return parse(bytes);
}

IniFile IniFile::load(const std::filesystem::path& file) {
    return read(file).value_or(IniFile{});
}

IniFile::Located IniFile::locate(std::string_view section, std::string_view key) const {
    Located at{NPOS, NPOS, NPOS};
    bool inside = false;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const std::string_view line = m_lines[i];
        if (const auto name = section_name(line)) {
            if (inside) break;  // the first section of the name is the one read and written
            if (equal_no_case(*name, section)) {
                inside = true;
                at.section_line = i;
                at.insert_at = i + 1;
            }
            continue;
        }
        if (!inside) continue;
        if (!trim(line).empty()) at.insert_at = i + 1;
        if (is_comment(line)) continue;
        const std::size_t eq = line.find('=');
        if (eq != NPOS && at.key_line == NPOS && equal_no_case(trim(line.substr(0, eq)), key))
            at.key_line = i;
    }
    return at;
}

std::optional<std::string> IniFile::get(std::string_view section, std::string_view key) const {
    const Located at = locate(section, key);
    if (at.key_line == NPOS) return std::nullopt;
    const std::string_view line = m_lines[at.key_line];
    std::string_view value = trim(line.substr(line.find('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return cut_utf8(value, INI_MAX_VALUE_CHARS);
}

void IniFile::set(std::string_view section, std::string_view key, std::string_view value) {
    std::string line(key);
    line.append("=").append(value);
    const Located at = locate(section, key);
    if (at.key_line != NPOS) {
        m_lines[at.key_line] = std::move(line);
    } else if (at.section_line != NPOS) {
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at.insert_at), std::move(line));
    } else {
        if (!m_lines.empty() && !trim(m_lines.back()).empty()) m_lines.emplace_back();
        std::string header("[");
        header.append(section).append("]");
        m_lines.push_back(std::move(header));
        m_lines.push_back(std::move(line));
    }
}

std::string IniFile::serialize() const {
    std::string text;
    for (const std::string& line : m_lines) text += line + m_newline;
    switch (m_encoding) {
        case IniEncoding::Utf8:
            return text;
        case IniEncoding::Utf8Bom:
            return std::string("\xEF\xBB\xBF").append(text);
        case IniEncoding::Utf16LeBom: {
            std::string out = "\xFF\xFE";
            for (char16_t u : utf8_to_utf16(text)) {
                out += static_cast<char>(u & 0xFF);
                out += static_cast<char>(u >> 8);
            }
            return out;
        }
    }
    return text;
}

bool IniFile::save(const std::filesystem::path& file) const {
    return platform::write_file_atomically(file, serialize());
}

}  // namespace devshell
