#pragma once
// A virtual touch device for tests: listed and opened through the HID interface like the real one, it
// decodes every report it receives back into contacts or a mouse state, straight from the layouts.

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/hid.h"

namespace fl_test {

struct Contact {
    std::uint8_t status = 0, id = 0;
    std::uint16_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Contact&) const = default;
};

enum class Form { Touch, ShortTouch, Mouse, Unknown };
enum class Path { Write, SetOutputReport };

struct Decoded {
    Path path = Path::Write;
    std::vector<std::uint8_t> bytes;
    Form form = Form::Unknown;
    std::vector<Contact> contacts;  // touch forms: the counted records (no size in the short form)
    std::uint8_t buttons = 0;       // mouse form
    std::uint16_t x = 0, y = 0;
    std::int8_t wheel = 0;
    bool layout_ok = false;  // 65 bytes, id 4, the form's mode byte, every byte it does not use 0
};

Decoded decode(std::span<const std::uint8_t> bytes, Path path);

struct DeviceState {
    std::mutex mutex;
    std::vector<Decoded> received;
    int write_result = 0;  // 0: write all bytes; otherwise what write() returns
    bool set_output_result = true;
    int opens = 0;
    int closes = 0;
};

class FakeDevice final : public platform::HidDevice {
public:
    explicit FakeDevice(std::shared_ptr<DeviceState> s) : m_s(std::move(s)) {}
    ~FakeDevice() override;
    int read(std::span<std::uint8_t>, int) override { return platform::HID_READ_TIMEOUT; }
    int write(std::span<const std::uint8_t> report) override;
    bool set_output_report(std::span<const std::uint8_t> report) override;
    platform::HidCaps caps() const override { return {65, 65, 0, 0x0D, 0x04, true}; }
    void cancel() override {}

private:
    std::shared_ptr<DeviceState> m_s;
};

// Lists `entries` (filtered by ids as hidapi does); a path in `refuse` fails to open. Every handle opened
// on a listed virtual device shares `state`.
class FakeBackend final : public platform::HidBackend {
public:
    std::vector<platform::HidDeviceInfo> entries;
    std::vector<std::string> refuse;
    std::vector<std::string> opened;
    std::shared_ptr<DeviceState> state = std::make_shared<DeviceState>();

    void add(std::string path, std::uint16_t vendor, std::uint16_t product);
    std::vector<platform::HidDeviceInfo> enumerate(std::uint16_t vendor_id,
                                                   std::uint16_t product_id) override;
    std::unique_ptr<platform::HidDevice> open(const std::string& path) override;
};

}  // namespace fl_test
