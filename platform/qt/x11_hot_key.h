#pragma once
// The global hot key Ctrl+Q on X11: a key grab on the root window, with the lock-key variants so that
// Caps Lock or Num Lock do not hide it, read back through a native event filter.

#include <QAbstractNativeEventFilter>

#include "platform/message.h"

namespace platform::qt {

class X11HotKey final : public QAbstractNativeEventFilter {
public:
    X11HotKey(MessageLoop& loop, WindowId window) : m_loop(loop), m_window(window) {}
    ~X11HotKey() override;
    bool grab();
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

private:
    MessageLoop& m_loop;
    WindowId m_window;
    unsigned m_keycode = 0;
    bool m_grabbed = false;
};

}  // namespace platform::qt
