// Device reads of any bytes, cut into 26-byte reports, through the buffer and the pens' state machine.

#include <algorithm>
#include <cstdint>
#include <span>

#include "hueprobe/frame_buffer.h"
#include "hueprobe/pen_report.h"
#include "hueprobe/pen_tracker.h"
#include "platform/debug_log.h"

namespace {

constexpr hueprobe::ScreenExtent SCREEN{1920, 1080};

class Quiet final : public platform::DebugSink {
public:
    void write(std::string_view) override {}
};

void check(std::uintptr_t wparam, std::intptr_t lparam) {
    const auto x = (wparam >> 16) & 0xFFFF, y = wparam & 0xFFFF;
    const auto pen = (lparam >> 16) & 0xFFFF, status = lparam & 0xFFFF;
    if (x > static_cast<unsigned>(SCREEN.width) || y > static_cast<unsigned>(SCREEN.height)) __builtin_trap();
    if (pen > 1 || (status != 0 && status != 3)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Quiet quiet;
    platform::set_debug_sink(&quiet);
    hueprobe::FrameBuffer buffer;
    hueprobe::PenTracker tracker(check);
    const std::span<const std::uint8_t> all(data, size);
    for (std::size_t at = 0; at < size; at += hueprobe::PEN_REPORT_BYTES) {
        const auto read = all.subspan(at, std::min(hueprobe::PEN_REPORT_BYTES, size - at));
        if (hueprobe::pen_report_valid(read)) buffer.append(read);
        if (const auto report = buffer.next_report()) {
            if (!hueprobe::pen_report_valid(*report)) __builtin_trap();
            tracker.OnPenPoint(hueprobe::pen_record(*report, 0), SCREEN);
            tracker.OnPenPoint(hueprobe::pen_record(*report, 1), SCREEN);
        }
        if (tracker.down_count() < 0 || tracker.down_count() > 2) __builtin_trap();
    }
    return 0;
}
