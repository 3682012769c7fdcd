// The library's three entry points over the one process-wide reader.

#include <mutex>

#include "hueprobe/exports_internal.h"
#include "hueprobe/hueprobe.h"
#include "hueprobe/hueprobe_window.h"

namespace hueprobe {

std::mutex& api_mutex() {
    static std::mutex m;
    return m;
}

namespace {

struct StopAtExit {
    ~StopAtExit() {
        std::lock_guard lock(api_mutex());
        process_reader().StopReadData();
    }
};

}  // namespace

PenReader& process_reader() {
    static PenReader reader(default_environment());
    return reader;
}

}  // namespace hueprobe

using namespace hueprobe;

extern "C" {

HUEPROBE_API int HPRIsDeviceExist(void) {
    std::lock_guard lock(api_mutex());
    return process_reader().FindPenDevice() ? 1 : 0;
}

HUEPROBE_API int HPRStartReadData(HPRWindow window) {
    std::lock_guard lock(api_mutex());
    if (!window) {
        process_reader().StopReadData();
        return START_NO_DEVICE;
    }
    const auto* target = static_cast<const HueProbeWindow*>(window);
    const int result = process_reader().StartReadData(target->loop, target->id);
    if (result == START_READING) {
        // A program may end without stopping. Static objects go in the reverse order of their making,
        // and the reader was made before the screen and debug-output state its threads use, so at exit
        // that state would go first while the threads still run. This guard is made after the state
        // (a start makes it), so it goes before it, and stops and joins the threads.
        static StopAtExit stop_at_exit;
    }
    return result;
}

HUEPROBE_API int HPRStopReadData(void) {
    std::lock_guard lock(api_mutex());
    process_reader().StopReadData();
    return 1;
}

}  // extern "C"
