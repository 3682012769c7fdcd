#pragma once
// The GUI application of a program: one per process, created first in main(). It owns the event loop
// on which the message loop, timers, tray and dialogs run.

#include <filesystem>
#include <functional>
#include <memory>

namespace platform::qt {

class Application {
public:
    Application(int& argc, char** argv);
    ~Application();
    // False when the X display cannot be opened (Qt would abort the process instead); true for any other
    // platform Qt is told to use.
    static bool display_reachable();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The folder of the executable.
    std::filesystem::path program_folder() const;
    int exec();
    void quit(int code = 0);
    // SIGTERM, SIGINT and the session's end call `handler` on the loop thread (once per signal).
    void on_termination(std::function<void()> handler);
    // Runs `task` on the loop thread once the loop is running.
    void run_later(std::function<void()> task);
    // Lets pending events run (a blocking wait on the loop thread may call this between sleeps).
    static void process_events();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// The system's interface language as a language id: primary language in the low 10 bits, sublanguage
// above. `locale_name` (e.g. "zh_HK") stands in for the system's locale when given.
std::uint16_t system_language_id(const char* locale_name = nullptr);

}  // namespace platform::qt
