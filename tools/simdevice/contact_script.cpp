#include "tools/simdevice/contact_script.h"

#include <array>
#include <charconv>
#include <fstream>
#include <iterator>
#include <system_error>

namespace sim {
namespace {

constexpr const char* USAGE = "expected <time ms> <contact id> <x> <y> <down|move|up>";

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

bool whole_number(std::string_view s, std::uint32_t limit, std::uint32_t& out) {
    if (s.empty() || s.size() > 10) return false;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (v > limit) return false;
    out = static_cast<std::uint32_t>(v);
    return true;
}

// A device coordinate, "123" or "123.625", in eighths; false when it is no such number or lies past
// `limit` device units.
bool coordinate(std::string_view s, int limit, std::uint16_t& eighths) {
    const std::size_t dot = s.find('.');
    const std::string_view whole = s.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : s.substr(dot + 1);
    if (whole.empty() || (dot != std::string_view::npos && fraction.empty()) || fraction.size() > 6)
        return false;
    std::uint32_t units = 0;
    if (!whole_number(whole, static_cast<std::uint32_t>(limit), units)) return false;
    std::uint32_t digits = 0;
    if (!fraction.empty() && !whole_number(fraction, 999999, digits)) return false;
    std::uint32_t scale = 1;
    for (std::size_t i = 0; i < fraction.size(); ++i) scale *= 10;
    // Rounded to the nearest eighth.
    const std::uint64_t value8 = std::uint64_t{units} * 8 + (std::uint64_t{digits} * 8 + scale / 2) / scale;
    if (value8 > static_cast<std::uint64_t>(limit) * 8) return false;
    eighths = static_cast<std::uint16_t>(value8);
    return true;
}

ScriptResult refuse(int line, std::string message) {
    ScriptResult r;
    r.line = line;
    r.message = std::move(message);
    return r;
}

std::string quoted(std::string_view s) {
    constexpr std::size_t SHOWN = 24;
    std::string out = "'";
    out.append(s.substr(0, SHOWN));
    if (s.size() > SHOWN) out += "...";
    return out + "'";
}

}  // namespace

ScriptResult parse_contact_script(std::string_view text, int width, int height) {
    ScriptResult result;
    std::array<bool, SCRIPT_CONTACTS> down{};
    std::uint32_t last_time = 0;
    int number = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::vector<std::string_view> w = words(line);
        if (w.empty()) continue;
        if (w.size() != 5) return refuse(number, USAGE);

        ContactLine c;
        if (!whole_number(w[0], SCRIPT_MAX_TIME_MS, c.time_ms))
            return refuse(number, "time " + quoted(w[0]) + " is not a whole number of milliseconds up to " +
                                      std::to_string(SCRIPT_MAX_TIME_MS));
        if (c.time_ms < last_time)
            return refuse(number, "time " + std::to_string(c.time_ms) + " ms comes before the " +
                                      std::to_string(last_time) + " ms of an earlier line");
        std::uint32_t id = 0;
        if (!whole_number(w[1], SCRIPT_CONTACTS - 1, id))
            return refuse(number, "contact id " + quoted(w[1]) + " is not one of 0.." +
                                      std::to_string(SCRIPT_CONTACTS - 1));
        c.id = static_cast<int>(id);
        if (!coordinate(w[2], width, c.x8))
            return refuse(number,
                          "x " + quoted(w[2]) + " is outside the device range 0.." + std::to_string(width));
        if (!coordinate(w[3], height, c.y8))
            return refuse(number,
                          "y " + quoted(w[3]) + " is outside the device range 0.." + std::to_string(height));
        if (w[4] == "down")
            c.event = ContactEvent::Down;
        else if (w[4] == "move")
            c.event = ContactEvent::Move;
        else if (w[4] == "up")
            c.event = ContactEvent::Up;
        else
            return refuse(number, "event " + quoted(w[4]) + " is not down, move or up");

        bool& is_down = down[static_cast<std::size_t>(c.id)];
        if (c.event == ContactEvent::Down && is_down)
            return refuse(number, "contact " + std::to_string(c.id) + " is down already");
        if (c.event != ContactEvent::Down && !is_down)
            return refuse(number, "contact " + std::to_string(c.id) + " is not down");
        is_down = c.event != ContactEvent::Up;
        last_time = c.time_ms;
        result.script.lines.push_back(c);
    }
    if (result.script.lines.empty()) return refuse(0, "the script holds no contact lines");
    result.ok = true;
    return result;
}

ScriptResult load_contact_script(const std::filesystem::path& file, int width, int height) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return refuse(0, "no such file");
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return refuse(0, "cannot be read");
    if (size > SCRIPT_MAX_BYTES)
        return refuse(0, "larger than " + std::to_string(SCRIPT_MAX_BYTES >> 20) + " MiB");
    std::ifstream in(file, std::ios::binary);
    if (!in) return refuse(0, "cannot be read");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return refuse(0, "cannot be read");
    return parse_contact_script(text, width, height);
}

std::string script_error_text(const std::filesystem::path& file, const ScriptResult& result) {
    std::string text = file.string();
    if (result.line > 0) {
        text += ':';
        text += std::to_string(result.line);
    }
    text += ": ";
    text += result.message;
    return text;
}

std::vector<ReportStep> script_steps(const ContactScript& script) {
    struct Contact {
        bool down = false;
        std::uint16_t x8 = 0;
        std::uint16_t y8 = 0;
    };
    std::array<Contact, SCRIPT_CONTACTS> contacts{};
    const auto reports = [&](const std::array<bool, SCRIPT_CONTACTS>& seen) {
        std::vector<Frame> out;
        int count = 0;
        for (bool s : seen) count += s;
        for (std::size_t id = 0; id < seen.size(); ++id) {
            if (!seen[id]) continue;
            const int place = static_cast<int>(out.size());
            out.push_back(
                point_frame(static_cast<std::uint8_t>(count << 4 | place), contacts[id].x8, contacts[id].y8));
        }
        return out;
    };
    const auto down_now = [&] {
        std::array<bool, SCRIPT_CONTACTS> d{};
        for (std::size_t i = 0; i < d.size(); ++i) d[i] = contacts[i].down;
        return d;
    };

    std::vector<ReportStep> steps;
    const std::vector<ContactLine>& lines = script.lines;
    for (std::size_t i = 0; i < lines.size();) {
        const std::uint32_t t = lines[i].time_ms;
        std::array<bool, SCRIPT_CONTACTS> seen = down_now();
        std::array<bool, SCRIPT_CONTACTS> lifted{};
        for (; i < lines.size() && lines[i].time_ms == t; ++i) {
            const ContactLine& l = lines[i];
            const auto id = static_cast<std::size_t>(l.id);
            contacts[id] = {true, l.x8, l.y8};
            seen[id] = true;
            lifted[id] = l.event == ContactEvent::Up;
        }
        ReportStep step;
        step.time_us = std::uint64_t{t} * 1000;
        step.reports = reports(seen);
        for (std::size_t id = 0; id < lifted.size(); ++id)
            if (lifted[id]) contacts[id].down = false;
        if (i < lines.size()) {
            step.held = reports(down_now());
            step.repeat_us = SCRIPT_FRAME_MS * 1000;
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

}  // namespace sim
