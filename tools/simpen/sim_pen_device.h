#pragma once
// A two-pen device in process, behind the same HID interface as the real one: it plays scripted
// 26-byte reports (or any bytes, for garbage and short reads) to whoever reads it, and can be unplugged.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/hid.h"

namespace sim {

constexpr std::uint16_t PEN_VENDOR_ID = 0x2300;
constexpr std::uint16_t PEN_PRODUCT_ID = 0x0021;
constexpr std::size_t PEN_REPORT_BYTES = 26;

using PenReport = std::array<std::uint8_t, PEN_REPORT_BYTES>;

struct PenRecord {
    std::uint8_t status = 0;  // 3 touching, 0 lifted
    std::uint16_t x = 0;      // 0..1280
    std::uint16_t y = 0;      // 0..768
};

// A valid report: id 1, records 1..4 (pens 0 and 1 in the first two, the others lifted), trailer 4.
PenReport pen_report(PenRecord pen0, PenRecord pen1);

class SimPenDevice {
public:
    // The host side, what an open handle calls. `cancelled` is that handle's own flag.
    int read(std::span<std::uint8_t> buf, int timeout_ms, const std::atomic<bool>& cancelled);
    void wake_readers();

    void push(const PenReport& report);
    void push_raw(std::vector<std::uint8_t> bytes);  // delivered as one read, whatever it holds
    // Waits until every queued report was read (or the time-out passed). True when none is left.
    bool wait_drained(int timeout_ms);
    std::size_t reads() const;

    void unplug();  // every read fails from now on and blocked reads wake
    bool plugged() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<std::uint8_t>> m_queue;
    std::size_t m_reads = 0;
    bool m_plugged = true;
};

// Lists the pen device (and, when asked, a touch device of the same vendor with 14-byte reports, which
// the reader must pass over) and opens handles onto it.
class SimPenBackend final : public platform::HidBackend {
public:
    explicit SimPenBackend(std::shared_ptr<SimPenDevice> device, std::string path = "sim:pen0");
    std::vector<platform::HidDeviceInfo> enumerate(std::uint16_t vendor_id,
                                                   std::uint16_t product_id) override;
    std::unique_ptr<platform::HidDevice> open(const std::string& path) override;

    void set_present(bool present);
    void set_openable(bool openable);
    void add_touch_device(bool add);
    int opens() const;
    int open_handles() const;

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<SimPenDevice> m_device;
    std::string m_path;
    bool m_present = true;
    bool m_openable = true;
    bool m_touch_device = false;
    int m_opens = 0;
    std::shared_ptr<std::atomic<int>> m_live = std::make_shared<std::atomic<int>>(0);
};

}  // namespace sim
