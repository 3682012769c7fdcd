// Contact scripts of any text: either refused with a line inside the text, or every line within the
// device range, ids 0..3 and times in order; the reports made from an accepted one are well formed.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/simdevice/contact_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    constexpr int WIDTH = 800, HEIGHT = 600;
    const sim::ScriptResult r = sim::parse_contact_script(text, WIDTH, HEIGHT);
    if (!r.ok) {
        if (!r.script.lines.empty() || r.message.empty() || r.line < 0) __builtin_trap();
        if (static_cast<std::size_t>(r.line) > size + 1) __builtin_trap();
        return 0;
    }
    std::uint32_t last = 0;
    for (const sim::ContactLine& l : r.script.lines) {
        if (l.id < 0 || l.id >= sim::SCRIPT_CONTACTS || l.time_ms < last) __builtin_trap();
        if (l.x8 > WIDTH * 8 || l.y8 > HEIGHT * 8) __builtin_trap();
        last = l.time_ms;
    }
    for (const sim::ReportStep& s : sim::script_steps(r.script)) {
        if (s.reports.empty() || s.reports.size() > sim::SCRIPT_CONTACTS) __builtin_trap();
        for (const sim::Frame& f : s.reports)
            if (f[0] != sim::DEVICE_HEAD || f[12] != sim::frame_checksum(f.data())) __builtin_trap();
    }
    return 0;
}
