#include "tools/simpen/sim_pen_device.h"

#include <algorithm>
#include <chrono>

namespace sim {

PenReport pen_report(PenRecord pen0, PenRecord pen1) {
    PenReport r{};
    r[0] = 1;
    const PenRecord records[4] = {pen0, pen1, {}, {}};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t at = 1 + 6 * i;
        r[at] = records[i].status;
        r[at + 1] = static_cast<std::uint8_t>(i + 1);
        r[at + 2] = static_cast<std::uint8_t>(records[i].x);
        r[at + 3] = static_cast<std::uint8_t>(records[i].x >> 8);
        r[at + 4] = static_cast<std::uint8_t>(records[i].y);
        r[at + 5] = static_cast<std::uint8_t>(records[i].y >> 8);
    }
    r[25] = 4;
    return r;
}

int SimPenDevice::read(std::span<std::uint8_t> buf, int timeout_ms, const std::atomic<bool>& cancelled) {
    std::unique_lock lock(m_mutex);
    auto ready = [&] { return !m_plugged || cancelled.load() || !m_queue.empty(); };
    if (timeout_ms < 0) {
        m_changed.wait(lock, ready);
    } else if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), ready)) {
        return platform::HID_READ_TIMEOUT;
    }
    if (!m_plugged || cancelled.load()) return platform::HID_READ_ERROR;
    std::vector<std::uint8_t> report = std::move(m_queue.front());
    m_queue.pop_front();
    ++m_reads;
    m_changed.notify_all();
    const std::size_t n = std::min(report.size(), buf.size());
    std::copy_n(report.begin(), n, buf.begin());
    return static_cast<int>(n);
}

void SimPenDevice::wake_readers() {
    std::lock_guard lock(m_mutex);
    m_changed.notify_all();
}

void SimPenDevice::push(const PenReport& report) {
    push_raw({report.begin(), report.end()});
}

void SimPenDevice::push_raw(std::vector<std::uint8_t> bytes) {
    std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(bytes));
    m_changed.notify_all();
}

bool SimPenDevice::wait_drained(int timeout_ms) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return m_queue.empty(); });
}

std::size_t SimPenDevice::reads() const {
    std::lock_guard lock(m_mutex);
    return m_reads;
}

void SimPenDevice::unplug() {
    std::lock_guard lock(m_mutex);
    m_plugged = false;
    m_changed.notify_all();
}

bool SimPenDevice::plugged() const {
    std::lock_guard lock(m_mutex);
    return m_plugged;
}

namespace {

class SimPenHandle final : public platform::HidDevice {
public:
    SimPenHandle(std::shared_ptr<SimPenDevice> device, std::shared_ptr<std::atomic<int>> live)
        : m_device(std::move(device)), m_live(std::move(live)) {
        ++*m_live;
    }
    ~SimPenHandle() override { --*m_live; }
    int read(std::span<std::uint8_t> buf, int timeout_ms) override {
        return m_device->read(buf, timeout_ms, m_cancelled);
    }
    int write(std::span<const std::uint8_t>) override { return -1; }  // the pen device takes nothing
    bool set_output_report(std::span<const std::uint8_t>) override { return false; }
    platform::HidCaps caps() const override { return {PEN_REPORT_BYTES, 0, 0, 0xFF00, 0x01, true}; }
    void cancel() override {
        m_cancelled.store(true);
        m_device->wake_readers();
    }

private:
    std::shared_ptr<SimPenDevice> m_device;
    std::shared_ptr<std::atomic<int>> m_live;
    std::atomic<bool> m_cancelled{false};
};

}  // namespace

SimPenBackend::SimPenBackend(std::shared_ptr<SimPenDevice> device, std::string path)
    : m_device(std::move(device)), m_path(std::move(path)) {}

std::vector<platform::HidDeviceInfo> SimPenBackend::enumerate(std::uint16_t vendor_id,
                                                              std::uint16_t product_id) {
    std::lock_guard lock(m_mutex);
    std::vector<platform::HidDeviceInfo> all;
    if (m_touch_device) {
        platform::HidDeviceInfo touch;
        touch.path = "sim:touch0";
        touch.vendor_id = PEN_VENDOR_ID;
        touch.product_id = 0x0001;
        touch.caps = {14, 14, 0, 0xFF00, 0x01, false};
        all.push_back(touch);
    }
    if (m_present && m_device->plugged()) {
        platform::HidDeviceInfo pen;
        pen.path = m_path;
        pen.vendor_id = PEN_VENDOR_ID;
        pen.product_id = PEN_PRODUCT_ID;
        pen.interface_number = 0;
        pen.caps = {PEN_REPORT_BYTES, 0, 0, 0xFF00, 0x01, true};
        all.push_back(pen);
    }
    std::vector<platform::HidDeviceInfo> out;
    for (auto& d : all)
        if ((vendor_id == 0 || d.vendor_id == vendor_id) && (product_id == 0 || d.product_id == product_id))
            out.push_back(std::move(d));
    return out;
}

std::unique_ptr<platform::HidDevice> SimPenBackend::open(const std::string& path) {
    std::lock_guard lock(m_mutex);
    if (path != m_path || !m_present || !m_openable || !m_device->plugged()) return nullptr;
    ++m_opens;
    return std::make_unique<SimPenHandle>(m_device, m_live);
}

void SimPenBackend::set_present(bool present) {
    std::lock_guard lock(m_mutex);
    m_present = present;
}

void SimPenBackend::set_openable(bool openable) {
    std::lock_guard lock(m_mutex);
    m_openable = openable;
}

void SimPenBackend::add_touch_device(bool add) {
    std::lock_guard lock(m_mutex);
    m_touch_device = add;
}

int SimPenBackend::opens() const {
    std::lock_guard lock(m_mutex);
    return m_opens;
}

int SimPenBackend::open_handles() const {
    return m_live->load();
}

}  // namespace sim
