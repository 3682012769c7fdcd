#pragma once
// The touch device's HID port: one handle for writes and one for reads on the same device, 14-byte
// reports carrying 13-byte frames, and the rules that keep a port honest after a bad write.
//
// The frame length field is also the byte count of the last write. Every read and write needs it to be
// at least FRAMELENGTH and the input report length to be at least it, so a write that wrote fewer than
// 13 bytes leaves the port refusing all I/O until it is closed and opened again.
//
// Reads, writes and Close are not to run while another thread uses the same handle, except that the
// reading thread may read while another thread writes; the engine joins its threads before Close.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/cmos_file.h"
#include "engine/device_frame.h"
#include "engine/device_profile.h"
#include "platform/hid.h"

constexpr int PORT_READ_TIMEOUT_MS = 500;
constexpr int PORT_WRITE_TIMEOUT_MS = 500;
constexpr int PORT_WRITE_THREAD_WAIT_MS = 1000;
constexpr int OPEN_NOT_READY = -1;

// What one read came back with.
enum class ReadOutcome : std::uint8_t { Frame, Timeout, Error };
// Whether a read's time-out is worth a log line (the reading thread reads in short slices).
enum class TimeoutLog : std::uint8_t { Log, Quiet };

class CHidPort {
public:
    // The profile and the sensor register list are reloaded when a device of another product id opens.
    CHidPort(platform::HidBackend& backend, CDeviceProfile& profile, CCmosFile& cmos);
    virtual ~CHidPort();
    CHidPort(const CHidPort&) = delete;
    CHidPort& operator=(const CHidPort&) = delete;

    int IsPresent();
    // 0 when already open; else 1 opened, 0 not found, OPEN_NOT_READY (-1) listed but not openable yet.
    int Open();
    int Close();
    // 13 frame bytes into buf; the result is the byte count less the report id (13), 0 on failure.
    int ReadReport(std::uint8_t* buf);
    // The same with the caller's time-out (-1 waits without limit); n is the frame length.
    int Read(int n, std::uint8_t* buf, int timeout_ms);
    int Read(int n, std::uint8_t* buf, int timeout_ms, TimeoutLog log, ReadOutcome* outcome);
    // Both write one 14-byte report; 1 on success. The threaded form allows the longer wait.
    int WriteThreaded(const std::uint8_t* frame);
    int WriteOverlapped(const std::uint8_t* frame);
    int IsOpen() const { return m_write != nullptr; }

    // Reads and drops whatever the device has queued (late replies, stale point reports); the count.
    int DrainInput();

    std::uint32_t frame_length() const { return m_frameLength.load(); }
    std::uint16_t input_report_length() const { return m_inputReportLength; }
    std::uint16_t output_report_length() const { return m_outputReportLength; }
    // The product id of the device opened last (0 before the first open).
    std::uint16_t product_id() const { return m_lastProductId.value_or(0); }
    bool closing() const { return m_bPortClosing.load(); }

private:
    bool io_allowed() const;
    int write_report(const std::uint8_t* frame, int wait_ms, int thread_wait_ms);

    platform::HidBackend& m_backend;
    CDeviceProfile& m_profile;
    CCmosFile& m_cmos;
    std::atomic<std::uint32_t> m_frameLength{FRAMELENGTH};
    int m_readTimeout = PORT_READ_TIMEOUT_MS;
    int m_writeTimeout = PORT_WRITE_TIMEOUT_MS;
    std::unique_ptr<platform::HidDevice> m_read;   // the read handle
    std::unique_ptr<platform::HidDevice> m_write;  // the write (synchronous) handle
    std::uint16_t m_inputReportLength = 0;
    std::uint16_t m_outputReportLength = 0;
    // Set by Close, cleared by a successful Open: a read or write that completes meanwhile has failed.
    std::atomic<bool> m_bPortClosing{false};
    std::optional<std::uint16_t> m_lastProductId;
};
