#pragma once
// The one Qt application of a platform test program, and a wait that keeps its events flowing.

#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "platform/qt/application.h"

namespace platform::qt::test_support {

// Made on first use, under the name the test program was started by.
inline Application& app() {
    static int argc = 1;
    static char* argv[] = {program_invocation_name, nullptr};
    static Application application(argc, argv);
    return application;
}

// Handles events until `done` holds or `timeout_ms` have passed.
inline void pump_until(const std::function<bool()>& done, int timeout_ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeout_ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace platform::qt::test_support
