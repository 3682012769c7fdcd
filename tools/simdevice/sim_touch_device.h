#pragma once
// A touch device in process, behind the same HID interface as the real one: it takes 13-byte host frames
// in 14-byte output reports, answers them from a command table with device frames, keeps the state the
// commands read and write, and plays scripted point reports. Faults can be injected for the next
// exchanges. Extend the command table with set_handler() rather than editing the dispatcher.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/hid.h"

namespace sim {

constexpr std::size_t FRAME_BYTES = 13;
constexpr std::size_t REPORT_BYTES = 14;
constexpr std::uint8_t HOST_HEAD = 0x5A;
constexpr std::uint8_t DEVICE_HEAD = 0xA5;
constexpr std::uint16_t TOUCH_VENDOR_ID = 0x2300;

using Frame = std::array<std::uint8_t, FRAME_BYTES>;

std::uint8_t frame_checksum(const std::uint8_t* frame);  // low byte of the sum of bytes 0..11
// A device frame: head, echoed command in byte 5, the five given bytes in 7..11, checksum.
Frame device_frame(std::uint8_t command, std::array<std::uint8_t, 5> bytes7to11);
// A point report: byte 5 = 3, byte 7 = pens << 4 | id (0xFF for a single-pen report), X and Y in eighths.
Frame point_frame(std::uint8_t pens_and_id, std::uint16_t x8, std::uint16_t y8);

enum class Fault : std::uint8_t {
    None,
    BadChecksum,  // the reply's checksum byte is off by one
    WrongEcho,    // the reply echoes another command
    ShortRead,    // the reply is cut to 12 frame bytes
    NoReply,      // the command (or a poll) is taken but never answered (the host times out)
    WriteFails,   // the write itself fails
    ShortWrite,   // the write takes only 12 bytes and the command is lost
    Echo17,       // the reply echoes 0x17, which a host takes for any command
    PointFirst,   // a point report goes out between the command and its reply, as while streaming
};

enum class ReportMode : std::uint8_t { Stream, Poll };

// One interference-light point as the light test reports it: code 0xBF starts a lit segment, 0xFB ends
// it; x and y are camera pixels (x up to 4095, y up to 4095).
struct LightPoint {
    std::uint8_t code = 0xBF;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
};

// Point reports to play: `reports` go out at `time_us` from the start, then `held` every `repeat_us`
// (when not 0) until the next step is due.
struct ReportStep {
    std::uint64_t time_us = 0;
    std::vector<Frame> reports;
    std::vector<Frame> held;
    std::uint64_t repeat_us = 0;
};

struct DeviceState {
    std::map<std::uint8_t, std::pair<std::uint16_t, std::uint16_t>> rom;  // slot -> (x, y), 12-bit
    std::map<std::uint8_t, std::uint8_t> registers;                       // camera sensor registers
    std::map<std::uint8_t, std::uint8_t> parameters;                      // command 9 (2 = threshold)
    // The light test answers each command 11 with the next point of `light_points`, then with
    // `light_levels` (by default the end of the list); a reset measures again from the first point.
    std::vector<LightPoint> light_points;
    std::size_t light_next = 0;
    std::array<std::uint8_t, 4> light_levels{0, 0, 0xFF, 0xFF};
    std::vector<std::array<std::uint8_t, 4>> area_records;  // command 12, in order
    std::uint16_t version = 0x0102;
    bool wizard_mode = false;
    bool reporting = false;
    bool resolution_800x600 = false;
    std::uint8_t report_flag = 0;  // byte 7 of the last command 3
    int resets = 0;
};

// A command handler gets the host frame and the state (under the device's lock) and returns the five
// reply bytes 7..11, or nothing for a command the device takes without answering.
using CommandHandler = std::function<std::optional<std::array<std::uint8_t, 5>>(const Frame&, DeviceState&)>;

class SimTouchDevice {
public:
    SimTouchDevice();
    ~SimTouchDevice();

    // The host side: what a platform::HidDevice handle on this device calls.
    // `cancelled` is the reading handle's own flag; wake_readers() makes blocked reads look at it.
    int read(std::span<std::uint8_t> buf, int timeout_ms, const std::atomic<bool>& cancelled);
    int write(std::span<const std::uint8_t> report);
    void wake_readers();

    void set_handler(std::uint8_t command, CommandHandler handler);
    void inject(Fault fault, int exchanges = 1);  // applies to the next `exchanges` commands
    void set_mode(ReportMode mode);

    // Point reports. In stream mode a report goes out at once while reporting is started (command 3
    // starts it, a reset stops it) and is lost otherwise, as a camera sends only what it sees while
    // asked to; in poll mode each command 3 takes one (or an empty report when none is queued).
    void push_point(Frame report);
    void push_raw(std::vector<std::uint8_t> bytes);  // delivered as one read, whatever it holds
    // Plays reports on a thread of the device, one every `interval_us`, as a streaming device would.
    void play(std::vector<Frame> reports, int interval_us);
    // Plays steps on a thread of the device; with `from_reporting` the clock starts once reporting has
    // started (at once when it has). Playing ends early when the device is unplugged or destroyed.
    void play_steps(std::vector<ReportStep> steps, bool from_reporting);
    void wait_played();
    bool reporting() const;

    void unplug();  // every read and write fails from now on, and blocked reads wake
    void replug();
    bool plugged() const;

    DeviceState state() const;
    void set_state(const DeviceState& s);
    std::vector<Frame> received() const;  // host frames taken, in order (valid ones only)
    int invalid_frames() const;           // host reports with a bad head, length or checksum

private:
    void install_default_handlers();
    void enqueue_locked(std::vector<std::uint8_t> bytes);
    std::optional<Fault> take_fault_locked();
    void run_steps(const std::vector<ReportStep>& steps, bool from_reporting);
    // Sleeps until `when`; false when the device is being destroyed.
    bool sleep_until(std::chrono::steady_clock::time_point when);

    mutable std::mutex m_mutex;
    std::condition_variable m_readable;
    std::deque<std::vector<std::uint8_t>> m_out;  // reports for the host, frame bytes only
    std::deque<Frame> m_poll_queue;
    std::map<std::uint8_t, CommandHandler> m_handlers;
    std::deque<Fault> m_faults;
    DeviceState m_state;
    std::vector<Frame> m_received;
    int m_invalid = 0;
    ReportMode m_mode = ReportMode::Stream;
    bool m_plugged = true;
    std::condition_variable m_player_wake;  // reporting started, or the device is going
    bool m_stopping = false;
    std::thread m_player;
};

// Enumerates one simulated touch device (vendor 0x2300) and opens handles onto it; every handle shares
// the one device, as two opens of the same path do on the system.
class SimHidBackend final : public platform::HidBackend {
public:
    explicit SimHidBackend(std::shared_ptr<SimTouchDevice> device, std::uint16_t product_id = 0x0001,
                           std::string path = "sim:touch0");
    std::vector<platform::HidDeviceInfo> enumerate(std::uint16_t vendor_id,
                                                   std::uint16_t product_id) override;
    std::unique_ptr<platform::HidDevice> open(const std::string& path) override;
    void set_present(bool present) { m_present = present; }
    int opens() const { return m_opens; }

private:
    std::shared_ptr<SimTouchDevice> m_device;
    std::uint16_t m_product_id;
    std::string m_path;
    bool m_present = true;
    int m_opens = 0;
};

}  // namespace sim
