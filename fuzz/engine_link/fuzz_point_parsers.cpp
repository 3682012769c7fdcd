// Bytes of any kind through both point parsers, in passes of sizes the input chooses, with time moving
// between passes: every byte is consumed or left for later, and no event names a contact beyond 0..3.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/device_link.h"
#include "platform/debug_log.h"

namespace {

class CheckingLink final : public CDeviceLink {
public:
    using CDeviceLink::CDeviceLink;
    int Open() override { return 0; }
    void OnSinglePoint(float, float, int event) override {
        if (event != PEN_EVENT_PRESENT && event != PEN_EVENT_UP && event != 0) __builtin_trap();
    }
    void OnMultiPoint(float, float, int, int id) override {
        if (id < 0 || id >= MG_MPP_POINTS_CNT) __builtin_trap();
    }
};

class NullSink final : public platform::DebugSink {
public:
    void write(std::string_view) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static NullSink quiet;
    platform::set_debug_sink(&quiet);
    CDeviceProfile profile{std::filesystem::path("/nonexistent")};
    DeviceProfileValues v;
    v.release_timeout_ms = 150;
    profile.set_values(v);
    CCmosFile cmos{std::filesystem::path("/nonexistent")};
    platform::ManualClock clock(0xFFFFFF00u);  // passes a wrap of the tick counter
    CheckingLink link(profile, cmos, clock);
    link.RefreshParams();
    std::vector<std::uint8_t> pending;
    std::size_t pos = 0;
    bool multi = true;
    while (pos < size) {
        const std::size_t chunk = 1 + data[pos] % 64;
        clock.advance(data[pos] % 41);
        ++pos;
        const std::size_t n = std::min(chunk, size - pos);
        pending.insert(pending.end(), data + pos, data + pos + n);
        pos += n;
        std::size_t consumed = 0;
        const int found = multi ? link.ParseMultiPen(pending.data(), pending.size(), consumed)
                                : link.ParseSinglePen(pending.data(), pending.size(), consumed);
        if (consumed > pending.size() || found != static_cast<int>(pending.size())) __builtin_trap();
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(consumed));
        if (pending.size() >= FRAMELENGTH) __builtin_trap();
        if (n > 0 && data[pos - 1] == 0x5A) multi = !multi;
    }
    link.ReleaseAllContacts();
    if (link.multi_pen_state().active.size() != 0) __builtin_trap();
    platform::set_debug_sink(nullptr);
    return 0;
}
