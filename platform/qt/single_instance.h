#pragma once
// One running copy of a program per user and X display, where a newer start ends the older copy and takes its place.
// The older copy is asked to quit over a local socket and given time to end cleanly (its exit path writes
// its settings and ends its children); only a copy that does not end in time is killed, and only when it
// really is this program. A lock file held for the life of the process decides who runs, so two copies
// started at once cannot both go on.

#include <functional>
#include <memory>
#include <string>

namespace platform::qt {

class SingleInstance {
public:
    // Claims the instance `name` for this process. Returns null only when the lock cannot be had at all.
    static std::unique_ptr<SingleInstance> claim(const std::string& name, int wait_ms = 5000);
    ~SingleInstance();

    // Called on the GUI thread when a newer copy asks this one to end.
    void on_quit_request(std::function<void()> handler);
    // True when an older copy was running and was asked (or made) to end.
    bool replaced_older() const { return m_replaced_older; }

private:
    SingleInstance() = default;
    struct Impl;
    std::unique_ptr<Impl> m;
    bool m_replaced_older = false;
};

}  // namespace platform::qt
