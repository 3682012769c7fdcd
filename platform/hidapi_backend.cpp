#include <hidapi/hidapi.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/debug_log.h"
#include "platform/hid.h"

namespace platform {
namespace {

// hidapi 0.13 has no descriptor call, so the capabilities come from the hidraw node's sysfs entry.
HidCaps caps_for_path(const std::string& path) {
    const std::string prefix = "/dev/";
    if (path.rfind(prefix, 0) != 0) return HidCaps{};
    const std::string node = path.substr(prefix.size());
    if (node.find('/') != std::string::npos) return HidCaps{};
    std::ifstream in("/sys/class/hidraw/" + node + "/device/report_descriptor", std::ios::binary);
    if (!in) return HidCaps{};
    std::vector<std::uint8_t> descriptor((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    return hid_caps_from_descriptor(descriptor);
}

bool hidapi_ready() {
    static const bool ok = [] {
        if (hid_init() != 0) {
            debug_output("hid: hid_init failed");
            return false;
        }
        return true;
    }();
    return ok;
}

class HidapiDevice final : public HidDevice {
public:
    HidapiDevice(hid_device* handle, HidCaps caps) : m_handle(handle), m_caps(caps) {}
    ~HidapiDevice() override { hid_close(m_handle); }

    int read(std::span<std::uint8_t> buf, int timeout_ms) override {
        if (buf.empty()) return HID_READ_ERROR;
        // hidraw hands back the report id only for devices that number their reports; byte 0 stays the
        // report id either way, so a device without ids reads into buf[1..].
        const bool numbered = m_caps.numbered_reports;
        // A long wait is cut into slices so that cancel() is noticed.
        constexpr int SLICE_MS = 50;
        int left = timeout_ms;
        for (;;) {
            if (m_cancelled.load()) return HID_READ_ERROR;
            const int wait = timeout_ms < 0 ? SLICE_MS : std::min(left, SLICE_MS);
            int n = numbered ? hid_read_timeout(m_handle, buf.data(), buf.size(), wait)
                             : hid_read_timeout(m_handle, buf.data() + 1, buf.size() - 1, wait);
            if (n < 0) return HID_READ_ERROR;
            if (n > 0) {
                if (!numbered) {
                    buf[0] = 0;
                    ++n;
                }
                return n;
            }
            if (timeout_ms >= 0) {
                left -= wait;
                if (left <= 0) return HID_READ_TIMEOUT;
            }
        }
    }

    int write(std::span<const std::uint8_t> report) override {
        if (report.empty()) return -1;
        return hid_write(m_handle, report.data(), report.size());
    }

    bool set_output_report(std::span<const std::uint8_t> report) override {
        // hidraw sends output reports through the interrupt pipe when the device has one, else as a
        // SET_REPORT request on the control pipe, which is what the system call does.
        return !report.empty() &&
               hid_write(m_handle, report.data(), report.size()) == static_cast<int>(report.size());
    }

    HidCaps caps() const override { return m_caps; }
    void cancel() override { m_cancelled.store(true); }

private:
    hid_device* m_handle;
    HidCaps m_caps;
    std::atomic<bool> m_cancelled{false};
};

class HidapiBackend final : public HidBackend {
public:
    std::vector<HidDeviceInfo> enumerate(std::uint16_t vendor_id, std::uint16_t product_id) override {
        std::vector<HidDeviceInfo> found;
        if (!hidapi_ready()) return found;
        std::lock_guard lock(m_mutex);
        hid_device_info* list = hid_enumerate(vendor_id, product_id);
        for (hid_device_info* d = list; d; d = d->next) {
            HidDeviceInfo info;
            info.path = d->path ? d->path : "";
            info.vendor_id = d->vendor_id;
            info.product_id = d->product_id;
            info.interface_number = d->interface_number;
            info.caps = caps_for_path(info.path);
            if (info.caps.usage_page == 0) {
                info.caps.usage_page = d->usage_page;
                info.caps.usage = d->usage;
            }
            found.push_back(std::move(info));
        }
        hid_free_enumeration(list);
        return found;
    }

    std::unique_ptr<HidDevice> open(const std::string& path) override {
        if (!hidapi_ready()) return nullptr;
        std::lock_guard lock(m_mutex);
        hid_device* h = hid_open_path(path.c_str());
        if (!h) return nullptr;
        return std::make_unique<HidapiDevice>(h, caps_for_path(path));
    }

private:
    std::mutex m_mutex;  // hidapi's enumeration and open are not thread-safe
};

}  // namespace

// Never destroyed: reading threads that reopen a device may still run while the program ends.
HidBackend& hidapi_backend() {
    static HidapiBackend& backend = *new HidapiBackend;
    return backend;
}

}  // namespace platform
