#include "devshell/language_choice.h"

#include <system_error>

namespace devshell {

LanguageTable build_language_table(const std::filesystem::path& program_folder) {
    LanguageTable table;
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i].path = program_folder / "Lang" / (std::string(LANGUAGE_FILES[i]) + ".xml");
        std::error_code ec;
        table[i].exists = std::filesystem::is_regular_file(table[i].path, ec);
    }
    return table;
}

int language_for_system(std::uint16_t language_id) {
    const unsigned primary = language_id & 0x3FF;
    const unsigned sub = language_id >> 10;
    switch (primary) {
        case 0x04:
            if (sub == 2 || sub == 4) return 0;
            if (sub == 1 || sub == 3 || sub == 5) return 1;
            return ENGLISH_INDEX;
        case 0x1F:
            return 3;
        case 0x07:
            return 4;
        case 0x0C:
            return 5;
        case 0x10:
            return 6;
        case 0x0A:
            return 7;
        case 0x11:
            return 8;
        case 0x12:
            return 9;
        case 0x19:
            return 10;
        case 0x01:
            return 11;
        default:
            return ENGLISH_INDEX;
    }
}

int choose_language(int setting, std::uint16_t system_language_id, const LanguageTable& table) {
    const int count = static_cast<int>(table.size());
    const int index = setting >= 0 && setting < count ? setting : language_for_system(system_language_id);
    // English is taken without checking its file; a missing one leaves every text empty.
    return table[static_cast<std::size_t>(index)].exists ? index : ENGLISH_INDEX;
}

}  // namespace devshell
