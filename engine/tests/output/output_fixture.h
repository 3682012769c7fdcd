#pragma once
// A device object with every outside service faked: the message loop records posts, the pointer records
// events, the virtual touch device decodes its reports, the window in front is whatever the test says.
// The calibration maps device (x, y) to screen (2.4 x, 1.8 y) on one 1920 x 1080 monitor.

#include <filesystem>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include "engine/output/foreground_snapshot.h"
#include "engine/output/touch_device.h"
#include "engine/profile_text.h"
#include "fingerlink/environment.h"
#include "fingerlink/tests/fake_virtual_device.h"
#include "platform/debug_log.h"
#include "tools/simdevice/sim_touch_device.h"

namespace outtest {

struct Posted {
    std::uint32_t msg;
    std::uintptr_t wparam;
    std::intptr_t lparam;
    bool operator==(const Posted&) const = default;
};

class Recorder final : public platform::MessageHandler {
public:
    void on_message(const platform::Message& m) override { got.push_back({m.msg, m.wparam, m.lparam}); }
    std::vector<Posted> got;
};

// Called on the engine's thread in the end-to-end tests, read on the test's: every access is locked.
class FakePointer final : public platform::PointerOutput {
public:
    bool send(const platform::PointerEvent& e) override {
        std::lock_guard lock(m_mutex);
        m_events.push_back(e);
        return m_works;
    }
    bool send_key(std::uint32_t, bool) override { return m_works; }
    std::vector<platform::PointerEvent> events() const {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    void clear() {
        std::lock_guard lock(m_mutex);
        m_events.clear();
    }
    void set_works(bool w) {
        std::lock_guard lock(m_mutex);
        m_works = w;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<platform::PointerEvent> m_events;
    bool m_works = true;
};

// One decoded touch contact: status 7 touching / 6 lifted, id, and the position in screen pixels as the
// virtual device's units give it back (x * 4095 / 1920 truncated, so compared through to_device()).
struct Sent {
    int status, id, x, y;
    bool operator==(const Sent&) const = default;
};
inline int to_device_x(int px) {
    return px * 4095 / 1920;
}
inline int to_device_y(int py) {
    return py * 4095 / 1080;
}
inline Sent touching(int id, int px, int py) {
    return {7, id, to_device_x(px), to_device_y(py)};
}
inline Sent lifted(int id, int px, int py) {
    return {6, id, to_device_x(px), to_device_y(py)};
}

struct Rig {
    std::shared_ptr<sim::SimTouchDevice> sim_device = std::make_shared<sim::SimTouchDevice>();
    sim::SimHidBackend backend{sim_device};
    CDeviceProfile profile{std::filesystem::path("/nonexistent")};
    CCmosFile cmos{std::filesystem::path("/nonexistent")};
    CClassList class_list{std::filesystem::path("/nonexistent")};
    platform::ManualClock clock{1'000'000};
    platform::ManualMessageLoop loop{clock};
    Recorder main_window, align_window;
    platform::WindowId main_id = loop.add_window(main_window);
    platform::WindowId align_id = loop.add_window(align_window);
    FakePointer pointer;
    engine::CForegroundSnapshot foreground;
    platform::MemoryRegistry registry;
    fl_test::FakeBackend touch_backend;
    std::shared_ptr<const fingerlink::Environment> previous_env;
    platform::ScopedCapture log;
    std::unique_ptr<engine::CTouchDevice> device;

    // `device_clock` drives the device object (and its threads); the manual one unless a test runs the
    // link's threads, whose release time-outs need time to pass.
    // Without `virtual_device` the system has no virtual touch device (until add_virtual_device()).
    explicit Rig(float smoothing_weight = 1.0f, platform::Clock* device_clock = nullptr,
                 bool virtual_device = true) {
        if (virtual_device) add_virtual_device();
        auto env = std::make_shared<fingerlink::Environment>();
        env->hid = &touch_backend;
        env->screen_size = [] { return platform::ScreenSize{1920, 1080}; };
        previous_env = fingerlink::replace_environment(env);

        DeviceProfileValues v = profile.values();
        v.smoothing_weight = smoothing_weight;
        profile.set_values(v);
        engine::OutputServices s;
        s.loop = &loop;
        s.main_window = main_id;
        s.pointer = &pointer;
        device = std::make_unique<engine::CTouchDevice>(profile, cmos, backend, s,
                                                        device_clock ? *device_clock : clock);
        device->SetForegroundSource(&foreground);
        device->SetClassList(&class_list);
        device->SetTouchHoldRegistry(&registry);
        calibrate();
    }
    ~Rig() {
        device.reset();
        fingerlink::replace_environment(previous_env);
    }

    void add_virtual_device() { touch_backend.add("hid:vmt0", 0xAAAA, 0xBBBB); }
    void calibrate() { calibrate(*device); }
    static void calibrate(engine::CTouchDevice& d) {
        const engine::MonitorInfo one[] = {{{0, 0, 1920, 1080}, true}};
        d.set_monitors(one);
        EXPECT_EQ(d.MakeTargetsSnake(0), 1);
        std::vector<engine::PixelPoint> samples;
        for (const engine::PixelPoint& t : d.targets()) samples.push_back({t.x * 10 / 24, t.y * 10 / 18});
        // Whole device units: the device sees the screen scaled by 1 / 2.4 and 1 / 1.8 (truncated).
        ASSERT_EQ(d.BuildCalibrationSnake(samples, 0, 0, 1920, 1080), 1);
    }
    // Lines of the class list as they read once unscrambled.
    void use_class_list(std::initializer_list<const char*> lines) {
        std::string file;
        for (const char* l : lines) file += ScrambleLine(l) + "\n";
        std::istringstream in(file);
        class_list.LoadFrom(in);
    }
    std::vector<Sent> sent() {
        std::vector<Sent> out;
        std::lock_guard lock(touch_backend.state->mutex);
        for (const auto& d : touch_backend.state->received)
            for (const auto& c : d.contacts) out.push_back({c.status, c.id, c.x, c.y});
        return out;
    }
    std::vector<Posted> main_posts() {
        loop.pump();
        return main_window.got;
    }
    std::vector<Posted> align_posts() {
        loop.pump();
        return align_window.got;
    }
    void clear() {
        loop.pump();
        main_window.got.clear();
        align_window.got.clear();
        pointer.clear();
        std::lock_guard lock(touch_backend.state->mutex);
        touch_backend.state->received.clear();
    }
};

}  // namespace outtest
