#include "platform/qt/power_watch.h"

#include <QDBusConnection>

namespace platform::qt {
namespace {

constexpr std::uint32_t WM_POWERBROADCAST = 0x0218;
constexpr std::uintptr_t PBT_APMSUSPEND = 4;
constexpr std::uintptr_t PBT_APMRESUMESUSPEND = 7;

}  // namespace

bool PowerWatch::start() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return false;
    return bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                       QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                       this, SLOT(prepare_for_sleep(bool)));
}

void PowerWatch::prepare_for_sleep(bool going_to_sleep) {
    m_loop.post(m_window, WM_POWERBROADCAST, going_to_sleep ? PBT_APMSUSPEND : PBT_APMRESUMESUSPEND, 0);
}

}  // namespace platform::qt
