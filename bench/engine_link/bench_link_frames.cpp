// Frames built and checked per second, beside the USB rate of 8,000 reports per second; and a whole
// command exchange over the simulated device.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/device_link.h"
#include "platform/debug_log.h"
#include "tools/simdevice/sim_touch_device.h"

namespace {

constexpr double USB_REPORTS_PER_SECOND = 8000.0;

class Link final : public CDeviceLink {
public:
    using CDeviceLink::CDeviceLink;
    int Open() override { return 0; }
    void OnSinglePoint(float, float, int) override {}
    void OnMultiPoint(float, float, int, int) override {}
};

class NullSink final : public platform::DebugSink {
public:
    void write(std::string_view) override {}
};

}  // namespace

static void BM_BuildAndCheckFrames(benchmark::State& state) {
    CDeviceProfile profile{std::filesystem::path("/nonexistent")};
    CCmosFile cmos{std::filesystem::path("/nonexistent")};
    platform::ManualClock clock;
    Link link(profile, cmos, clock);
    Frame host{};
    Frame reply = sim::device_frame(CMD_READ_REGISTER, {0, 0, 0x46, 0, 3});
    const Frame point = sim::point_frame(0x21, 3200, 2400);
    std::uint8_t arg = 0;
    for (auto _ : state) {
        link.BuildCommandFrame(CMD_READ_REGISTER, 0, 0, arg++, 0, 0, host.data());
        benchmark::DoNotOptimize(host);
        benchmark::DoNotOptimize(check_reply(reply.data(), 13, host[FRAME_COMMAND]));
        benchmark::DoNotOptimize(IsPointFrame(point.data()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["x_usb_rate"] = benchmark::Counter(
        static_cast<double>(state.iterations()) / USB_REPORTS_PER_SECOND, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildAndCheckFrames);

static void BM_CommandExchangeOverSimulatedDevice(benchmark::State& state) {
    NullSink quiet;
    platform::set_debug_sink(&quiet);
    auto device = std::make_shared<sim::SimTouchDevice>();
    sim::SimHidBackend backend(device);
    CDeviceProfile profile{std::filesystem::path("/nonexistent")};
    CCmosFile cmos{std::filesystem::path("/nonexistent")};
    CHidPort port(backend, profile, cmos);
    platform::ManualClock clock;
    Link link(profile, cmos, clock);
    port.Open();
    link.AttachPort(&port);
    std::uint8_t value = 0;
    for (auto _ : state) benchmark::DoNotOptimize(link.ReadSensorRegister(0x46, value));
    state.SetItemsProcessed(state.iterations());
    platform::set_debug_sink(nullptr);
}
BENCHMARK(BM_CommandExchangeOverSimulatedDevice);
