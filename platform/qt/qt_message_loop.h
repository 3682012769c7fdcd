#pragma once
// The message loop of a GUI program: messages of two integers posted to a window id from any thread and
// delivered on the GUI thread in the order posted, and timers by (window, id) on the GUI thread.
// Create it on the GUI thread after the Application; it must outlive every thread that posts to it.

#include <memory>

#include "platform/message.h"

namespace platform::qt {

class QtMessageLoop final : public MessageLoop {
public:
    QtMessageLoop();
    ~QtMessageLoop() override;

    WindowId add_window(MessageHandler& handler);
    void remove_window(WindowId window);  // pending messages and timers of the window are dropped

    bool post(WindowId window, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) override;
    void set_timer(WindowId window, std::uint32_t id, TickMs period_ms) override;
    void kill_timer(WindowId window, std::uint32_t id) override;
    bool timer_running(WindowId window, std::uint32_t id) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace platform::qt
