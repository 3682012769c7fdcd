#pragma once
// Texts by section and key from one language file, with the reader's calling pattern: load afresh,
// walk every section of the name, take the key's text. A key counts only where it was found, and each key
// is searched from the start of its section, so the last section that holds it wins and a missing key
// is empty (never the text of the key before it).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace devshell {

class LangLookup {
public:
    explicit LangLookup(std::filesystem::path file) : m_file(std::move(file)) {}

    const std::filesystem::path& file() const { return m_file; }
    void set_file(std::filesystem::path file) { m_file = std::move(file); }

    // String/<key>.
    std::u16string text(std::string_view key) const;
    // <section>/<group>/<key> for each key, e.g. Dialog/IDD_ABOUTBOX/{CAPTION, ...}.
    std::vector<std::u16string> group(std::string_view section, std::string_view group_name,
                                      const std::vector<std::string_view>& keys) const;
    std::vector<std::u16string> dialog(std::string_view dialog_name,
                                       const std::vector<std::string_view>& keys) const {
        return group("Dialog", dialog_name, keys);
    }
    // Menu/IDR_TRAYLBUTTON/<key> for each key.
    std::vector<std::u16string> menu(const std::vector<std::string_view>& keys) const;

private:
    std::filesystem::path m_file;
};

}  // namespace devshell
