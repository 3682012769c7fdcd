#pragma once
// Hand-made virtual touch reports for the stand-in's tests.

#include <array>
#include <cstdint>
#include <initializer_list>

#include "platform/uinput/virtual_touch_report.h"

namespace vt_test {

using Report = std::array<std::uint8_t, platform::VIRTUAL_TOUCH_REPORT_BYTES>;

struct Rec {
    std::uint8_t status, id;
    std::uint16_t x, y, w = 0, h = 0;
};

inline void put16(Report& r, std::size_t at, std::uint16_t v) {
    r[at] = static_cast<std::uint8_t>(v);
    r[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline Report touch(std::initializer_list<Rec> recs) {
    Report r{};
    r[0] = 4, r[1] = 0x16, r[2] = 1;
    std::size_t at = 3;
    for (const Rec& c : recs) {
        r[at] = c.status, r[at + 1] = c.id;
        put16(r, at + 2, c.x), put16(r, at + 4, c.y), put16(r, at + 6, c.w), put16(r, at + 8, c.h);
        at += 10;
    }
    r[23] = static_cast<std::uint8_t>(recs.size());
    return r;
}

inline Report short_touch(std::initializer_list<Rec> recs) {
    Report r{};
    r[0] = 4, r[1] = 0x0E, r[2] = 1;
    std::size_t at = 3;
    for (const Rec& c : recs) {
        r[at] = c.status, r[at + 1] = c.id;
        put16(r, at + 2, c.x), put16(r, at + 4, c.y);
        at += 6;
    }
    r[15] = static_cast<std::uint8_t>(recs.size());
    return r;
}

inline Report mouse(std::uint8_t buttons, std::uint16_t x, std::uint16_t y, std::int8_t wheel) {
    Report r{};
    r[0] = 4, r[1] = 7, r[2] = 3, r[3] = buttons;
    put16(r, 4, x), put16(r, 6, y);
    r[8] = static_cast<std::uint8_t>(wheel);
    return r;
}

}  // namespace vt_test
