#pragma once
// The two-pen device's input report: 26 bytes, id 1, four records of {status, id, x, y} and a trailer.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace hueprobe {

constexpr std::uint16_t PEN_VENDOR_ID = 0x2300;
constexpr std::size_t PEN_REPORT_BYTES = 26;
constexpr std::uint8_t PEN_REPORT_ID = 1;
constexpr std::uint8_t PEN_REPORT_TRAILER = 4;
constexpr std::size_t PEN_RECORDS_AT = 1;
constexpr std::size_t PEN_RECORD_BYTES = 6;
constexpr std::size_t PEN_RECORDS = 4;  // the device sends four; pens 0 and 1 are the first two
constexpr std::size_t PEN_TRAILER_AT = 25;

constexpr std::uint8_t PEN_STATUS_TOUCHING = 3;
constexpr std::uint8_t PEN_STATUS_LIFTED = 0;

// Device coordinate ranges.
constexpr std::uint16_t PEN_X_MAX = 1280;
constexpr std::uint16_t PEN_Y_MAX = 768;

struct PenRecord {
    std::uint8_t status = 0;
    std::uint8_t id = 0;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
};

// Id 1, record ids 1..4 in order, trailer 4, and exactly 26 bytes.
bool pen_report_valid(std::span<const std::uint8_t> report);
// Record `index` (0..3) of a valid report.
PenRecord pen_record(std::span<const std::uint8_t> report, std::size_t index);

}  // namespace hueprobe
