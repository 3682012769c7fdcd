#pragma once
// The text layer under the device's three profile files: the per-character scrambling every line is
// stored with, the line reader, and number scanning with the prefix rules of the C formats %d, %x and
// %f, but independent of the process locale (a decimal-comma locale must not turn "0.618" into 0).

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

// Longer lines are cut here and the rest of the line is dropped.
constexpr std::size_t PROFILE_LINE_MAX_BYTES = 1000;

// Printable ASCII (0x20..0x7E) is rotated within its range by an offset that grows with the position in
// the line; every other byte is left as it is, so a scrambled line never holds a CR or an LF.
std::string ScrambleLine(std::string_view plain);
void UnscrambleLine(std::string& line);

// Splits on LF, drops CRs, cuts each line at PROFILE_LINE_MAX_BYTES and unscrambles it. A final line
// without its LF counts; the empty piece after a final LF does not.
std::vector<std::string> read_profile_lines(std::istream& in);

// Tokens separated by runs of spaces and tabs.
std::vector<std::string_view> split_tokens(std::string_view line);

// Each scans a prefix of `text` as its C format would and returns the number of characters used, or 0
// when it does not scan. Leading blanks are skipped. Values that do not fit, and non-finite floats,
// do not scan.
std::size_t scan_int(std::string_view text, int& value);            // %d
std::size_t scan_hex(std::string_view text, std::uint32_t& value);  // %x (optional sign and 0x)
std::size_t scan_float(std::string_view text, float& value);        // %f, %e
// "%d,%d" and "%x,%x" over one token.
bool scan_int_pair(std::string_view text, int& a, int& b);
bool scan_hex_pair(std::string_view text, std::uint32_t& a, std::uint32_t& b);
