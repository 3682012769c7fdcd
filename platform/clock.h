#pragma once
// Millisecond tick counts that wrap like a 32-bit system tick, and the clock that supplies them.
// Logic takes "now" from a Clock handed in, so tests drive a ManualClock.

#include <atomic>
#include <cstdint>

namespace platform {

using TickMs = std::uint32_t;

// Milliseconds from `earlier` to `later`, correct across one wrap of the counter.
constexpr TickMs ticks_between(TickMs earlier, TickMs later) { return later - earlier; }

class Clock {
public:
    virtual ~Clock() = default;
    virtual TickMs now_ms() const = 0;
    virtual void sleep_ms(TickMs ms) = 0;
};

// steady_clock milliseconds since an arbitrary start, truncated to 32 bits.
class SteadyClock final : public Clock {
public:
    TickMs now_ms() const override;
    void sleep_ms(TickMs ms) override;
    static SteadyClock& instance();
};

// A clock that moves only when told; sleep advances it at once.
class ManualClock final : public Clock {
public:
    explicit ManualClock(TickMs start = 0) : m_now(start) {}
    TickMs now_ms() const override { return m_now.load(); }
    void sleep_ms(TickMs ms) override { advance(ms); }
    void advance(TickMs ms) { m_now.fetch_add(ms); }
    void set(TickMs now) { m_now.store(now); }

private:
    std::atomic<TickMs> m_now;
};

}  // namespace platform
