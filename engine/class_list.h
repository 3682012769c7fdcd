#pragma once
// The window classes for which the output switches between mouse and touch, from "ClassList.dat": the
// first line is a header; every further line is a mode digit (1 mouse, 2 touch) and a class name.

#include <filesystem>
#include <istream>
#include <string>
#include <utility>
#include <vector>

#include "engine/device_profile.h"

constexpr int CLASS_MODE_MOUSE = 1;
constexpr int CLASS_MODE_TOUCH = 2;

class CClassList {
public:
    explicit CClassList(std::filesystem::path folder = program_folder());
    virtual ~CClassList() = default;

    // 1 when the file was read to its end; 0 when it cannot be opened or a line's mode does not scan
    // (the pairs before that line stay).
    int Load();
    int LoadFrom(std::istream& file);

    // (mode, class) in file order.
    const std::vector<std::pair<int, std::string>>& entries() const { return m_entries; }

private:
    std::filesystem::path m_folder;
    std::vector<std::pair<int, std::string>> m_entries;
};
