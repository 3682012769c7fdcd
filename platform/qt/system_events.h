#pragma once
// The system's events as messages to a window, the way the programs were written to receive them:
// USB device arrival and removal (WM_DEVICECHANGE 0x8000 / 0x8004), display changes (WM_DISPLAYCHANGE,
// one per turn of the event loop however many screens changed), suspend and resume (WM_POWERBROADCAST 4 /
// 7, from logind where a system bus exists) and one global hot key, Ctrl+Q (WM_HOTKEY, lparam 1 when Ctrl
// is down). Each watch reports whether it could start; one that cannot says so once in the log and the
// program runs on without those events.

#include <memory>

#include "platform/message.h"

namespace platform::qt {

class SystemEvents {
public:
    SystemEvents(MessageLoop& loop, WindowId window);
    ~SystemEvents();
    SystemEvents(const SystemEvents&) = delete;
    SystemEvents& operator=(const SystemEvents&) = delete;

    bool watch_usb_devices();
    bool watch_displays();
    bool watch_power();
    bool grab_ctrl_q();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace platform::qt
