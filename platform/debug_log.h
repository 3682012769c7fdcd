#pragma once
// The one debug-output channel (the system's OutputDebugString). Lines go to stderr, or to the file named
// by the environment variable QB_DEBUG_LOG; a test installs a CaptureSink to read them back.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class DebugSink {
public:
    virtual ~DebugSink() = default;
    virtual void write(std::string_view text) = 0;
};

// Thread-safe; `text` is taken as one line (a trailing newline is added when missing).
void debug_output(std::string_view text);

// Replaces the process's sink; nullptr restores the default. Returns the previous one (nullptr = default).
DebugSink* set_debug_sink(DebugSink* sink);

class CaptureSink final : public DebugSink {
public:
    void write(std::string_view text) override;
    std::vector<std::string> lines() const;
    bool contains(std::string_view fragment) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// Installs a CaptureSink for the life of the object.
class ScopedCapture {
public:
    ScopedCapture() : m_previous(set_debug_sink(&m_sink)) {}
    ~ScopedCapture() { set_debug_sink(m_previous); }
    ScopedCapture(const ScopedCapture&) = delete;
    ScopedCapture& operator=(const ScopedCapture&) = delete;
    CaptureSink& sink() { return m_sink; }
    bool contains(std::string_view fragment) const { return m_sink.contains(fragment); }

private:
    CaptureSink m_sink;
    DebugSink* m_previous;
};

}  // namespace platform
