#pragma once
// Suspend and resume notices from logind's PrepareForSleep signal on the system bus.

#include <QObject>

#include "platform/message.h"

namespace platform::qt {

class PowerWatch final : public QObject {
    Q_OBJECT
public:
    PowerWatch(MessageLoop& loop, WindowId window) : m_loop(loop), m_window(window) {}
    bool start();

private slots:
    void prepare_for_sleep(bool going_to_sleep);

private:
    MessageLoop& m_loop;
    WindowId m_window;
};

}  // namespace platform::qt
