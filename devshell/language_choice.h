#pragma once
// The twelve language files and the choice among them: the setting when it names one, else the
// system's language; a chosen file that is missing gives English.

#include <array>
#include <cstdint>
#include <filesystem>

#include "devshell/lang_keys.h"

namespace devshell {

struct LanguageFile {
    std::filesystem::path path;
    bool exists = false;
};

using LanguageTable = std::array<LanguageFile, std::size(LANGUAGE_FILES)>;

LanguageTable build_language_table(const std::filesystem::path& program_folder);

// The index for a system language id (primary language in the low 10 bits, sublanguage above).
int language_for_system(std::uint16_t language_id);

// The index to use; the caller stores it back into the "Language" setting.
int choose_language(int setting, std::uint16_t system_language_id, const LanguageTable& table);

}  // namespace devshell
