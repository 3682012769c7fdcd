#pragma once
// The hand-off from the reading thread to the parsing thread: a byte buffer of MAX_BUFFER_SIZE that
// the reader appends whole point frames to and the parser empties in one go. The one mutex is held
// only to copy bytes in or out, never while a frame is read from the device or parsed, so neither side
// waits on the other's work. When fewer than FRAMELENGTH bytes are free the reader is refused and
// retries after a short sleep; nothing is dropped.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/device_frame.h"

constexpr std::size_t MAX_BUFFER_SIZE = 51020;  // 3924 frames

class CFrameRing {
public:
    CFrameRing() : m_buffer(MAX_BUFFER_SIZE) {}

    // Appends one frame; false when 12 bytes or fewer are free.
    bool append(const std::uint8_t* frame);
    // Moves every unread byte to the end of `out`; both offsets become 0. The count moved.
    std::size_t take(std::vector<std::uint8_t>& out);
    // Waits up to `timeout_ms` for bytes to arrive (returns at once when some are there).
    bool wait_for_data(int timeout_ms);
    // Wakes a waiting parser (used when the reader stops).
    void wake();
    void clear();

    std::size_t unread() const;
    std::size_t free_bytes() const;
    std::size_t data_end() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_nDataStart = 0;  // read offset
    std::size_t m_nDataEnd = 0;    // write offset
};
