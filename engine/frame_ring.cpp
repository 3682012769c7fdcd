#include "engine/frame_ring.h"

#include <chrono>
#include <cstring>

bool CFrameRing::append(const std::uint8_t* frame) {
    {
        std::lock_guard lock(m_mutex);
        if (MAX_BUFFER_SIZE - m_nDataEnd <= FRAMELENGTH - 1) return false;
        std::memcpy(m_buffer.data() + m_nDataEnd, frame, FRAMELENGTH);
        m_nDataEnd += FRAMELENGTH;
    }
    m_arrived.notify_one();
    return true;
}

std::size_t CFrameRing::take(std::vector<std::uint8_t>& out) {
    std::lock_guard lock(m_mutex);
    const std::size_t n = m_nDataEnd - m_nDataStart;
    out.insert(out.end(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_nDataStart),
               m_buffer.begin() + static_cast<std::ptrdiff_t>(m_nDataEnd));
    m_nDataStart = 0;
    m_nDataEnd = 0;
    return n;
}

bool CFrameRing::wait_for_data(int timeout_ms) {
    std::unique_lock lock(m_mutex);
    return m_arrived.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                              [this] { return m_nDataEnd != m_nDataStart; });
}

void CFrameRing::wake() {
    m_arrived.notify_all();
}

void CFrameRing::clear() {
    std::lock_guard lock(m_mutex);
    m_nDataStart = 0;
    m_nDataEnd = 0;
}

std::size_t CFrameRing::unread() const {
    std::lock_guard lock(m_mutex);
    return m_nDataEnd - m_nDataStart;
}

std::size_t CFrameRing::free_bytes() const {
    std::lock_guard lock(m_mutex);
    return MAX_BUFFER_SIZE - m_nDataEnd;
}

std::size_t CFrameRing::data_end() const {
    std::lock_guard lock(m_mutex);
    return m_nDataEnd;
}
