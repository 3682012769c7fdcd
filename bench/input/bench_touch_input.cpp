// The touch road before the board: one change of the contacts on the screen (every contact moved) is
// turned into its batch and the primary's mouse messages, handed out through a batch handle, read back
// and tracked into contact events, as one WM_TOUCH does. Counters p50 and p99 give the per-change time in
// microseconds; the pen tool's ink for one segment is measured by bench_pen_input.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/touch/touch_input.h"
#include "toolkit/input/app_trackers.h"

namespace {

namespace touch = platform::touch;

void Touch_ChangeToContactEvents(benchmark::State& state) {
    const int contacts = static_cast<int>(state.range(0));
    touch::TouchTranslator translator;
    app_touch_event tracker;
    std::vector<touch::TouchPoint> points;
    for (int c = 0; c < contacts; ++c)
        points.push_back(touch::TouchPoint{std::uint32_t(c), touch::PointState::Pressed, 100.0 + 200 * c,
                                           100.0, 100 + 200 * c, 100});
    platform::TickMs now = 1;
    auto run = [&] {
        touch::TouchTranslator::Output out = translator.translate(points, now);
        const auto count = static_cast<unsigned>(out.batch.size());
        const std::intptr_t handle = touch::open_touch_batch(std::move(out.batch));
        touch::TouchInput inputs[APP_CONTACT_SLOTS];
        const bool read = touch::get_touch_input_info(handle, std::min(count, unsigned(APP_CONTACT_SLOTS)),
                                                      inputs, sizeof(touch::TouchInput));
        touch::close_touch_input_handle(handle);
        tracker.take(read ? inputs : nullptr, int(count), now, 0, 0);
        benchmark::DoNotOptimize(tracker.event_count());
        benchmark::DoNotOptimize(out.mouse.size());
    };
    run();
    for (auto& p : points) p.state = touch::PointState::Moved;
    std::vector<double> samples;
    samples.reserve(1 << 16);
    for (auto _ : state) {
        for (auto& p : points) p.screen_x += 1.0, ++p.client_x;
        ++now;
        const auto t0 = std::chrono::steady_clock::now();
        run();
        const auto t1 = std::chrono::steady_clock::now();
        if (samples.size() < (1u << 16))
            samples.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["p50_us"] = samples[samples.size() / 2];
        state.counters["p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    }
}

BENCHMARK(Touch_ChangeToContactEvents)->Arg(1)->Arg(4)->ArgName("contacts")->Unit(benchmark::kMicrosecond);

}  // namespace
