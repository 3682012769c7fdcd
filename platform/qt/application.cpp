#include "platform/qt/application.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>

namespace platform::qt {
namespace {

int g_signal_pipe[2] = {-1, -1};

void on_signal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signal_pipe[1], &byte, 1);
}

}  // namespace

struct Application::Impl {
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QSocketNotifier> notifier;
    std::function<void()> termination;
};

Application::Application(int& argc, char** argv) : m(std::make_unique<Impl>()) {
    // Coordinates are physical pixels throughout.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    m->app = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
}

Application::~Application() {
    if (m->notifier) {
        ::signal(SIGTERM, SIG_DFL);
        ::signal(SIGINT, SIG_DFL);
        m->notifier.reset();
        ::close(g_signal_pipe[0]);
        ::close(g_signal_pipe[1]);
        g_signal_pipe[0] = g_signal_pipe[1] = -1;
    }
}

bool Application::display_reachable() {
    const QByteArray platform_name = qgetenv("QT_QPA_PLATFORM");
    if (!platform_name.isEmpty() && !platform_name.startsWith("xcb")) return true;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool open = xcb_connection_has_error(c) == 0;
    xcb_disconnect(c);
    return open;
}

std::filesystem::path Application::program_folder() const {
    return std::filesystem::path(QCoreApplication::applicationDirPath().toStdString());
}

int Application::exec() {
    return QApplication::exec();
}
void Application::quit(int code) {
    QCoreApplication::exit(code);
}
void Application::process_events() {
    QCoreApplication::processEvents();
}

void Application::on_termination(std::function<void()> handler) {
    m->termination = std::move(handler);
    if (!m->notifier && ::pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        m->notifier = std::make_unique<QSocketNotifier>(g_signal_pipe[0], QSocketNotifier::Read);
        QObject::connect(m->notifier.get(), &QSocketNotifier::activated, [this] {
            char buffer[16];
            while (::read(g_signal_pipe[0], buffer, sizeof buffer) > 0) {
            }
            if (m->termination) m->termination();
        });
        struct sigaction action {};
        action.sa_handler = on_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGINT, &action, nullptr);
    }
    QObject::connect(m->app.get(), &QGuiApplication::commitDataRequest, [this](QSessionManager&) {
        if (m->termination) m->termination();
    });
}

void Application::run_later(std::function<void()> task) {
    QTimer::singleShot(0, m->app.get(), [task = std::move(task)] { task(); });
}

}  // namespace platform::qt
