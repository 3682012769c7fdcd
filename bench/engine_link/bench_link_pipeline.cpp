// The point pipeline against the USB rate of 8,000 reports per second: reports parsed, tracked and mapped
// on one core; and, with the threads running against the simulated device feeding at that rate, the time
// from a report's arrival in the ring to its output call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "engine/calib/calib_mapper.h"
#include "engine/device_link.h"
#include "platform/debug_log.h"
#include "tools/simdevice/sim_touch_device.h"

namespace {

constexpr double USB_REPORTS_PER_SECOND = 8000.0;
constexpr int USB_REPORT_INTERVAL_US = 125;

// A 3 x 3 calibration of the 800 x 600 device onto a 1920 x 1080 screen.
engine::CCalibMapper make_mapper() {
    engine::CCalibMapper mapper;
    mapper.SetGridSize(9);
    mapper.set_device_size(800, 600);
    mapper.set_target_rect({96, 75, 1824, 1005});
    std::vector<engine::CalibPoint> device;
    std::vector<engine::PixelPoint> targets;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            device.push_back({60.0f + 340.0f * c + 3.0f * r, 50.0f + 250.0f * r});
            targets.push_back({96 + 864 * c, 75 + 465 * r});
        }
    mapper.BuildRows(device, targets);
    return mapper;
}

// Maps every event to the screen, as the output does before it sends anything.
class MappingLink final : public CDeviceLink {
public:
    MappingLink(const CDeviceProfile& p, const CCmosFile& c, platform::Clock& clock, engine::CCalibMapper& m)
        : CDeviceLink(p, c, clock), m_mapper(m) {}
    ~MappingLink() override {
        StopProcessData();
        StopProcessDataThread();
    }
    int Open() override { return 0; }
    void OnSinglePoint(float x, float y, int) override { map(x, y); }
    void OnMultiPoint(float x, float y, int, int) override {
        map(x, y);
        if (outputs) {
            const std::size_t i = m_outputs.fetch_add(1);
            if (i < outputs->size()) (*outputs)[i] = std::chrono::steady_clock::now();
        }
    }
    std::vector<std::chrono::steady_clock::time_point>* arrivals = nullptr;
    std::vector<std::chrono::steady_clock::time_point>* outputs = nullptr;
    std::atomic<std::size_t> m_arrivals{0};
    std::atomic<std::size_t> m_outputs{0};
    float sink = 0;

protected:
    void on_frame_stored(const std::uint8_t*) override {
        if (!arrivals) return;
        const std::size_t i = m_arrivals.fetch_add(1);
        if (i < arrivals->size()) (*arrivals)[i] = std::chrono::steady_clock::now();
    }

private:
    void map(float x, float y) {
        float sx = 0, sy = 0;
        m_mapper.DeviceToScreen(x, y, sx, sy);
        sink += sx + sy;
    }
    engine::CCalibMapper& m_mapper;
};

class NullSink final : public platform::DebugSink {
public:
    void write(std::string_view) override {}
};

DeviceProfileValues quiet_stream_profile() {
    DeviceProfileValues v;
    v.model = "T10";
    v.debug_print = 0;
    return v;
}

}  // namespace

// Four pens moving together; one call per camera frame of four reports.
static void BM_ParseTrackAndMapFourPens(benchmark::State& state) {
    engine::CCalibMapper mapper = make_mapper();
    if (!mapper.valid()) {
        state.SkipWithError("calibration did not build");
        return;
    }
    CDeviceProfile profile{std::filesystem::path("/nonexistent")};
    profile.set_values(quiet_stream_profile());
    CCmosFile cmos{std::filesystem::path("/nonexistent")};
    platform::ManualClock clock(1'000'000);
    MappingLink link(profile, cmos, clock, mapper);
    link.RefreshParams();
    constexpr int FRAMES = 256;
    std::vector<std::uint8_t> bytes;
    for (int f = 0; f < FRAMES; ++f)
        for (int id = 0; id < 4; ++id) {
            const sim::Frame r = sim::point_frame(static_cast<std::uint8_t>(4 << 4 | id),
                                                  static_cast<std::uint16_t>(8 * (100 + 150 * id + f % 32)),
                                                  static_cast<std::uint16_t>(8 * (100 + 100 * id)));
            bytes.insert(bytes.end(), r.begin(), r.end());
        }
    std::int64_t reports = 0;
    for (auto _ : state) {
        for (int f = 0; f < FRAMES; ++f) {
            std::size_t consumed = 0;
            link.ParseMultiPen(bytes.data() + 52 * f, 52, consumed);
            clock.advance(1);
        }
        reports += 4 * FRAMES;
    }
    benchmark::DoNotOptimize(link.sink);
    state.SetItemsProcessed(reports);
    state.counters["x_usb_rate"] = benchmark::Counter(static_cast<double>(reports) / USB_REPORTS_PER_SECOND,
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseTrackAndMapFourPens);

// The simulated device streams one second of reports at the USB rate into the running threads.
static void BM_StreamLatencyAtUsbRate(benchmark::State& state) {
    NullSink quiet;
    platform::set_debug_sink(&quiet);
    engine::CCalibMapper mapper = make_mapper();
    constexpr int REPORTS = 8000;
    std::vector<double> latencies_us;
    for (auto _ : state) {
        auto device = std::make_shared<sim::SimTouchDevice>();
        sim::SimHidBackend backend(device);
        CDeviceProfile profile{std::filesystem::path("/nonexistent")};
        CCmosFile cmos{std::filesystem::path("/nonexistent")};
        CHidPort port(backend, profile, cmos);
        port.Open();
        profile.set_values(quiet_stream_profile());
        MappingLink link(profile, cmos, platform::SteadyClock::instance(), mapper);
        std::vector<std::chrono::steady_clock::time_point> arrivals(REPORTS), outputs(REPORTS);
        link.arrivals = &arrivals;
        link.outputs = &outputs;
        link.AttachPort(&port);
        sim::DeviceState reporting = device->state();
        reporting.reporting = true;  // the camera streams, as after StartReporting
        device->set_state(reporting);
        link.StartProcessData();
        std::vector<sim::Frame> script;
        for (int i = 0; i < REPORTS; ++i)
            script.push_back(sim::point_frame(0x10, static_cast<std::uint16_t>(8 * (300 + i % 2)), 8 * 300));
        device->play(script, USB_REPORT_INTERVAL_US);
        device->wait_played();
        // Every report but the first (which starts the pen) makes one output call, then the up.
        for (int i = 0; i < 2000 && link.m_outputs.load() < REPORTS; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        link.StopProcessData();
        const std::size_t n = std::min(link.m_arrivals.load(), link.m_outputs.load() + 1);
        for (std::size_t i = 1; i < n && i < static_cast<std::size_t>(REPORTS); ++i)
            latencies_us.push_back(
                std::chrono::duration<double, std::micro>(outputs[i - 1] - arrivals[i]).count());
    }
    platform::set_debug_sink(nullptr);
    if (latencies_us.empty()) {
        state.SkipWithError("no output");
        return;
    }
    std::sort(latencies_us.begin(), latencies_us.end());
    state.counters["p50_us"] = latencies_us[latencies_us.size() / 2];
    state.counters["p99_us"] = latencies_us[latencies_us.size() * 99 / 100];
    state.counters["reports"] = static_cast<double>(latencies_us.size());
}
BENCHMARK(BM_StreamLatencyAtUsbRate)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
