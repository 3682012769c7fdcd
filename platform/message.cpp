#include "platform/message.h"

#include <chrono>

namespace platform {

WindowId ManualMessageLoop::add_window(MessageHandler& handler) {
    std::lock_guard lock(m_mutex);
    const WindowId id = m_next_id++;
    m_windows[id] = &handler;
    return id;
}

void ManualMessageLoop::remove_window(WindowId window) {
    std::lock_guard lock(m_mutex);
    m_windows.erase(window);
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        it = it->first.first == window ? m_timers.erase(it) : std::next(it);
    }
}

bool ManualMessageLoop::post(WindowId window, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_windows.contains(window)) return false;
        m_queue.push_back(Message{window, msg, wparam, lparam});
    }
    m_posted.notify_all();
    return true;
}

void ManualMessageLoop::set_timer(WindowId window, std::uint32_t id, TickMs period_ms) {
    std::lock_guard lock(m_mutex);
    m_timers[{window, id}] = Timer{period_ms, m_clock.now_ms()};
}

void ManualMessageLoop::kill_timer(WindowId window, std::uint32_t id) {
    std::lock_guard lock(m_mutex);
    m_timers.erase({window, id});
}

bool ManualMessageLoop::timer_running(WindowId window, std::uint32_t id) const {
    std::lock_guard lock(m_mutex);
    return m_timers.contains({window, id});
}

std::size_t ManualMessageLoop::pending() const {
    std::lock_guard lock(m_mutex);
    return m_queue.size();
}

bool ManualMessageLoop::wait_for_message(TickMs timeout_ms) {
    std::unique_lock lock(m_mutex);
    return m_posted.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return !m_queue.empty(); });
}

int ManualMessageLoop::pump() {
    int delivered = 0;
    std::vector<Message> due;
    {
        std::lock_guard lock(m_mutex);
        const TickMs now = m_clock.now_ms();
        for (auto& [key, timer] : m_timers) {
            if (ticks_between(timer.last, now) >= timer.period) {
                timer.last = now;
                due.push_back(Message{key.first, WM_TIMER, key.second, 0});
            }
        }
    }
    auto deliver = [&](const Message& m, bool timer_tick) {
        MessageHandler* handler = nullptr;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_windows.find(m.window);
            if (it != m_windows.end()) handler = it->second;
            // A timer killed by an earlier handler in this pump does not fire.
            if (timer_tick && !m_timers.contains({m.window, static_cast<std::uint32_t>(m.wparam)}))
                handler = nullptr;
        }
        if (handler) {
            handler->on_message(m);
            ++delivered;
        }
    };
    for (const Message& m : due) deliver(m, true);
    for (;;) {
        Message m;
        {
            std::lock_guard lock(m_mutex);
            if (m_queue.empty()) break;
            m = m_queue.front();
            m_queue.pop_front();
        }
        deliver(m, false);
    }
    return delivered;
}

}  // namespace platform
