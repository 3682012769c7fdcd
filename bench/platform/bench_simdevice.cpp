// The simulated device's command round trip, the floor under every engine benchmark that drives it.
#include <benchmark/benchmark.h>

#include "tools/simdevice/sim_touch_device.h"

static void BM_SimDeviceVersionExchange(benchmark::State& state) {
    auto device = std::make_shared<sim::SimTouchDevice>();
    sim::SimHidBackend backend(device);
    auto handle = backend.open(backend.enumerate(sim::TOUCH_VENDOR_ID, 0).at(0).path);
    std::array<std::uint8_t, sim::REPORT_BYTES> out{};
    out[1] = sim::HOST_HEAD;
    out[1 + 5] = 0x11;  // read the firmware version
    out[13] = sim::frame_checksum(out.data() + 1);
    std::array<std::uint8_t, sim::REPORT_BYTES> in{};
    for (auto _ : state) {
        handle->write(out);
        benchmark::DoNotOptimize(handle->read(in, 100));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SimDeviceVersionExchange);

static void BM_HidDescriptorCaps(benchmark::State& state) {
    const std::vector<std::uint8_t> d = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,
                                         0x95, 0x0D, 0x09, 0x01, 0x81, 0x02, 0x95, 0x0D, 0x09, 0x01, 0x91, 0x02, 0xC0};
    for (auto _ : state) benchmark::DoNotOptimize(platform::hid_caps_from_descriptor(d));
}
BENCHMARK(BM_HidDescriptorCaps);
