#pragma once
// Contact scripts for the simulated touch device: a text file of point reports to replay, one a line,
//
//     <time ms> <contact id> <x> <y> <down|move|up>     # a comment
//
// with the time counted from the start of reporting, contact ids 0..3 (up to four at once), x and y in
// device units (0..width, 0..height; fractions allowed, the device reports eighths). A contact goes down
// once, moves while down and goes up once; times never run backwards. Lines that are empty or hold only
// a comment are skipped. A script with any bad line is refused whole, with the line number.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/simdevice/sim_touch_device.h"

namespace sim {

constexpr int SCRIPT_CONTACTS = 4;
constexpr std::uint32_t SCRIPT_MAX_TIME_MS = 24u * 60 * 60 * 1000;
constexpr std::uintmax_t SCRIPT_MAX_BYTES = 1u << 20;
// A contact held still is reported again this often, as the camera does for every frame it sees it in
// (well inside the engine's release time-out).
constexpr std::uint32_t SCRIPT_FRAME_MS = 10;

enum class ContactEvent : std::uint8_t { Down, Move, Up };

struct ContactLine {
    std::uint32_t time_ms = 0;
    int id = 0;
    std::uint16_t x8 = 0;  // eighths of a device unit
    std::uint16_t y8 = 0;
    ContactEvent event = ContactEvent::Down;
};

struct ContactScript {
    std::vector<ContactLine> lines;
};

struct ScriptResult {
    bool ok = false;
    ContactScript script;
    int line = 0;         // the refused line (1-based), 0 for a fault of the whole file
    std::string message;  // what is wrong with it
};

// The device range is 0..width by 0..height device units.
ScriptResult parse_contact_script(std::string_view text, int width, int height);
ScriptResult load_contact_script(const std::filesystem::path& file, int width, int height);
// "file:line: message", or "file: message" for a fault of the whole file.
std::string script_error_text(const std::filesystem::path& file, const ScriptResult& result);

// The point reports the device sends for a script: at every time the script names, one report for each
// contact that is down (count = contacts down, pen id = its place among them), and the same again every
// SCRIPT_FRAME_MS while contacts stay down. A contact's up is its last report; then it is no longer seen.
std::vector<ReportStep> script_steps(const ContactScript& script);

}  // namespace sim
