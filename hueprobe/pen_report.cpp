#include "hueprobe/pen_report.h"

namespace hueprobe {

bool pen_report_valid(std::span<const std::uint8_t> report) {
    if (report.size() != PEN_REPORT_BYTES) return false;
    if (report[0] != PEN_REPORT_ID || report[PEN_TRAILER_AT] != PEN_REPORT_TRAILER) return false;
    for (std::size_t i = 0; i < PEN_RECORDS; ++i)
        if (report[PEN_RECORDS_AT + i * PEN_RECORD_BYTES + 1] != i + 1) return false;
    return true;
}

PenRecord pen_record(std::span<const std::uint8_t> report, std::size_t index) {
    if (index >= PEN_RECORDS || report.size() < PEN_REPORT_BYTES) return {};
    const std::size_t at = PEN_RECORDS_AT + index * PEN_RECORD_BYTES;
    return {report[at], report[at + 1], static_cast<std::uint16_t>(report[at + 2] | (report[at + 3] << 8)),
            static_cast<std::uint16_t>(report[at + 4] | (report[at + 5] << 8))};
}

}  // namespace hueprobe
