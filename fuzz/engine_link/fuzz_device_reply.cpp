// Device replies of any shape through the port and the command layer: every command either passes its
// checks or fails, and nothing reads or writes past a report.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/device_link.h"
#include "platform/debug_log.h"

namespace {

// Answers each write with the next piece of the input, of a length the input itself chooses (the first
// byte of each piece); some pieces end the read with an error instead.
class ReplayDevice final : public platform::HidDevice {
public:
    ReplayDevice(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    int read(std::span<std::uint8_t> buf, int) override {
        if (m_pos >= m_size || m_armed == 0) return platform::HID_READ_TIMEOUT;
        --m_armed;
        const std::size_t want = m_data[m_pos++] % 20;
        if (want == 19) return platform::HID_READ_ERROR;
        const std::size_t n = std::min({want, m_size - m_pos, buf.size()});
        std::memcpy(buf.data(), m_data + m_pos, n);
        m_pos += n;
        return n == 0 ? platform::HID_READ_TIMEOUT : static_cast<int>(n);
    }
    int write(std::span<const std::uint8_t> report) override {
        ++m_armed;
        return static_cast<int>(report.size());
    }
    bool set_output_report(std::span<const std::uint8_t>) override { return true; }
    platform::HidCaps caps() const override { return {14, 14, 0, 0, 0, false}; }
    void cancel() override {}

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    int m_armed = 0;
};

class ReplayBackend final : public platform::HidBackend {
public:
    ReplayBackend(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::vector<platform::HidDeviceInfo> enumerate(std::uint16_t, std::uint16_t) override {
        platform::HidDeviceInfo info;
        info.path = "replay";
        info.vendor_id = TOUCH_DEVICE_VENDOR_ID;
        info.product_id = 1;
        return {info};
    }
    std::unique_ptr<platform::HidDevice> open(const std::string&) override {
        return std::make_unique<ReplayDevice>(m_data, m_size);
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
};

class Link final : public CDeviceLink {
public:
    using CDeviceLink::CDeviceLink;
    int Open() override { return 0; }
    void OnSinglePoint(float, float, int) override {}
    void OnMultiPoint(float, float, int, int) override {}
};

class NullSink final : public platform::DebugSink {
public:
    void write(std::string_view) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static NullSink quiet;
    platform::set_debug_sink(&quiet);
    if (size >= FRAMELENGTH) {
        const bool point = IsPointFrame(data);
        if (point && data[FRAME_HEAD] != DEVICE_FRAME_HEAD) __builtin_trap();
        for (std::uint8_t command : {CMD_READ_VERSION, data[FRAME_COMMAND]})
            if (check_reply(data, static_cast<int>(FRAMELENGTH), command) == ReplyFault::None &&
                data[FRAME_CHECKSUM] != frame_checksum(data))
                __builtin_trap();
    }
    ReplayBackend backend(data, size);
    CDeviceProfile profile{std::filesystem::path("/nonexistent")};
    CCmosFile cmos{std::filesystem::path("/nonexistent")};
    cmos.set_entries({0x0120, 0x0221});
    CHidPort port(backend, profile, cmos);
    platform::ManualClock clock;
    Link link(profile, cmos, clock);
    link.AttachPort(&port);
    if (port.Open() != 1) return 0;
    int x = 0, y = 0;
    std::uint8_t a, b, c, d;
    std::uint16_t version = 0;
    int exposure = 0;
    link.ReadRomPoint(1, x, y);
    if (x > 0xFFF || y > 0xFFF) __builtin_trap();
    link.ReadLightLevels(a, b, c, d);
    link.SendAreaRecord(0xFB, 1, 2, 3);
    link.ReadDeviceVersion(version);
    link.ReadExposure(exposure);
    link.WriteGainAndCmosTable();
    platform::set_debug_sink(nullptr);
    return 0;
}
