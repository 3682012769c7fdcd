/*
 * Turns host output reports into queued device replies and replays point reports on a thread. A
 * host report enters through write, which checks it, takes at most one injected fault, runs the
 * command's handler on the device state and queues the reply; read hands out one queued buffer per
 * call. The player thread sends its reports through push_point, so they join the same queue in
 * stream mode and wait in a separate one in poll mode. One mutex guards the queues, state and
 * flags, and functions ending in _locked expect the caller to hold it. Handles opened by the
 * backend share this device and add only their own cancel flag.
 */
#include "tools/simdevice/sim_touch_device.h"

#include <algorithm>
#include <chrono>

namespace sim {

namespace {
constexpr std::uint8_t CMD_READ_ROM_POINT = 0x00;
constexpr std::uint8_t CMD_WRITE_ROM_POINT = 0x01;
// Answered inside write before the handler table is looked up, so a handler set for this code is
// not called.
constexpr std::uint8_t CMD_REPORT = 0x03;
constexpr std::uint8_t CMD_BEGIN_WIZARD = 0x05;
constexpr std::uint8_t CMD_END_WIZARD = 0x06;
constexpr std::uint8_t CMD_WRITE_REGISTER = 0x07;
constexpr std::uint8_t CMD_READ_REGISTER = 0x08;
constexpr std::uint8_t CMD_SET_PARAMETER = 0x09;
constexpr std::uint8_t CMD_READ_LIGHT = 0x0B;
constexpr std::uint8_t CMD_AREA_RECORD = 0x0C;
constexpr std::uint8_t CMD_READ_VERSION = 0x11;
constexpr std::uint8_t CMD_RESET = 0x12;
constexpr std::uint8_t CMD_RESOLUTION = 0x17;
using Reply = std::optional<std::array<std::uint8_t, 5>>;
// Five zero bytes still make a reply frame; a handler that returns nothing sends no frame at all.
constexpr std::array<std::uint8_t, 5> ZERO{0, 0, 0, 0, 0};
}  // namespace

// Reads 12 bytes with no length check, so the caller must know they are there. Byte 12 is left
// out, which lets the same sum fill a frame and check one.
std::uint8_t frame_checksum(const std::uint8_t* frame) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < FRAME_BYTES - 1; ++i) sum += frame[i];
    return static_cast<std::uint8_t>(sum & 0xFF);
}

// Bytes 1 to 4 and 6 stay zero. The checksum comes last because it covers all the bytes before it;
// whoever changes a byte afterwards must compute it again.
Frame device_frame(std::uint8_t command, std::array<std::uint8_t, 5> bytes7to11) {
    Frame f{};
    f[0] = DEVICE_HEAD;
    f[5] = command;
    for (std::size_t i = 0; i < 5; ++i) f[7 + i] = bytes7to11[i];
    f[12] = frame_checksum(f.data());
    return f;
}

// Coordinates go high byte first: 800 eighths (100 units) is 0x0320, sent as 0x03 then 0x20.
Frame point_frame(std::uint8_t pens_and_id, std::uint16_t x8, std::uint16_t y8) {
    return device_frame(
        CMD_REPORT, {pens_and_id, static_cast<std::uint8_t>(x8 >> 8), static_cast<std::uint8_t>(x8 & 0xFF),
                     static_cast<std::uint8_t>(y8 >> 8), static_cast<std::uint8_t>(y8 & 0xFF)});
}

SimTouchDevice::SimTouchDevice() {
    install_default_handlers();
}

// The flag is set under the lock so the player cannot test it, miss the wake-up and sleep on. The
// join comes after the lock is released, because the player needs that lock to see the flag and
// finish.
SimTouchDevice::~SimTouchDevice() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_player_wake.notify_all();
    if (m_player.joinable()) m_player.join();
}

void SimTouchDevice::install_default_handlers() {
    // Point coordinates are 12-bit, packed as in the host's frame: b8 = X >> 4, b9 = X << 4 (low bits).
    m_handlers[CMD_READ_ROM_POINT] = [](const Frame& f, DeviceState& s) -> Reply {
        // A slot that was never written reads as (0, 0), and looking it up does not add it to the
        // map.
        auto it = s.rom.find(f[7]);
        const std::uint16_t x = it == s.rom.end() ? 0 : it->second.first;
        const std::uint16_t y = it == s.rom.end() ? 0 : it->second.second;
        return std::array<std::uint8_t, 5>{
            f[7], static_cast<std::uint8_t>(x >> 4), static_cast<std::uint8_t>((x << 4) & 0xF0),
            static_cast<std::uint8_t>(y >> 4), static_cast<std::uint8_t>((y << 4) & 0xF0)};
    };
    m_handlers[CMD_WRITE_ROM_POINT] = [](const Frame& f, DeviceState& s) -> Reply {
        // The inverse of the packing above: bytes 0x12 and 0x34 give 0x123, with the low nibble of
        // the second byte dropped.
        const auto x = static_cast<std::uint16_t>(((f[8] << 4) | (f[9] >> 4)) & 0xFFF);
        const auto y = static_cast<std::uint16_t>(((f[10] << 4) | (f[11] >> 4)) & 0xFFF);
        s.rom[f[7]] = {x, y};
        return ZERO;
    };
    m_handlers[CMD_BEGIN_WIZARD] = [](const Frame&, DeviceState& s) -> Reply {
        s.wizard_mode = true;
        return ZERO;
    };
    m_handlers[CMD_END_WIZARD] = [](const Frame&, DeviceState& s) -> Reply {
        s.wizard_mode = false;
        return ZERO;
    };
    m_handlers[CMD_WRITE_REGISTER] = [](const Frame& f, DeviceState& s) -> Reply {
        s.registers[f[9]] = f[11];
        return ZERO;
    };
    m_handlers[CMD_READ_REGISTER] = [](const Frame& f, DeviceState& s) -> Reply {
        // The register number and value sit in bytes 9 and 11 of the reply, the same places as in
        // the write command. An unwritten register reads as 0.
        auto it = s.registers.find(f[9]);
        return std::array<std::uint8_t, 5>{0, 0, f[9], 0,
                                           it == s.registers.end() ? std::uint8_t{0} : it->second};
    };
    m_handlers[CMD_SET_PARAMETER] = [](const Frame& f, DeviceState& s) -> Reply {
        s.parameters[f[9]] = f[11];
        return ZERO;
    };
    // A point: D2 = y low byte, D3 = x low nibble << 4 | y high nibble, D4 = x >> 4.
    m_handlers[CMD_READ_LIGHT] = [](const Frame&, DeviceState& s) -> Reply {
        // Each command uses up one point. For x = 0x123 and y = 0x456 the last three reply bytes
        // are 0x56, 0x34 and 0x12.
        if (s.light_next < s.light_points.size()) {
            const LightPoint& p = s.light_points[s.light_next++];
            return std::array<std::uint8_t, 5>{
                0, p.code, static_cast<std::uint8_t>(p.y & 0xFF),
                static_cast<std::uint8_t>(((p.x & 0x0F) << 4) | ((p.y >> 8) & 0x0F)),
                static_cast<std::uint8_t>((p.x >> 4) & 0xFF)};
        }
        return std::array<std::uint8_t, 5>{0, s.light_levels[0], s.light_levels[1], s.light_levels[2],
                                           s.light_levels[3]};
    };
    m_handlers[CMD_AREA_RECORD] = [](const Frame& f, DeviceState& s) -> Reply {
        // The record keeps byte 8 whole while the reply drops its top two bits: 0xC5 is stored as
        // 0xC5 and answered as 0x05.
        s.area_records.push_back({f[8], f[9], f[10], f[11]});
        return std::array<std::uint8_t, 5>{0, static_cast<std::uint8_t>(f[8] & 0x3F), f[9], f[10], f[11]};
    };
    m_handlers[CMD_READ_VERSION] = [](const Frame&, DeviceState& s) -> Reply {
        return std::array<std::uint8_t, 5>{0, 0, 0, static_cast<std::uint8_t>(s.version >> 8),
                                           static_cast<std::uint8_t>(s.version & 0xFF)};
    };
    m_handlers[CMD_RESET] = [](const Frame&, DeviceState& s) -> Reply {
        // Only reporting and the place in the light list start over; ROM points, registers,
        // parameters and wizard mode survive a reset.
        ++s.resets;
        s.reporting = false;
        s.light_next = 0;
        return ZERO;
    };
    m_handlers[CMD_RESOLUTION] = [](const Frame&, DeviceState& s) -> Reply {
        s.resolution_800x600 = true;
        return ZERO;
    };
}

// Replaces a handler already set for the command. Handlers run with the device's lock held, so one
// that calls back into a locking method of this device would deadlock; it must work through the
// state it is given.
void SimTouchDevice::set_handler(std::uint8_t command, CommandHandler handler) {
    std::lock_guard lock(m_mutex);
    m_handlers[command] = std::move(handler);
}

// Faults line up behind those already queued. Injecting None twice and then NoReply lets two
// exchanges through and silences the third.
void SimTouchDevice::inject(Fault fault, int exchanges) {
    std::lock_guard lock(m_mutex);
    for (int i = 0; i < exchanges; ++i) m_faults.push_back(fault);
}

void SimTouchDevice::set_mode(ReportMode mode) {
    std::lock_guard lock(m_mutex);
    m_mode = mode;
}

std::optional<Fault> SimTouchDevice::take_fault_locked() {
    if (m_faults.empty()) return std::nullopt;
    Fault f = m_faults.front();
    m_faults.pop_front();
    return f;
}

void SimTouchDevice::enqueue_locked(std::vector<std::uint8_t> bytes) {
    m_out.push_back(std::move(bytes));
    m_readable.notify_all();
}

int SimTouchDevice::write(std::span<const std::uint8_t> report) {
    std::lock_guard lock(m_mutex);
    if (!m_plugged) return -1;
    // The size test must stay first, since the tests after it index up to byte 13. Byte 0 is the
    // report id, so frame byte n is report byte n + 1 and the checksum is at 13.
    if (report.size() != REPORT_BYTES || report[0] != 0 || report[1] != HOST_HEAD ||
        frame_checksum(report.data() + 1) != report[13]) {
        ++m_invalid;
        return static_cast<int>(report.size());  // the device ignores what it cannot parse
    }
    Frame f{};
    std::copy(report.begin() + 1, report.end(), f.begin());
    // Taken only after the frame has passed its checks, so an ignored report does not use up a
    // fault.
    const std::optional<Fault> fault = take_fault_locked();
    // These two faults leave before the frame is recorded, so received() does not list it and the
    // state does not change.
    if (fault == Fault::WriteFails) return -1;
    if (fault == Fault::ShortWrite) return static_cast<int>(FRAME_BYTES) - 1;
    m_received.push_back(f);

    const std::uint8_t cmd = f[5];
    if (cmd == CMD_REPORT) {
        // Reporting starts even when NoReply swallows the answer. Faults that alter a reply are
        // used up here without effect.
        m_state.reporting = true;
        m_state.report_flag = f[7];
        m_player_wake.notify_all();
        // Every request is answered: in poll mode with the next queued point, in stream mode with an
        // empty report (which also wakes a host's pending read).
        if (fault != Fault::NoReply) {
            Frame r = point_frame(0, 0, 0);
            if (m_mode == ReportMode::Poll && !m_poll_queue.empty()) {
                r = m_poll_queue.front();
                m_poll_queue.pop_front();
            }
            enqueue_locked(std::vector<std::uint8_t>(r.begin(), r.end()));
        }
        return static_cast<int>(report.size());
    }
    auto handler = m_handlers.find(cmd);
    if (handler == m_handlers.end()) return static_cast<int>(report.size());  // unknown: no answer
    // The handler runs before NoReply is tested, so a command whose answer is lost has still
    // changed the state.
    const auto bytes = handler->second(f, m_state);
    if (!bytes || fault == Fault::NoReply) return static_cast<int>(report.size());
    Frame reply = device_frame(fault == Fault::Echo17 ? CMD_RESOLUTION : cmd, *bytes);
    if (fault == Fault::WrongEcho) {
        // Steps over 0x17, which has a fault of its own: command 0x12 is echoed as 0x13, but 0x16
        // as 0x18. The checksum is then redone so that the echo is the only thing wrong.
        reply[5] = static_cast<std::uint8_t>(cmd + 1 == 0x17 ? cmd + 2 : cmd + 1);
        reply[12] = frame_checksum(reply.data());
    }
    if (fault == Fault::BadChecksum) reply[12] = static_cast<std::uint8_t>(reply[12] + 1);
    // Queued ahead of the reply, so the next read gets this report first: one pen, place 0, at 100
    // by 100 units.
    if (fault == Fault::PointFirst) {
        const Frame point = point_frame(0x10, 800, 800);
        enqueue_locked(std::vector<std::uint8_t>(point.begin(), point.end()));
    }
    std::vector<std::uint8_t> out(reply.begin(), reply.end());
    if (fault == Fault::ShortRead) out.resize(FRAME_BYTES - 1);
    enqueue_locked(std::move(out));
    return static_cast<int>(report.size());
}

// A negative time-out waits without limit and 0 only looks once. The result counts the report id,
// so a full frame gives 14 and a ShortRead reply 13.
int SimTouchDevice::read(std::span<std::uint8_t> buf, int timeout_ms, const std::atomic<bool>& cancelled) {
    std::unique_lock lock(m_mutex);
    auto ready = [&] { return !m_out.empty() || !m_plugged || cancelled.load(); };
    if (timeout_ms < 0) {
        m_readable.wait(lock, ready);
    } else if (!m_readable.wait_for(lock, std::chrono::milliseconds(timeout_ms), ready)) {
        return platform::HID_READ_TIMEOUT;
    }
    // Tested before the queue is touched: a cancelled or unplugged read can wake with nothing
    // queued, and a cancelled handle must not take a report another handle could read.
    if (!m_plugged || cancelled.load()) return platform::HID_READ_ERROR;
    if (buf.empty()) return platform::HID_READ_ERROR;
    std::vector<std::uint8_t> bytes = std::move(m_out.front());
    m_out.pop_front();
    buf[0] = 0;  // report id
    // The buffer has already left the queue, so bytes that do not fit are lost. The empty check
    // above keeps the subtraction from wrapping.
    const std::size_t n = std::min(bytes.size(), buf.size() - 1);
    std::copy_n(bytes.begin(), n, buf.begin() + 1);
    return static_cast<int>(n + 1);
}

// The cancel flag is set outside the lock. Taking the lock here means a reader either sees the
// flag in its test or is already waiting when the notification comes.
void SimTouchDevice::wake_readers() {
    std::lock_guard lock(m_mutex);
    m_readable.notify_all();
}

void SimTouchDevice::push_point(Frame report) {
    std::lock_guard lock(m_mutex);
    if (m_mode == ReportMode::Poll) {
        m_poll_queue.push_back(report);
    } else if (m_state.reporting && m_plugged) {
        enqueue_locked(std::vector<std::uint8_t>(report.begin(), report.end()));
    }
}

// Skips the mode, reporting and fault checks and goes straight to the read queue.
void SimTouchDevice::push_raw(std::vector<std::uint8_t> bytes) {
    std::lock_guard lock(m_mutex);
    enqueue_locked(std::move(bytes));
}

// The first report is due after one interval, not at once: 10000 us gives 10000, 20000 and so on.
// A negative interval counts as 0.
void SimTouchDevice::play(std::vector<Frame> reports, int interval_us) {
    std::vector<ReportStep> steps;
    steps.reserve(reports.size());
    const auto interval = static_cast<std::uint64_t>(std::max(0, interval_us));
    for (std::size_t i = 0; i < reports.size(); ++i) {
        ReportStep s;
        s.time_us = (i + 1) * interval;
        s.reports = {reports[i]};
        steps.push_back(std::move(s));
    }
    play_steps(std::move(steps), false);
}

void SimTouchDevice::play_steps(std::vector<ReportStep> steps, bool from_reporting) {
    // Blocks until earlier playing has ended; assigning to a std::thread that is still joinable
    // would terminate the program.
    wait_played();
    m_player =
        std::thread([this, steps = std::move(steps), from_reporting] { run_steps(steps, from_reporting); });
}

// The wake-up is shared with the start of reporting, so the predicate sends the thread back to
// sleep unless the device is stopping. A time already past returns at once.
bool SimTouchDevice::sleep_until(std::chrono::steady_clock::time_point when) {
    std::unique_lock lock(m_mutex);
    return !m_player_wake.wait_until(lock, when, [this] { return m_stopping; });
}

// The lock is held only while waiting, because push_point and plugged take it themselves.
void SimTouchDevice::run_steps(const std::vector<ReportStep>& steps, bool from_reporting) {
    if (from_reporting) {
        std::unique_lock lock(m_mutex);
        m_player_wake.wait(lock, [this] { return m_stopping || m_state.reporting; });
        if (m_stopping) return;
    }
    // Due times are all counted from this one instant, so a late wake-up does not shift the later
    // steps.
    const auto start = std::chrono::steady_clock::now();
    const auto at = [start](std::uint64_t us) { return start + std::chrono::microseconds(us); };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const ReportStep& step = steps[i];
        if (!sleep_until(at(step.time_us)) || !plugged()) return;
        for (const Frame& r : step.reports) push_point(r);
        // The last step is not repeated, as no later step would end the repeats.
        if (step.repeat_us == 0 || step.held.empty() || i + 1 == steps.size()) continue;
        // With a step at 0, a repeat of 10000 and the next step at 25000, the repeats go out at
        // 10000 and 20000. One that would fall exactly on the next step is left to that step.
        for (std::uint64_t t = step.time_us + step.repeat_us; t < steps[i + 1].time_us; t += step.repeat_us) {
            if (!sleep_until(at(t)) || !plugged()) return;
            for (const Frame& r : step.held) push_point(r);
        }
    }
}

void SimTouchDevice::wait_played() {
    if (m_player.joinable()) m_player.join();
}

bool SimTouchDevice::reporting() const {
    std::lock_guard lock(m_mutex);
    return m_state.reporting;
}

// Unread replies are dropped, but the state and the poll queue stay, so after replug() reporting
// is still on if it was before.
void SimTouchDevice::unplug() {
    std::lock_guard lock(m_mutex);
    m_plugged = false;
    m_out.clear();
    m_readable.notify_all();
}

void SimTouchDevice::replug() {
    std::lock_guard lock(m_mutex);
    m_plugged = true;
}

bool SimTouchDevice::plugged() const {
    std::lock_guard lock(m_mutex);
    return m_plugged;
}

DeviceState SimTouchDevice::state() const {
    std::lock_guard lock(m_mutex);
    return m_state;
}

// Replaces the state whole, including what commands changed since the caller's copy was taken. The
// player is woken because the new state may have reporting on.
void SimTouchDevice::set_state(const DeviceState& s) {
    std::lock_guard lock(m_mutex);
    m_state = s;
    m_player_wake.notify_all();
}

std::vector<Frame> SimTouchDevice::received() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

int SimTouchDevice::invalid_frames() const {
    std::lock_guard lock(m_mutex);
    return m_invalid;
}

// ---- backend

namespace {

// The cancel flag is not cleared again, so later reads on a cancelled handle fail too, while other
// handles go on reading.
class SimHandle final : public platform::HidDevice {
public:
    explicit SimHandle(std::shared_ptr<SimTouchDevice> device) : m_device(std::move(device)) {}
    int read(std::span<std::uint8_t> buf, int timeout_ms) override {
        return m_device->read(buf, timeout_ms, m_cancelled);
    }
    int write(std::span<const std::uint8_t> report) override { return m_device->write(report); }
    // A ShortWrite gives 12 for a 14-byte report and so fails here; a frame the device ignores
    // still counts as written.
    bool set_output_report(std::span<const std::uint8_t> report) override {
        return m_device->write(report) == static_cast<int>(report.size());
    }
    platform::HidCaps caps() const override {
        platform::HidCaps c;
        c.input_report_length = REPORT_BYTES;
        c.output_report_length = REPORT_BYTES;
        return c;
    }
    void cancel() override {
        // The flag must be set before the wake-up, or a woken reader would find no reason to stop
        // and wait again.
        m_cancelled.store(true);
        m_device->wake_readers();
    }

private:
    std::shared_ptr<SimTouchDevice> m_device;
    std::atomic<bool> m_cancelled{false};
};

}  // namespace

SimHidBackend::SimHidBackend(std::shared_ptr<SimTouchDevice> device, std::uint16_t product_id,
                             std::string path)
    : m_device(std::move(device)), m_product_id(product_id), m_path(std::move(path)) {}

std::vector<platform::HidDeviceInfo> SimHidBackend::enumerate(std::uint16_t vendor_id,
                                                              std::uint16_t product_id) {
    std::vector<platform::HidDeviceInfo> list;
    if (!m_present || !m_device->plugged()) return list;
    // An id of 0 matches any device.
    if ((vendor_id != 0 && vendor_id != TOUCH_VENDOR_ID) || (product_id != 0 && product_id != m_product_id))
        return list;
    platform::HidDeviceInfo info;
    info.path = m_path;
    info.vendor_id = TOUCH_VENDOR_ID;
    info.product_id = m_product_id;
    info.caps.input_report_length = REPORT_BYTES;
    info.caps.output_report_length = REPORT_BYTES;
    list.push_back(info);
    return list;
}

// Handles share one reply queue, so a report goes to whichever handle reads first. Only successful
// opens are counted.
std::unique_ptr<platform::HidDevice> SimHidBackend::open(const std::string& path) {
    if (path != m_path || !m_present || !m_device->plugged()) return nullptr;
    ++m_opens;
    return std::make_unique<SimHandle>(m_device);
}

}  // namespace sim
