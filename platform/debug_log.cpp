#include "platform/debug_log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

class DefaultSink final : public DebugSink {
public:
    DefaultSink() {
        if (const char* path = std::getenv("QB_DEBUG_LOG"); path && *path) m_file = std::fopen(path, "a");
    }
    void write(std::string_view text) override {
        std::FILE* out = m_file ? m_file : stderr;
        std::fwrite(text.data(), 1, text.size(), out);
        std::fflush(out);
    }

private:
    std::FILE* m_file = nullptr;
};

std::mutex g_sink_mutex;
DebugSink* g_sink = nullptr;

// Never destroyed: threads still running while the program ends (by exit() or a return from main)
// keep writing to it after the static destructors have run.
DefaultSink& default_sink() {
    static DefaultSink& sink = *new DefaultSink;
    return sink;
}

}  // namespace

void debug_output(std::string_view text) {
    std::string line(text);
    if (line.empty() || line.back() != '\n') line.push_back('\n');
    std::lock_guard lock(g_sink_mutex);
    (g_sink ? *g_sink : static_cast<DebugSink&>(default_sink())).write(line);
}

DebugSink* set_debug_sink(DebugSink* sink) {
    std::lock_guard lock(g_sink_mutex);
    DebugSink* previous = g_sink;
    g_sink = sink;
    return previous;
}

void CaptureSink::write(std::string_view text) {
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    std::lock_guard lock(m_mutex);
    m_lines.emplace_back(text);
}

std::vector<std::string> CaptureSink::lines() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

bool CaptureSink::contains(std::string_view fragment) const {
    std::lock_guard lock(m_mutex);
    for (const std::string& l : m_lines)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

void CaptureSink::clear() {
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

}  // namespace platform
