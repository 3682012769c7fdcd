#pragma once
// Programs started by argument list, never through a shell.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::qt {

// Starts a program that lives on its own. False when it could not be started.
[[nodiscard]] bool start_detached(const std::string& program, const std::vector<std::string>& arguments);

// The full path of `program` found on PATH, or empty.
std::string find_on_path(const std::string& program);

// A child this program watches and ends. It gets SIGTERM should this program die first.
class ChildProcess {
public:
    ChildProcess();
    ~ChildProcess();  // ends a child still running
    [[nodiscard]] bool start(const std::string& program, const std::vector<std::string>& arguments);
    bool running() const;
    void terminate();  // SIGKILL, then waits for it to go
    // Called on the GUI thread as soon as a started child has ended.
    void on_finished(std::function<void()> handler);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace platform::qt
