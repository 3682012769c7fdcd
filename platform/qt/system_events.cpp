#include "platform/qt/system_events.h"

#include <libudev.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <cstring>

#include "platform/debug_log.h"
#include "platform/qt/power_watch.h"
#include "platform/qt/x11_hot_key.h"

namespace platform::qt {
namespace {

constexpr std::uint32_t WM_DISPLAYCHANGE = 0x007E;
constexpr std::uint32_t WM_DEVICECHANGE = 0x0219;
constexpr std::uintptr_t DBT_DEVICEARRIVAL = 0x8000;
constexpr std::uintptr_t DBT_DEVICEREMOVECOMPLETE = 0x8004;

}  // namespace

struct SystemEvents::Impl {
    MessageLoop& loop;
    WindowId window;
    udev* context = nullptr;
    udev_monitor* monitor = nullptr;
    std::unique_ptr<QSocketNotifier> usb_notifier;
    bool display_pending = false;
    QObject display_context;
    std::unique_ptr<PowerWatch> power;
    std::unique_ptr<X11HotKey> hot_key;

    Impl(MessageLoop& l, WindowId w) : loop(l), window(w) {}
    ~Impl() {
        usb_notifier.reset();
        if (monitor) udev_monitor_unref(monitor);
        if (context) udev_unref(context);
    }

    void read_usb() {
        while (udev_device* device = udev_monitor_receive_device(monitor)) {
            const char* action = udev_device_get_action(device);
            if (action && std::strcmp(action, "add") == 0)
                loop.post(window, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
            else if (action && std::strcmp(action, "remove") == 0)
                loop.post(window, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0);
            udev_device_unref(device);
        }
    }

    void display_changed() {
        // Several signals of one change become one message.
        if (display_pending) return;
        display_pending = true;
        QTimer::singleShot(0, &display_context, [this] {
            display_pending = false;
            loop.post(window, WM_DISPLAYCHANGE, 0, 0);
        });
    }

    void watch_screen(QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, &display_context, [this] { display_changed(); });
    }
};

SystemEvents::SystemEvents(MessageLoop& loop, WindowId window) : m(std::make_unique<Impl>(loop, window)) {}
SystemEvents::~SystemEvents() = default;

bool SystemEvents::watch_usb_devices() {
    m->context = udev_new();
    if (m->context) m->monitor = udev_monitor_new_from_netlink(m->context, "udev");
    if (!m->monitor || udev_monitor_filter_add_match_subsystem_devtype(m->monitor, "usb", "usb_device") < 0 ||
        udev_monitor_enable_receiving(m->monitor) < 0) {
        debug_output("touchhost: no USB device notifications on this system");
        return false;
    }
    m->usb_notifier =
        std::make_unique<QSocketNotifier>(udev_monitor_get_fd(m->monitor), QSocketNotifier::Read);
    QObject::connect(m->usb_notifier.get(), &QSocketNotifier::activated,
                     [impl = m.get()] { impl->read_usb(); });
    return true;
}

bool SystemEvents::watch_displays() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return false;
    Impl* impl = m.get();
    QObject::connect(app, &QGuiApplication::screenAdded, &impl->display_context, [impl](QScreen* screen) {
        impl->watch_screen(screen);
        impl->display_changed();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, &impl->display_context,
                     [impl](QScreen*) { impl->display_changed(); });
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, &impl->display_context,
                     [impl](QScreen*) { impl->display_changed(); });
    for (QScreen* screen : QGuiApplication::screens()) impl->watch_screen(screen);
    return true;
}

bool SystemEvents::watch_power() {
    m->power = std::make_unique<PowerWatch>(m->loop, m->window);
    if (m->power->start()) return true;
    debug_output("touchhost: no suspend and resume notices (no system bus)");
    return false;
}

bool SystemEvents::grab_ctrl_q() {
    m->hot_key = std::make_unique<X11HotKey>(m->loop, m->window);
    if (m->hot_key->grab()) return true;
    debug_output("touchhost: the hot key Ctrl+Q could not be grabbed");
    return false;
}

}  // namespace platform::qt
