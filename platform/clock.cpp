#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace platform {

TickMs SteadyClock::now_ms() const {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<TickMs>(static_cast<std::uint64_t>(ms));
}

void SteadyClock::sleep_ms(TickMs ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

SteadyClock& SteadyClock::instance() {
    static SteadyClock clock;
    return clock;
}

}  // namespace platform
