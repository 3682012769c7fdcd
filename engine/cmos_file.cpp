#include "engine/cmos_file.h"

#include <fstream>
#include <string_view>

#include "engine/debug_log.h"
#include "engine/profile_text.h"

namespace {

bool is_section_line(std::string_view line) {
    return line.substr(0, 3) == "PID";
}

// "PID  %x": the white space between them may be any run of blanks, as with scanf.
bool section_product_id(std::string_view line, std::uint32_t& pid) {
    return is_section_line(line) && scan_hex(line.substr(3), pid) != 0;
}

}  // namespace

CCmosFile::CCmosFile(std::filesystem::path folder) : m_folder(std::move(folder)) {}

int CCmosFile::Load(std::uint16_t productId) {
    std::ifstream file(m_folder / "CMOS.dat", std::ios::binary);
    if (!file) {
        m_entries.clear();
        DebugLog("Can't find the CMOS File!!!");
        return 0;
    }
    return LoadFrom(file, productId);
}

int CCmosFile::LoadFrom(std::istream& file, std::uint16_t productId) {
    m_entries.clear();
    const std::vector<std::string> lines = read_profile_lines(file);
    std::size_t i = 0;
    for (; i < lines.size(); ++i) {
        std::uint32_t pid = 0;
        if (section_product_id(lines[i], pid) && pid == productId) break;
    }
    if (i == lines.size()) return 0;
    for (++i; i < lines.size() && !is_section_line(lines[i]); ++i) {
        const std::string_view line = lines[i];
        std::uint32_t reg = 0;
        std::uint32_t value = 0;
        const std::size_t n = scan_hex(line, reg);
        if (n == 0 || scan_hex(line.substr(n), value) == 0) return 0;
        m_entries.push_back(static_cast<std::uint16_t>(((value & 0xFF) << 8) | (reg & 0xFF)));
    }
    return 1;
}
