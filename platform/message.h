#pragma once
// Windows addressed by id and messages of two integers, posted from any thread and delivered on the
// thread that runs the loop. The message numbers are the system's own; the few generic ones live here,
// each program's private ones in its own header.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "platform/clock.h"

namespace platform {

using WindowId = std::uint32_t;  // 0 is "no window"
constexpr WindowId NO_WINDOW = 0;

constexpr std::uint32_t WM_CLOSE = 0x0010;
constexpr std::uint32_t WM_TIMER = 0x0113;  // wparam = timer id
constexpr std::uint32_t WM_USER = 0x0400;

struct Message {
    WindowId window = NO_WINDOW;
    std::uint32_t msg = 0;
    std::uintptr_t wparam = 0;
    std::intptr_t lparam = 0;
};

class MessageHandler {
public:
    virtual ~MessageHandler() = default;
    virtual void on_message(const Message& m) = 0;
};

// What code outside the platform layer sees of a message loop.
class MessageLoop {
public:
    virtual ~MessageLoop() = default;
    // Safe from any thread. False when the window is not (or no longer) registered.
    virtual bool post(WindowId window, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) = 0;
    // Loop thread only. Setting an id that runs restarts it with the new period.
    virtual void set_timer(WindowId window, std::uint32_t id, TickMs period_ms) = 0;
    virtual void kill_timer(WindowId window, std::uint32_t id) = 0;
};

// A loop run by hand: tests post, advance the manual clock and pump. Timers fire on pump() once their
// period has passed on the clock, at most once per pump each, like coalesced system timers.
class ManualMessageLoop final : public MessageLoop {
public:
    explicit ManualMessageLoop(const Clock& clock) : m_clock(clock) {}

    WindowId add_window(MessageHandler& handler);
    void remove_window(WindowId window);

    bool post(WindowId window, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) override;
    void set_timer(WindowId window, std::uint32_t id, TickMs period_ms) override;
    void kill_timer(WindowId window, std::uint32_t id) override;

    // Delivers due timers, then every message posted before and during the call. Returns how many.
    int pump();
    // Waits up to timeout_ms of real time for a posted message; true when one is queued.
    bool wait_for_message(TickMs timeout_ms);
    std::size_t pending() const;
    bool timer_running(WindowId window, std::uint32_t id) const;

private:
    struct Timer {
        TickMs period;
        TickMs last;
    };
    const Clock& m_clock;
    mutable std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<Message> m_queue;
    std::map<WindowId, MessageHandler*> m_windows;
    std::map<std::pair<WindowId, std::uint32_t>, Timer> m_timers;
    WindowId m_next_id = 1;
};

}  // namespace platform
