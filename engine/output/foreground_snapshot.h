#pragma once
// The window in front as the UI thread last saw it, for the link's output switch on the parsing thread.
// The UI thread asks the window system (platform::ForegroundSource) from a timer and publishes here.

#include <mutex>

#include "engine/foreground_watch.h"
#include "platform/xinput/foreground_window.h"

namespace engine {

class CForegroundSnapshot final : public ForegroundSource {
public:
    // UI thread: asks `source` and publishes what it says (its class name is what the class list names).
    void refresh(platform::ForegroundSource& source) {
        const platform::ForegroundWindow w = source.foreground();
        publish(ForegroundWindow{w.id, w.class_name, w.minimised});
    }
    void publish(const ForegroundWindow& w) {
        std::lock_guard lock(m_mutex);
        m_window = w;
    }
    ForegroundWindow foreground() const override {
        std::lock_guard lock(m_mutex);
        return m_window;
    }

private:
    mutable std::mutex m_mutex;
    ForegroundWindow m_window;
};

}  // namespace engine
