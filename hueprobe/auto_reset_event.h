#pragma once
// An auto-reset event: set() lets exactly one wait() through. When threads are waiting, the turn goes to
// the one that has waited longest, so two threads that each wait, work and set take strict turns; with
// nobody waiting the event stays set for the next wait().

#include <condition_variable>
#include <list>
#include <mutex>

namespace hueprobe {

class AutoResetEvent {
public:
    explicit AutoResetEvent(bool initially_set) : m_set(initially_set) {}
    // True when this caller got the turn within `timeout_ms`.
    bool wait(int timeout_ms);
    void set();

private:
    struct Waiter {
        bool granted = false;
    };
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::list<Waiter*> m_waiters;  // oldest first
    bool m_set;
};

}  // namespace hueprobe
