#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace platform {

TickMs SteadyClock::now_ms() const {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<TickMs>(static_cast<std::uint64_t>(ms));
}

void SteadyClock::sleep_ms(TickMs ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Never destroyed: threads still running while the program ends go on reading it.
SteadyClock& SteadyClock::instance() {
    static SteadyClock& clock = *new SteadyClock;
    return clock;
}

}  // namespace platform
