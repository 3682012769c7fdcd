#pragma once
// An accessory program started by argument list (never through a shell) that the caller does not wait
// for: it hears of the end on the UI thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::qt {

class ToolProcess {
public:
    ToolProcess();
    ~ToolProcess();  // ends a tool still running, without reporting it
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    // False when it could not be started or one is still running; `ended` is then never called.
    [[nodiscard]] bool start(const std::string& program, const std::vector<std::string>& arguments,
                             std::function<void()> ended);
    bool running() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace platform::qt
