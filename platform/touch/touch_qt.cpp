// Touch screens through Qt (XInput 2 on X11), HID arrival and removal through libudev.
#include "platform/touch/touch_qt.h"

#include <libudev.h>

#include <QCursor>
#include <QGuiApplication>
#include <QInputDevice>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QSocketNotifier>
#include <QStyleHints>
#include <QTouchEvent>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "platform/debug_log.h"

namespace platform::touch {
namespace {

struct WindowTouch {
    QWidget* widget = nullptr;
    std::unique_ptr<TouchTranslator> translator;
};

std::map<WindowId, WindowTouch>& windows() {
    static std::map<WindowId, WindowTouch> all;
    return all;
}

std::set<WindowId>& registered() {
    static std::set<WindowId> all;
    return all;
}

class UdevWatch {
public:
    ~UdevWatch() { stop(); }

    bool start(MessageLoop& loop, WindowId window) {
        stop();
        m_context = udev_new();
        if (m_context) m_monitor = udev_monitor_new_from_netlink(m_context, "udev");
        if (!m_monitor || udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "hidraw", nullptr) < 0 ||
            udev_monitor_enable_receiving(m_monitor) < 0) {
            platform::debug_output("touch input: HID devices cannot be watched");
            stop();
            return false;
        }
        m_loop = &loop;
        m_window = window;
        m_notifier = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { read(); });
        return true;
    }

    void stop() {
        m_notifier.reset();
        if (m_monitor) udev_monitor_unref(m_monitor);
        if (m_context) udev_unref(m_context);
        m_monitor = nullptr;
        m_context = nullptr;
        m_loop = nullptr;
    }

private:
    void read() {
        while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
            const char* action = udev_device_get_action(device);
            std::uintptr_t event = 0;
            if (action && std::strcmp(action, "add") == 0) event = DBT_DEVICEARRIVAL;
            if (action && std::strcmp(action, "remove") == 0) event = DBT_DEVICEREMOVECOMPLETE;
            udev_device_unref(device);
            if (event && m_loop) m_loop->post(m_window, WM_DEVICECHANGE, event, 0);
        }
    }

    udev* m_context = nullptr;
    udev_monitor* m_monitor = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    MessageLoop* m_loop = nullptr;
    WindowId m_window = NO_WINDOW;
};

class QtInputApi final : public InputApi {
public:
    TouchCaps touch_caps() const override {
        TouchCaps caps;
        for (const QInputDevice* device : QInputDevice::devices()) {
            if (device->type() != QInputDevice::DeviceType::TouchScreen) continue;
            const auto* pointing = qobject_cast<const QPointingDevice*>(device);
            caps.max_touches = std::max(caps.max_touches, pointing ? pointing->maximumPoints() : 1);
        }
        if (caps.max_touches > 0) {
            caps.digitizer = NID_INTEGRATED_TOUCH | NID_READY;
            if (caps.max_touches >= 2) caps.digitizer |= NID_MULTI_INPUT;
        }
        return caps;
    }

    bool register_touch_window(WindowId window) override {
        if (!windows().count(window)) return false;
        registered().insert(window);
        return true;
    }

    bool unregister_touch_window(WindowId window) override { return registered().erase(window) > 0; }

    void client_origin(WindowId window, int* x, int* y) const override {
        *x = 0;
        *y = 0;
        const auto it = windows().find(window);
        if (it == windows().end() || !it->second.widget) return;
        const QPoint origin = it->second.widget->mapToGlobal(QPoint(0, 0));
        *x = origin.x();
        *y = origin.y();
    }

    bool register_device_notification(MessageLoop& loop, WindowId window) override {
        return m_watch.start(loop, window);
    }
    void unregister_device_notification() override { m_watch.stop(); }

    void set_cursor_pos(int x, int y) override { QCursor::setPos(x, y); }

private:
    UdevWatch m_watch;
};

PointState state_of(QEventPoint::State s) {
    switch (s) {
        case QEventPoint::State::Pressed:
            return PointState::Pressed;
        case QEventPoint::State::Released:
            return PointState::Released;
        case QEventPoint::State::Stationary:
            return PointState::Stationary;
        default:
            return PointState::Moved;
    }
}

}  // namespace

void qt_touch_attach(WindowId window, QWidget* widget) {
    const QStyleHints* hints = QGuiApplication::styleHints();
    WindowTouch& w = windows()[window];
    w.widget = widget;
    w.translator = std::make_unique<TouchTranslator>(
        hints ? static_cast<TickMs>(std::max(0, hints->mouseDoubleClickInterval())) : 500,
        hints ? std::max(1, hints->touchDoubleTapDistance()) : 16);
    if (widget) widget->setAttribute(Qt::WA_AcceptTouchEvents);
}

void qt_touch_detach(WindowId window) {
    windows().erase(window);
    registered().erase(window);
}

void qt_touch_event(WindowId window, QTouchEvent* event, const Deliver& deliver) {
    event->accept();
    const auto it = windows().find(window);
    if (it == windows().end() || !it->second.translator) return;
    // Touch pads move the pointer themselves; only a screen's contacts are contacts.
    if (event->device() && event->device()->type() != QInputDevice::DeviceType::TouchScreen) return;
    const TickMs now = SteadyClock::instance().now_ms();
    TouchTranslator::Output out;
    if (event->type() == QEvent::TouchCancel) {
        out = it->second.translator->cancel(now);
    } else {
        std::vector<TouchPoint> points;
        for (const QEventPoint& p : event->points()) {
            const QPointF global = p.globalPosition();
            const QPoint local = p.position().toPoint();
            points.push_back(TouchPoint{static_cast<std::uint32_t>(p.id()), state_of(p.state()), global.x(),
                                        global.y(), local.x(), local.y()});
        }
        out = it->second.translator->translate(points, now);
    }
    if (!out.batch.empty() && registered().count(window)) {
        const auto count = static_cast<std::uintptr_t>(out.batch.size());
        const std::intptr_t handle = open_touch_batch(std::move(out.batch));
        deliver(WM_TOUCH, count, handle);
        close_touch_input_handle(handle);  // what the window left open
    }
    for (const WindowMessage& m : out.mouse) {
        if (!windows().count(window)) return;  // the window went away in the meantime
        deliver(m.msg, m.wparam, m.lparam);
    }
}

bool qt_mouse_from_touch(const QMouseEvent* event) {
    const QInputDevice* device = event->device();
    return device && device->type() == QInputDevice::DeviceType::TouchScreen;
}

InputApi& qt_input_api() {
    static QtInputApi api;
    return api;
}

}  // namespace platform::touch
