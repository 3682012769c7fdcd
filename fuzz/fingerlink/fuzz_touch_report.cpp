// Reports of any bytes, in 65-byte steps (the last one shorter), through the stand-in's translation.

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/debug_log.h"
#include "platform/uinput/touch_report_translator.h"
#include "platform/uinput/virtual_touch_report.h"

namespace {

class Quiet final : public platform::DebugSink {
public:
    void write(std::string_view) override {}
};

void check_frame(const std::vector<platform::InputEvent>& events) {
    if (events.empty() || events.back().type != EV_SYN) __builtin_trap();
    for (const platform::InputEvent& e : events) {
        if (e.type != EV_ABS) continue;
        if (e.code == ABS_MT_SLOT && (e.value < 0 || e.value >= platform::TOUCH_SLOTS)) __builtin_trap();
        if (e.code != ABS_MT_SLOT && e.code != ABS_MT_TRACKING_ID && (e.value < 0 || e.value > 4095))
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Quiet quiet;
    platform::set_debug_sink(&quiet);
    platform::TouchReportTranslator translator;
    std::vector<platform::InputEvent> touch, pointer;
    const std::span<const std::uint8_t> all(data, size);
    for (std::size_t at = 0; at < size; at += platform::VIRTUAL_TOUCH_REPORT_BYTES) {
        touch.clear();
        pointer.clear();
        const auto report = all.subspan(at, std::min(platform::VIRTUAL_TOUCH_REPORT_BYTES, size - at));
        switch (translator.translate(report, touch, pointer)) {
            case platform::ReportVerdict::Touch:
                check_frame(touch);
                if (!pointer.empty()) __builtin_trap();
                break;
            case platform::ReportVerdict::Pointer:
                check_frame(pointer);
                if (!touch.empty()) __builtin_trap();
                break;
            case platform::ReportVerdict::Rejected:
                if (!touch.empty() || !pointer.empty()) __builtin_trap();
                break;
        }
    }
    touch.clear();
    pointer.clear();
    translator.release_all(touch, pointer);
    for (int s = 0; s < platform::TOUCH_SLOTS; ++s)
        if (translator.slot_down(s)) __builtin_trap();
    return 0;
}
