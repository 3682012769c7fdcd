#pragma once
// HID handles whose writes cannot hold their caller: each write runs on the handle's own writer thread
// and the caller waits at most the guard time. A write that takes longer leaves the handle failed, so every
// later read and write on it fails at once, until the device is opened again (a new handle). The stuck
// write is abandoned, never killed: its thread ends when the system gives the write back.

#include <memory>
#include <string>
#include <vector>

#include "platform/hid.h"

namespace devshell {

constexpr int HID_WRITE_GUARD_MS = 1000;

class BoundedHidBackend final : public platform::HidBackend {
public:
    explicit BoundedHidBackend(platform::HidBackend& inner, int guard_ms = HID_WRITE_GUARD_MS)
        : m_inner(inner), m_guard_ms(guard_ms) {}
    std::vector<platform::HidDeviceInfo> enumerate(std::uint16_t vendor_id,
                                                   std::uint16_t product_id) override {
        return m_inner.enumerate(vendor_id, product_id);
    }
    std::unique_ptr<platform::HidDevice> open(const std::string& path) override;

private:
    platform::HidBackend& m_inner;
    int m_guard_ms;
};

// The handle itself, for tests that wrap a device of their own.
std::unique_ptr<platform::HidDevice> bounded_hid_device(std::unique_ptr<platform::HidDevice> inner,
                                                        int guard_ms);

}  // namespace devshell
