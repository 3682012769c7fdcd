#include "devshell/bounded_hid.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace devshell {
namespace {

// A device whose writes wait while its gate is shut, as a hidraw write to a stuck device does.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = true;
    int writes_started = 0;
    int writes_done = 0;
    void set(bool o) {
        std::lock_guard lock(mutex);
        open = o;
        changed.notify_all();
    }
    bool wait_done(int n) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return writes_done >= n; });
    }
};

class GatedDevice final : public platform::HidDevice {
public:
    explicit GatedDevice(std::shared_ptr<Gate> gate) : m_gate(std::move(gate)) {}
    int read(std::span<std::uint8_t> buf, int) override {
        buf[0] = 0;
        return 5;
    }
    int write(std::span<const std::uint8_t> report) override {
        std::unique_lock lock(m_gate->mutex);
        ++m_gate->writes_started;
        m_gate->changed.wait(lock, [&] { return m_gate->open; });
        ++m_gate->writes_done;
        m_gate->changed.notify_all();
        return static_cast<int>(report.size());
    }
    bool set_output_report(std::span<const std::uint8_t>) override { return true; }
    platform::HidCaps caps() const override { return {}; }
    void cancel() override {}

private:
    std::shared_ptr<Gate> m_gate;
};

constexpr int GUARD_MS = 50;
const std::uint8_t REPORT[14] = {0, 0x5A};

TEST(BoundedHid, WritesAndReadsPassThrough) {
    auto gate = std::make_shared<Gate>();
    auto handle = bounded_hid_device(std::make_unique<GatedDevice>(gate), GUARD_MS);
    EXPECT_EQ(handle->write(REPORT), 14);
    std::uint8_t buf[14];
    EXPECT_EQ(handle->read(buf, 10), 5);
    EXPECT_EQ(gate->writes_done, 1);
}

TEST(BoundedHid, StuckWriteFailsTheHandleUntilReopened) {
    auto gate = std::make_shared<Gate>();
    auto handle = bounded_hid_device(std::make_unique<GatedDevice>(gate), GUARD_MS);
    gate->set(false);
    EXPECT_EQ(handle->write(REPORT), -1);
    // Failed from now on, without reaching the device again.
    EXPECT_EQ(handle->write(REPORT), -1);
    std::uint8_t buf[14];
    EXPECT_EQ(handle->read(buf, 10), platform::HID_READ_ERROR);
    {
        std::lock_guard lock(gate->mutex);
        EXPECT_EQ(gate->writes_started, 1);
    }
    // The handle goes while its write is still in the system; the write ends later on its own.
    handle.reset();
    gate->set(true);
    EXPECT_TRUE(gate->wait_done(1));

    // A new handle (the device opened again) works.
    auto reopened = bounded_hid_device(std::make_unique<GatedDevice>(gate), GUARD_MS);
    EXPECT_EQ(reopened->write(REPORT), 14);
}

TEST(BoundedHid, WritesFromTwoThreadsTakeTurns) {
    auto gate = std::make_shared<Gate>();
    auto handle = bounded_hid_device(std::make_unique<GatedDevice>(gate), 5000);
    std::atomic<int> ok{0};
    auto writer = [&] {
        for (int i = 0; i < 200; ++i) ok += handle->write(REPORT) == 14;
    };
    std::thread a(writer), b(writer);
    a.join();
    b.join();
    EXPECT_EQ(ok.load(), 400);
    EXPECT_EQ(gate->writes_done, 400);
}

}  // namespace
}  // namespace devshell
