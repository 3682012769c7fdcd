#pragma once
// The camera sensor register list of one device model, from its section of "CMOS.dat": a line
// "PID <hex product id>" opens a section, each following line is a "<register> <value>" pair in hex.

#include <cstdint>
#include <filesystem>
#include <istream>
#include <vector>

#include "engine/device_profile.h"

class CCmosFile {
public:
    explicit CCmosFile(std::filesystem::path folder = program_folder());
    virtual ~CCmosFile() = default;

    // Replaces the list with the first section for `productId`. 1 when the section was read to its end;
    // 0 when the file or the section is missing (the list is then empty) or a pair line does not scan
    // (the pairs before it stay).
    int Load(std::uint16_t productId);
    int LoadFrom(std::istream& file, std::uint16_t productId);

    // One entry per pair, in file order: low byte register, high byte value.
    const std::vector<std::uint16_t>& entries() const { return m_entries; }
    void set_entries(std::vector<std::uint16_t> e) { m_entries = std::move(e); }

private:
    std::filesystem::path m_folder;
    std::vector<std::uint16_t> m_entries;
};
