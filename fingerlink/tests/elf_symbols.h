#pragma once
// Reads a shared library's dynamic symbol table, for the tests that hold a library to its export list.

#include <set>
#include <string>

namespace test_elf {

// Names the library defines in its dynamic symbol table with global or weak binding; empty when the
// file cannot be read or is not a 64-bit ELF file.
std::set<std::string> defined_dynamic_symbols(const std::string& path);

}  // namespace test_elf
