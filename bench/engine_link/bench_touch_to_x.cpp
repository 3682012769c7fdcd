// The whole road on a private X display: the simulated device's point reports enter the HID back end at
// the USB rate, the link's threads decode and track them, the device object maps them and (without a
// virtual touch device) sends them as the mouse through XTest; the time runs until X delivers the pointer
// motion to a client watching the root window. Reported as p50 and p99 over the matched reports, beside
// the goal of a p99 under 2 ms (p99_over_goal = p99 / 2 ms); and the same for the reports after the
// press, as the mouse path holds the press 20 ms after its first move and the reports queue behind it.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/output/foreground_snapshot.h"
#include "engine/output/touch_device.h"
#include "fingerlink/environment.h"
#include "platform/debug_log.h"
#include "platform/message.h"
#include "platform/registry.h"
#include "platform/xinput/pointer_output.h"
#include "tools/simdevice/sim_touch_device.h"

// Last: its macros would rename words of the headers above.
#include <X11/Xlib.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int SCREEN_W = 1920;
constexpr int SCREEN_H = 1080;
constexpr int REPORTS = 1000;
constexpr int USB_REPORT_INTERVAL_US = 125;
constexpr double GOAL_P99_US = 2000.0;
// The mouse path's wait between the first move and the press, and a little more.
constexpr auto AFTER_PRESS = std::chrono::milliseconds(engine::MOUSE_FIRST_PRESS_DELAY_MS + 5);

// An X server of the bench's own, so that the pointer it moves is nobody's.
class PrivateDisplay {
public:
    PrivateDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        const std::string size = std::to_string(SCREEN_W) + "x" + std::to_string(SCREEN_H) + "x24";
        const char* argv[] = {"Xvfb",       "-displayfd", fd.c_str(), "-screen", "0",
                              size.c_str(), "-nolisten",  "tcp",      nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned =
            posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            m_pid = -1;
            close(fds[0]);
            return;
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) m_name = ":" + number;
    }
    ~PrivateDisplay() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& name() const { return m_name; }  // empty when no server came up

private:
    pid_t m_pid = -1;
    std::string m_name;
};

// Pointer motions as X delivers them to a client that watches the root window, with their arrival times.
class MotionWatch {
public:
    struct Motion {
        int x, y;
        Clock::time_point at;
    };
    explicit MotionWatch(const std::string& display) : m_display(XOpenDisplay(display.c_str())) {
        if (!m_display) return;
        XSelectInput(m_display, DefaultRootWindow(m_display), PointerMotionMask);
        XSync(m_display, False);
        m_thread = std::thread([this] { run(); });
    }
    ~MotionWatch() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_display) XCloseDisplay(m_display);
    }
    bool ok() const { return m_display != nullptr; }
    std::vector<Motion> motions() {
        std::lock_guard lock(m_mutex);
        return m_motions;
    }

private:
    void run() {
        pollfd p{ConnectionNumber(m_display), POLLIN, 0};
        while (!m_stop) {
            while (XPending(m_display) > 0) {
                XEvent e;
                XNextEvent(m_display, &e);
                const Clock::time_point now = Clock::now();
                if (e.type != MotionNotify) continue;
                std::lock_guard lock(m_mutex);
                m_motions.push_back({e.xmotion.x_root, e.xmotion.y_root, now});
            }
            (void)poll(&p, 1, 5);
        }
    }
    Display* m_display;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<Motion> m_motions;
    std::thread m_thread;
};

// No virtual touch device anywhere: the device object takes the mouse path.
class NoDevices final : public platform::HidBackend {
public:
    std::vector<platform::HidDeviceInfo> enumerate(std::uint16_t, std::uint16_t) override { return {}; }
    std::unique_ptr<platform::HidDevice> open(const std::string&) override { return nullptr; }
};

class NullSink final : public platform::DebugSink {
public:
    void write(std::string_view) override {}
};

struct Sink final : platform::MessageHandler {
    void on_message(const platform::Message&) override {}
};

// Report i moves the one contact a whole device unit on (right along a row, then down a column), so
// that every report lands on its own screen pixel.
std::pair<int, int> device_point(int i) {
    return i < REPORTS / 2 ? std::pair{150 + i, 150} : std::pair{150 + REPORTS / 2, 150 + (i - REPORTS / 2)};
}

}  // namespace

static void BM_ReportToXPointerMotion(benchmark::State& state) {
    PrivateDisplay server;
    if (server.name().empty()) {
        state.SkipWithError("no Xvfb to run on");
        return;
    }
    setenv("DISPLAY", server.name().c_str(), 1);
    MotionWatch watch(server.name());
    const std::unique_ptr<platform::PointerOutput> pointer = platform::open_xtest_output();
    if (!watch.ok() || !pointer) {
        state.SkipWithError("the private display has no XTest");
        return;
    }
    NullSink quiet;
    platform::set_debug_sink(&quiet);
    NoDevices no_devices;
    auto env = std::make_shared<fingerlink::Environment>();
    env->hid = &no_devices;
    env->screen_size = [] { return platform::ScreenSize{SCREEN_W, SCREEN_H}; };
    const std::shared_ptr<const fingerlink::Environment> previous = fingerlink::replace_environment(env);

    std::vector<double> latencies_us, moving_us;
    std::size_t matched = 0, sent = 0;
    for (auto _ : state) {
        auto device = std::make_shared<sim::SimTouchDevice>();
        sim::SimHidBackend backend(device);
        CDeviceProfile profile{std::filesystem::path("/nonexistent")};
        CCmosFile cmos{std::filesystem::path("/nonexistent")};
        platform::ManualClock loop_clock{1'000'000};
        platform::ManualMessageLoop loop{loop_clock};
        Sink main_window;
        engine::OutputServices services;
        services.loop = &loop;
        services.main_window = loop.add_window(main_window);
        services.pointer = pointer.get();
        engine::CForegroundSnapshot foreground;
        platform::MemoryRegistry registry;
        engine::CTouchDevice touch(profile, cmos, backend, services, platform::SteadyClock::instance());
        touch.SetForegroundSource(&foreground);
        touch.SetTouchHoldRegistry(&registry);
        if (touch.Open() != 1) {
            state.SkipWithError("the simulated device did not open");
            break;
        }
        DeviceProfileValues v = profile.values();
        v.model = "T10";
        v.debug_print = 0;
        v.smoothing_weight = 1.0f;  // each report where it is, so that it can be found again on the screen
        profile.set_values(v);
        // The device sees the screen scaled by 1 / 2.4 and 1 / 1.8.
        const engine::MonitorInfo one[] = {{{0, 0, SCREEN_W, SCREEN_H}, true}};
        touch.set_monitors(one);
        std::vector<engine::PixelPoint> samples;
        if (touch.MakeTargetsSnake(0) == 1)
            for (const engine::PixelPoint& t : touch.targets())
                samples.push_back({t.x * 10 / 24, t.y * 10 / 18});
        if (samples.empty() || touch.BuildCalibrationSnake(samples, 0, 0, SCREEN_W, SCREEN_H) != 1 ||
            touch.StartReporting() != 1 || touch.StartProcessData() != 1) {
            state.SkipWithError("the device object did not start");
            break;
        }
        std::vector<std::pair<int, int>> expected(REPORTS);
        for (int i = 0; i < REPORTS; ++i) {
            const auto [dx, dy] = device_point(i);
            float sx = 0, sy = 0;
            touch.mapper().DeviceToScreen(static_cast<float>(dx), static_cast<float>(dy), sx, sy);
            expected[static_cast<std::size_t>(i)] = {static_cast<int>(sx), static_cast<int>(sy)};
        }
        const std::size_t before = watch.motions().size();

        // The reports enter the back end one every 125 microseconds.
        std::vector<Clock::time_point> entered(REPORTS);
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < REPORTS; ++i) {
            std::this_thread::sleep_until(start + std::chrono::microseconds(USB_REPORT_INTERVAL_US * i));
            const auto [dx, dy] = device_point(i);
            entered[static_cast<std::size_t>(i)] = Clock::now();
            device->push_point(sim::point_frame(0x10, static_cast<std::uint16_t>(dx * 8),
                                                static_cast<std::uint16_t>(dy * 8)));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the last motions, then the release
        touch.ClosePort();

        // Each report's motion is the first one after the previous match at its place (within two pixels:
        // the lens correction moves it a little); a report the engine folds into the next has none.
        const std::vector<MotionWatch::Motion> motions = watch.motions();
        std::size_t next = before;
        for (int i = 0; i < REPORTS; ++i) {
            const auto [ex, ey] = expected[static_cast<std::size_t>(i)];
            for (std::size_t m = next; m < motions.size() && m < next + 8; ++m) {
                if (std::abs(motions[m].x - ex) > 2 || std::abs(motions[m].y - ey) > 2) continue;
                latencies_us.push_back(std::chrono::duration<double, std::micro>(
                                           motions[m].at - entered[static_cast<std::size_t>(i)])
                                           .count());
                ++matched;
                if (entered[static_cast<std::size_t>(i)] - entered[0] >= AFTER_PRESS)
                    moving_us.push_back(latencies_us.back());
                next = m + 1;
                break;
            }
        }
        sent += REPORTS;
    }
    fingerlink::replace_environment(previous);
    platform::set_debug_sink(nullptr);
    if (latencies_us.size() < sent * 8 / 10) {
        state.SkipWithError("fewer than eight in ten reports reached X where they were expected");
        return;
    }
    const auto percentile = [](std::vector<double>& v, int p) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() * static_cast<std::size_t>(p) / 100];
    };
    const double p99 = percentile(latencies_us, 99);
    state.counters["p50_us"] = percentile(latencies_us, 50);
    state.counters["p99_us"] = p99;
    state.counters["p99_over_goal"] = p99 / GOAL_P99_US;
    state.counters["moving_p50_us"] = percentile(moving_us, 50);
    state.counters["moving_p99_us"] = percentile(moving_us, 99);
    state.counters["matched"] = static_cast<double>(matched) / static_cast<double>(sent);
}
BENCHMARK(BM_ReportToXPointerMotion)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
