#include "engine/class_list.h"

#include <fstream>
#include <string_view>

#include "engine/debug_log.h"
#include "engine/profile_text.h"

namespace {

std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

CClassList::CClassList(std::filesystem::path folder) : m_folder(std::move(folder)) {}

int CClassList::Load() {
    std::ifstream file(m_folder / "ClassList.dat", std::ios::binary);
    if (!file) {
        DebugLog("Can't open the SW.dat file!");
        return 0;
    }
    return LoadFrom(file);
}

int CClassList::LoadFrom(std::istream& file) {
    m_entries.clear();
    const std::vector<std::string> lines = read_profile_lines(file);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        int mode = 0;
        if (scan_int(line, mode) == 0) return 0;
        // The class is what follows the mode's first character.
        m_entries.emplace_back(mode, std::string(trim(line.substr(1))));
    }
    return 1;
}
