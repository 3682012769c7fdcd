#include "hueprobe/frame_buffer.h"

#include <algorithm>
#include <cstring>

namespace hueprobe {

bool FrameBuffer::append(std::span<const std::uint8_t> report) {
    if (report.size() != PEN_REPORT_BYTES || !has_room()) return false;
    std::memcpy(&m_data[m_nDataEnd], report.data(), report.size());
    m_nDataEnd += report.size();
    return true;
}

std::optional<PenReport> FrameBuffer::next_report() {
    std::optional<PenReport> found;
    std::size_t walked = 0;
    while (!found && unread() - walked >= PEN_REPORT_BYTES) {
        const std::span<const std::uint8_t> block(&m_data[m_nDataStart + walked], PEN_REPORT_BYTES);
        walked += PEN_REPORT_BYTES;
        if (!pen_report_valid(block)) continue;
        found.emplace();
        std::copy(block.begin(), block.end(), found->begin());
    }
    m_nDataStart += walked;
    // The reader adds at most one report per turn and the parser takes one, so the buffer empties
    // every turn and never needs moving up.
    if (m_nDataStart == m_nDataEnd) clear();
    return found;
}

}  // namespace hueprobe
