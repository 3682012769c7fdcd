#pragma once
// HID devices as the programs use them: enumerate by vendor and product id, open, read an input report
// with a time-out, write an output report, and the report lengths the device's capabilities give.
// HidapiBackend is the real one (hidraw); the simulated devices in tools/ implement the same interface.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Lengths as the system's HID capabilities state them: they include the report-id byte, which is
// counted even when the device uses no report ids.
struct HidCaps {
    std::uint16_t input_report_length = 0;
    std::uint16_t output_report_length = 0;
    std::uint16_t feature_report_length = 0;
    std::uint16_t usage_page = 0;
    std::uint16_t usage = 0;
    bool numbered_reports = false;  // the descriptor declares report ids
};

struct HidDeviceInfo {
    std::string path;
    std::uint16_t vendor_id = 0;
    std::uint16_t product_id = 0;
    int interface_number = -1;
    HidCaps caps;
};

// Read results: a positive byte count, READ_TIMEOUT, or READ_ERROR (the device is gone or failed).
constexpr int HID_READ_TIMEOUT = 0;
constexpr int HID_READ_ERROR = -1;
constexpr int HID_WAIT_FOREVER = -1;

class HidDevice {
public:
    virtual ~HidDevice() = default;
    // Reads one input report into `buf`, byte 0 being the report id (0 when the device has none).
    // timeout_ms < 0 waits without limit. Returns the byte count, HID_READ_TIMEOUT or HID_READ_ERROR.
    virtual int read(std::span<std::uint8_t> buf, int timeout_ms) = 0;
    // Writes one output report on the interrupt pipe; byte 0 is the report id. Returns bytes written or -1.
    virtual int write(std::span<const std::uint8_t> report) = 0;
    // Sends an output report on the control pipe (the system's SetOutputReport). True on success.
    virtual bool set_output_report(std::span<const std::uint8_t> report) = 0;
    virtual HidCaps caps() const = 0;
    // Wakes a read blocked in another thread, which then returns HID_READ_ERROR; used before closing.
    virtual void cancel() = 0;
};

class HidBackend {
public:
    virtual ~HidBackend() = default;
    // vendor_id or product_id 0 matches any. Finding nothing is an empty list, not an error.
    virtual std::vector<HidDeviceInfo> enumerate(std::uint16_t vendor_id, std::uint16_t product_id) = 0;
    virtual std::unique_ptr<HidDevice> open(const std::string& path) = 0;
};

// The process's real backend, over hidapi's hidraw back end.
HidBackend& hidapi_backend();

// Report lengths from a raw report descriptor, the way the system derives its capabilities: per report
// kind, the largest report's data bits rounded up to bytes, plus one byte for the report id. A malformed
// descriptor gives all zero lengths. Bounded: every item is checked against the descriptor's length.
HidCaps hid_caps_from_descriptor(std::span<const std::uint8_t> descriptor);

}  // namespace platform
