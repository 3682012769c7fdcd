#pragma once
// One engine thread with a way to wait for its end with a limit. The owner clears the thread's run
// flag, waits, and joins; a thread is never left running with the objects it uses freed.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class LinkThread {
public:
    LinkThread() = default;
    ~LinkThread() { join(); }
    LinkThread(const LinkThread&) = delete;
    LinkThread& operator=(const LinkThread&) = delete;

    // False when the system could not create the thread.
    bool start(std::function<void()> body);
    bool exists() const { return m_thread.joinable(); }
    // True once the body has returned, within `timeout_ms`.
    bool wait_for_end(int timeout_ms);
    void join();

private:
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_ended_cv;
    bool m_ended = false;
};
