#pragma once
// The reports read and not yet parsed: the reader appends at m_nDataEnd, the parser takes from
// m_nDataStart. They take turns (see AutoResetEvent), so the buffer has no lock of its own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "hueprobe/pen_report.h"

namespace hueprobe {

constexpr std::size_t MAX_BUFFER_SIZE = 5120;

using PenReport = std::array<std::uint8_t, PEN_REPORT_BYTES>;

class FrameBuffer {
public:
    // Room for one more report.
    bool has_room() const { return MAX_BUFFER_SIZE - m_nDataEnd >= PEN_REPORT_BYTES; }
    // Appends a report; false (nothing kept) when there is no room or it is not one report long.
    bool append(std::span<const std::uint8_t> report);
    // Walks the unread bytes in report steps, passing over invalid blocks, up to and including the first
    // valid report, which it returns. Emptied, both positions go back to 0.
    std::optional<PenReport> next_report();
    void clear() { m_nDataEnd = m_nDataStart = 0; }
    std::size_t unread() const { return m_nDataEnd - m_nDataStart; }

    std::size_t m_nDataEnd = 0;
    std::size_t m_nDataStart = 0;

private:
    std::array<std::uint8_t, MAX_BUFFER_SIZE> m_data{};
};

}  // namespace hueprobe
