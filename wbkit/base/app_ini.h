#pragma once
// Reader of the whiteboard's small INI file ("zr_conf.ini"): [SECTION] lines and name=value lines,
// names and sections compared without case, ';' and '#' lines are comments. The text comes from
// outside, so every copy is bounded and any byte sequence is accepted.

#include <cstddef>

constexpr std::size_t APP_INI_MAX_FILE_BYTES = 1u << 20;  // a larger file is read only this far
constexpr std::size_t APP_INI_VALUE_CHARS = 1024;         // values are read with at most 1023 characters

// Copies the value of name in section (trimmed of spaces and tabs, one pair of surrounding quotes
// removed) into buffer, at most size - 1 characters. 1 when the name was found (the value may be
// empty), 0 otherwise with an empty buffer.
int app_ini_find(const char* text, std::size_t length, const char* section, const char* name, char* buffer,
                 std::size_t size);
// The same on a file; 0 when it cannot be read.
int app_ini_read_file(const char* path, const char* section, const char* name, char* buffer,
                      std::size_t size);
