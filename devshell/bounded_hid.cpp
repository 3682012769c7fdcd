#include "devshell/bounded_hid.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/debug_log.h"

namespace devshell {
namespace {

// What the handle and its writer thread share; the thread keeps it (and the device) alive while a write
// it was given is still in the system.
struct WriterState {
    std::unique_ptr<platform::HidDevice> device;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::uint8_t> job;
    bool has_job = false;
    bool done = false;
    int result = -1;
    bool stop = false;
};

void writer_loop(std::shared_ptr<WriterState> s) {
    std::unique_lock lock(s->mutex);
    for (;;) {
        s->changed.wait(lock, [&] { return s->stop || s->has_job; });
        if (!s->has_job) return;
        const std::vector<std::uint8_t> report = s->job;
        lock.unlock();
        const int result = s->device->write(report);
        lock.lock();
        s->has_job = false;
        s->result = result;
        s->done = true;
        s->changed.notify_all();
        if (s->stop) return;
    }
}

class BoundedHidDevice final : public platform::HidDevice {
public:
    BoundedHidDevice(std::unique_ptr<platform::HidDevice> inner, int guard_ms)
        : m_state(std::make_shared<WriterState>()), m_guard(guard_ms) {
        m_state->device = std::move(inner);
        m_thread = std::thread(writer_loop, m_state);
    }
    ~BoundedHidDevice() override {
        bool stuck = false;
        {
            std::lock_guard lock(m_state->mutex);
            m_state->stop = true;
            stuck = m_state->has_job;
            m_state->changed.notify_all();
        }
        // A write still in the system is left to finish on its own thread.
        if (stuck)
            m_thread.detach();
        else
            m_thread.join();
    }

    int read(std::span<std::uint8_t> buf, int timeout_ms) override {
        if (m_failed) return platform::HID_READ_ERROR;
        return m_state->device->read(buf, timeout_ms);
    }

    int write(std::span<const std::uint8_t> report) override {
        std::lock_guard caller(m_callers);  // one write at a time, in the order they came
        if (m_failed) return -1;
        std::unique_lock lock(m_state->mutex);
        m_state->job.assign(report.begin(), report.end());
        m_state->has_job = true;
        m_state->done = false;
        m_state->changed.notify_all();
        if (!m_state->changed.wait_for(lock, std::chrono::milliseconds(m_guard),
                                       [&] { return m_state->done; })) {
            m_failed = true;
            platform::debug_output("HID write did not return in time; the port stays failed until reopened");
            return -1;
        }
        return m_state->result;
    }

    bool set_output_report(std::span<const std::uint8_t> report) override {
        if (m_failed) return false;
        return m_state->device->set_output_report(report);
    }
    platform::HidCaps caps() const override { return m_state->device->caps(); }
    void cancel() override { m_state->device->cancel(); }

private:
    std::shared_ptr<WriterState> m_state;
    int m_guard;
    std::thread m_thread;
    std::mutex m_callers;
    std::atomic<bool> m_failed{false};
};

}  // namespace

std::unique_ptr<platform::HidDevice> bounded_hid_device(std::unique_ptr<platform::HidDevice> inner,
                                                        int guard_ms) {
    if (!inner) return nullptr;
    return std::make_unique<BoundedHidDevice>(std::move(inner), guard_ms);
}

std::unique_ptr<platform::HidDevice> BoundedHidBackend::open(const std::string& path) {
    return bounded_hid_device(m_inner.open(path), m_guard_ms);
}

}  // namespace devshell
