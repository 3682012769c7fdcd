#pragma once
// The settings file's format, read and written the way the program has always done it: sections and keys
// match without case and the first of a name wins; values are trimmed, lose one pair of surrounding quotes
// and are cut to 999 characters; writing updates a key in place, appends a new key at the end of its
// section and a new section at the end of the file, and keeps every other line. Text is UTF-8 inside; a
// file that came with a UTF-16LE byte-order mark is written back in that form.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devshell {

constexpr std::size_t INI_MAX_VALUE_CHARS = 999;         // the reader's 1,000-character buffer
constexpr std::uintmax_t INI_MAX_FILE_BYTES = 4u << 20;  // a larger file is not a settings file

// Characters as the value cut counts them: a byte with the UTF-8 continuation bytes that follow it.
std::size_t ini_char_count(std::string_view s);

enum class IniEncoding { Utf8, Utf8Bom, Utf16LeBom };

class IniFile {
public:
    static IniFile parse(std::string_view bytes);
    // A missing file gives an empty one; a file that exists but cannot be read whole (no permission,
    // over INI_MAX_FILE_BYTES, not a regular file) gives nullopt, so that nobody writes over it.
    static std::optional<IniFile> read(const std::filesystem::path& file);
    // As read, with an unreadable file taken as empty (every key then takes its default).
    static IniFile load(const std::filesystem::path& file);

    std::optional<std::string> get(std::string_view section, std::string_view key) const;
    void set(std::string_view section, std::string_view key, std::string_view value);

    std::string serialize() const;
    // Writes a new file beside the old one and renames it over, so a failure leaves the old file whole.
    [[nodiscard]] bool save(const std::filesystem::path& file) const;

    IniEncoding encoding() const { return m_encoding; }

private:
    struct Located {
        std::size_t section_line;  // npos when the section is missing
        std::size_t key_line;      // npos when the key is missing
        std::size_t insert_at;     // after the section's last non-blank line
    };
    Located locate(std::string_view section, std::string_view key) const;

    std::vector<std::string> m_lines;
    IniEncoding m_encoding = IniEncoding::Utf8;
    std::string m_newline = "\n";
};

}  // namespace devshell
