#include "platform/qt/qt_message_loop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <map>
#include <mutex>

namespace platform::qt {
namespace {

const QEvent::Type MESSAGE_EVENT = static_cast<QEvent::Type>(QEvent::registerEventType());

class MessageEvent final : public QEvent {
public:
    explicit MessageEvent(const Message& m) : QEvent(MESSAGE_EVENT), message(m) {}
    Message message;
};

}  // namespace

struct QtMessageLoop::Impl : QObject {
    mutable std::mutex mutex;  // guards `windows` for posts from other threads
    std::map<WindowId, MessageHandler*> windows;
    std::map<std::pair<WindowId, std::uint32_t>, QTimer*> timers;  // GUI thread only
    WindowId next_id = 1;

    bool event(QEvent* e) override {
        if (e->type() != MESSAGE_EVENT) return QObject::event(e);
        deliver(static_cast<MessageEvent*>(e)->message);
        return true;
    }

    void deliver(const Message& message) {
        MessageHandler* handler = nullptr;
        {
            std::lock_guard lock(mutex);
            const auto it = windows.find(message.window);
            if (it != windows.end()) handler = it->second;
        }
        if (handler) handler->on_message(message);
    }
};

QtMessageLoop::QtMessageLoop() : m(std::make_unique<Impl>()) {}

QtMessageLoop::~QtMessageLoop() {
    for (auto& [key, timer] : m->timers) delete timer;
}

WindowId QtMessageLoop::add_window(MessageHandler& handler) {
    std::lock_guard lock(m->mutex);
    const WindowId id = m->next_id++;
    m->windows[id] = &handler;
    return id;
}

void QtMessageLoop::remove_window(WindowId window) {
    {
        std::lock_guard lock(m->mutex);
        m->windows.erase(window);
    }
    for (auto it = m->timers.begin(); it != m->timers.end();) {
        if (it->first.first == window) {
            it->second->stop();
            it->second->deleteLater();  // the window may be going from inside one of its own timers
            it = m->timers.erase(it);
        } else {
            ++it;
        }
    }
}

bool QtMessageLoop::post(WindowId window, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) {
    std::lock_guard lock(m->mutex);
    if (!m->windows.count(window)) return false;
    QCoreApplication::postEvent(m.get(), new MessageEvent(Message{window, msg, wparam, lparam}));
    return true;
}

void QtMessageLoop::set_timer(WindowId window, std::uint32_t id, TickMs period_ms) {
    QTimer*& timer = m->timers[{window, id}];
    if (!timer) {
        timer = new QTimer();
        QObject::connect(timer, &QTimer::timeout, m.get(), [impl = m.get(), window, id] {
            impl->deliver(Message{window, WM_TIMER, id, 0});
        });
    }
    timer->start(static_cast<int>(std::min<TickMs>(period_ms, 0x7FFFFFFF)));
}

void QtMessageLoop::kill_timer(WindowId window, std::uint32_t id) {
    const auto it = m->timers.find({window, id});
    if (it == m->timers.end()) return;
    it->second->stop();
}

bool QtMessageLoop::timer_running(WindowId window, std::uint32_t id) const {
    const auto it = m->timers.find({window, id});
    return it != m->timers.end() && it->second->isActive();
}

}  // namespace platform::qt
