#include "hueprobe/auto_reset_event.h"

#include <algorithm>
#include <chrono>

namespace hueprobe {

bool AutoResetEvent::wait(int timeout_ms) {
    std::unique_lock lock(m_mutex);
    if (m_set) {
        m_set = false;
        return true;
    }
    Waiter me;
    m_waiters.push_back(&me);
    m_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return me.granted; });
    if (!me.granted) m_waiters.remove(&me);
    return me.granted;
}

void AutoResetEvent::set() {
    std::lock_guard lock(m_mutex);
    if (m_waiters.empty()) {
        m_set = true;
        return;
    }
    m_waiters.front()->granted = true;
    m_waiters.pop_front();
    m_changed.notify_all();
}

}  // namespace hueprobe
