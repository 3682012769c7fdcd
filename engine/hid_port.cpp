#include "engine/hid_port.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>

#include "engine/debug_log.h"
#include "engine/device_frame.h"

namespace {

// Interfaces whose stated report lengths are not a touch device's (another product of the same vendor
// id, such as the two-pen reader) are passed over. Unknown lengths (0) are not held against a device.
bool touch_report_lengths(const platform::HidCaps& caps) {
    const auto fits = [](std::uint16_t len) { return len == 0 || len == HID_REPORT_LENGTH; };
    return fits(caps.input_report_length) && fits(caps.output_report_length);
}

std::uint16_t known_or_default(std::uint16_t from_handle, std::uint16_t from_list) {
    if (from_handle != 0) return from_handle;
    if (from_list != 0) return from_list;
    return HID_REPORT_LENGTH;  // the system could not tell: take the touch device's own
}

}  // namespace

CHidPort::CHidPort(platform::HidBackend& backend, CDeviceProfile& profile, CCmosFile& cmos)
    : m_backend(backend), m_profile(profile), m_cmos(cmos) {}

CHidPort::~CHidPort() {
    Close();
}

int CHidPort::IsPresent() {
    for (const platform::HidDeviceInfo& info : m_backend.enumerate(m_profile.vendor_id(), 0))
        if (info.vendor_id == m_profile.vendor_id() && touch_report_lengths(info.caps)) return 1;
    return 0;
}

int CHidPort::Open() {
    if (IsOpen()) return 0;
    for (const platform::HidDeviceInfo& info : m_backend.enumerate(m_profile.vendor_id(), 0)) {
        if (info.vendor_id != m_profile.vendor_id() || !touch_report_lengths(info.caps)) continue;
        std::unique_ptr<platform::HidDevice> write = m_backend.open(info.path);
        if (!write) return OPEN_NOT_READY;  // listed but not openable yet: the caller retries later
        if (!m_lastProductId || *m_lastProductId != info.product_id) {
            m_profile.Load(info.product_id);
            m_cmos.Load(info.product_id);
            m_lastProductId = info.product_id;
        }
        std::unique_ptr<platform::HidDevice> read = m_backend.open(info.path);
        if (!read) return OPEN_NOT_READY;
        m_bPortClosing.store(false);
        const platform::HidCaps caps = write->caps();
        m_inputReportLength = known_or_default(caps.input_report_length, info.caps.input_report_length);
        m_outputReportLength = known_or_default(caps.output_report_length, info.caps.output_report_length);
        m_write = std::move(write);
        m_read = std::move(read);
        return 1;
    }
    return 0;
}

int CHidPort::Close() {
    if (!IsOpen() && !m_read) return 1;
    m_bPortClosing.store(true);
    if (m_write) m_write->cancel();
    if (m_read) m_read->cancel();
    m_write.reset();
    m_read.reset();
    m_inputReportLength = 0;
    m_outputReportLength = 0;
    m_readTimeout = PORT_READ_TIMEOUT_MS;
    m_writeTimeout = PORT_WRITE_TIMEOUT_MS;
    m_frameLength.store(FRAMELENGTH);
    return 1;
}

bool CHidPort::io_allowed() const {
    const std::uint32_t len = m_frameLength.load();
    return len >= FRAMELENGTH && m_inputReportLength >= len;
}

int CHidPort::ReadReport(std::uint8_t* buf) {
    return Read(static_cast<int>(FRAMELENGTH), buf, m_readTimeout, TimeoutLog::Log, nullptr);
}

int CHidPort::Read(int n, std::uint8_t* buf, int timeout_ms) {
    return Read(n, buf, timeout_ms, TimeoutLog::Log, nullptr);
}

int CHidPort::Read(int n, std::uint8_t* buf, int timeout_ms, TimeoutLog log, ReadOutcome* outcome) {
    if (outcome) *outcome = ReadOutcome::Error;
    if (!m_read || !io_allowed() || n <= 0) return 0;
    std::array<std::uint8_t, HID_REPORT_LENGTH> report{};
    const int count = m_read->read(report, timeout_ms);
    if (count == platform::HID_READ_TIMEOUT) {
        if (outcome) *outcome = ReadOutcome::Timeout;
        if (log == TimeoutLog::Log) DebugLog("Read Data Time out...");
        return 0;
    }
    if (count < 0) {
        DebugLog("Read Data Error");
        return 0;
    }
    if (m_bPortClosing.load()) return 0;
    const std::size_t bytes = std::min<std::size_t>(
        {static_cast<std::size_t>(count - 1), FRAMELENGTH, static_cast<std::size_t>(n)});
    std::memcpy(buf, report.data() + 1, bytes);
    if (outcome) *outcome = ReadOutcome::Frame;
    return count - 1;
}

int CHidPort::DrainInput() {
    // Bounded, so a device that streams while commands are sent cannot hold the caller here.
    constexpr int MAX_DRAINED = 256;
    if (!m_read || !io_allowed()) return 0;
    std::array<std::uint8_t, HID_REPORT_LENGTH> report{};
    int drained = 0;
    while (drained < MAX_DRAINED && m_read->read(report, 0) > 0) ++drained;
    return drained;
}

// The system's writes had a time-out; a platform write is synchronous and bounded by the kernel, so a
// write that took longer than the wait is reported failed after the fact.
int CHidPort::write_report(const std::uint8_t* frame, int wait_ms, int thread_wait_ms) {
    if (!m_write || !io_allowed()) return 0;
    std::array<std::uint8_t, HID_REPORT_LENGTH> report{};
    std::memcpy(report.data() + 1, frame, FRAMELENGTH);
    const auto start = std::chrono::steady_clock::now();
    const int count = m_write->write(report);
    const auto took = std::chrono::steady_clock::now() - start;
    m_frameLength.store(count < 0 ? 0u : static_cast<std::uint32_t>(count));
    if (thread_wait_ms > 0 && took > std::chrono::milliseconds(thread_wait_ms)) {
        DebugLog("WriteFile Time out");
        return 0;
    }
    // A threaded write waited for its thread only; its own event was set once the thread was done.
    if (count < 0 || (thread_wait_ms == 0 && took > std::chrono::milliseconds(wait_ms))) {
        DebugLog(thread_wait_ms > 0 ? "Write Data Time out" : "Write read Data Time out");
        return 0;
    }
    // Part of a report is no command: the device did not get it, whatever the write says.
    if (count < static_cast<int>(HID_REPORT_LENGTH)) {
        DebugLog("WriteFile wrote %d of %d bytes", count, static_cast<int>(HID_REPORT_LENGTH));
        return 0;
    }
    return m_bPortClosing.load() ? 0 : 1;
}

int CHidPort::WriteThreaded(const std::uint8_t* frame) {
    return write_report(frame, m_writeTimeout, PORT_WRITE_THREAD_WAIT_MS);
}

int CHidPort::WriteOverlapped(const std::uint8_t* frame) {
    return write_report(frame, m_writeTimeout, 0);
}
