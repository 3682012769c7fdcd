#include "engine/link_thread.h"

#include <chrono>
#include <system_error>

bool LinkThread::start(std::function<void()> body) {
    join();
    {
        std::lock_guard lock(m_mutex);
        m_ended = false;
    }
    try {
        m_thread = std::thread([this, body = std::move(body)] {
            body();
            std::lock_guard lock(m_mutex);
            m_ended = true;
            m_ended_cv.notify_all();
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool LinkThread::wait_for_end(int timeout_ms) {
    std::unique_lock lock(m_mutex);
    return m_ended_cv.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return m_ended; });
}

void LinkThread::join() {
    if (m_thread.joinable()) m_thread.join();
}
