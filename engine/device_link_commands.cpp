#include "engine/device_link.h"

#include <algorithm>
#include <chrono>
#include <span>

#include "engine/debug_log.h"

namespace {

constexpr int ROM_READ_DELAY_MS = 10;
constexpr int ROM_WRITE_DELAY_MS = 20;
constexpr int WIZARD_BEGIN_DELAY_MS = 100;
constexpr int EXPOSURE_WRITE_PAUSE_MS = 200;
constexpr int REGISTER_SETTLE_MS = 100;

// The log texts of the two exchanges differ; the order of the checks does not.
struct CheckTexts {
    const char* nothing_read;
    const char* length;
    const char* head;
};
constexpr CheckTexts TRANSACT_TEXTS{"Read Data count error!", "Read Data Length error!",
                                    "Read Data FrameHead error!"};
constexpr CheckTexts OVERLAPPED_TEXTS{"Read Data Count error!", "Data Length error!",
                                      "Data FrameHead error!"};

int checked_reply(const std::uint8_t* reply, int count, std::uint8_t command, const CheckTexts& texts) {
    switch (check_reply(reply, count, command)) {
        case ReplyFault::None:
            return 1;
        case ReplyFault::NothingRead:
            DebugLog("%s", texts.nothing_read);
            return 0;
        case ReplyFault::Length:
            DebugLog("%s", texts.length);
            return 0;
        case ReplyFault::FrameHead:
            DebugLog("%s", texts.head);
            return 0;
        case ReplyFault::Command:
            DebugLog("Command error!");
            DebugLogBytes("", std::span<const std::uint8_t>(reply, FRAMELENGTH));
            return 0;
        case ReplyFault::Checksum:
            DebugLog("Check sum error...");
            return 0;
    }
    return 0;
}

void drain_stale_input(CHidPort& port) {
    // A reply that came after its read gave up, or point reports queued while nobody read, would
    // otherwise be taken for this command's reply.
    if (const int stale = port.DrainInput(); stale > 0) DebugLog("Dropped %d stale reports", stale);
}

}  // namespace

CDeviceLink::CDeviceLink(const CDeviceProfile& profile, const CCmosFile& cmos, platform::Clock& clock)
    : m_profile(profile), m_cmos(cmos), m_clock(clock) {
    RefreshParams();
}

int CDeviceLink::command_delay() const {
    return std::max(0, m_profile.values().command_delay_ms);
}

int CDeviceLink::BuildCommandFrame(std::uint8_t cmd, std::uint8_t b7, std::uint8_t b8, std::uint8_t b9,
                                   std::uint8_t b10, std::uint8_t b11, std::uint8_t* frame) const {
    if (m_linkWord > MAX_LINK_WORD || m_group >= GROUP_LIMIT) return 0;
    frame[FRAME_HEAD] = HOST_FRAME_HEAD;
    frame[FRAME_ADDRESS] = m_address;
    frame[FRAME_LINK_HIGH] = static_cast<std::uint8_t>(m_linkWord >> 8);
    frame[FRAME_LINK_LOW] = static_cast<std::uint8_t>(m_linkWord & 0xFF);
    frame[FRAME_CHANNEL] = m_channel;
    frame[FRAME_COMMAND] = cmd;
    frame[FRAME_GROUP] = static_cast<std::uint8_t>(m_group << 4);
    frame[FRAME_ARGS + 0] = b7;
    frame[FRAME_ARGS + 1] = b8;
    frame[FRAME_ARGS + 2] = b9;
    frame[FRAME_ARGS + 3] = b10;
    frame[FRAME_ARGS + 4] = b11;
    frame[FRAME_CHECKSUM] = frame_checksum(frame);
    return 1;
}

int CDeviceLink::BuildReportFrame(std::uint8_t* frame) const {
    return BuildCommandFrame(CMD_REPORT, m_reportFlag ? 0xFF : 0x00, 0, 0, 0, 0, frame);
}

// A streaming device goes on sending point reports between a command and its reply; they are passed
// over (within the read's time-out), so that only a reply is checked as one.
int CDeviceLink::read_reply(std::uint8_t command, std::uint8_t* reply, int timeout_ms) {
    using std::chrono::steady_clock;
    const bool report_request = command == CMD_REPORT || command == CMD_POINT_REPORT_ALT;
    const steady_clock::time_point deadline = steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    int skipped = 0;
    int count = 0;
    for (int left = timeout_ms;;) {
        count = m_port->Read(static_cast<int>(FRAMELENGTH), reply, left);
        if (report_request || count < static_cast<int>(FRAMELENGTH) || !IsPointFrame(reply)) break;
        ++skipped;
        if (timeout_ms < 0) continue;  // no limit
        left = static_cast<int>(
            std::chrono::ceil<std::chrono::milliseconds>(deadline - steady_clock::now()).count());
        if (left <= 0) {
            DebugLog("Read Data Time out...");
            count = 0;
            break;
        }
    }
    if (skipped > 0)
        DebugLog("Skipped %d point reports while waiting for the reply to command %02x", skipped, command);
    return count;
}

int CDeviceLink::Transact(const std::uint8_t* frame, std::uint8_t* reply, int delay_ms) {
    if (!m_port) return 0;
    drain_stale_input(*m_port);
    if (!m_port->WriteThreaded(frame)) return 0;
    m_clock.sleep_ms(static_cast<platform::TickMs>(std::max(0, delay_ms)));
    const int count = read_reply(frame[FRAME_COMMAND], reply, PORT_READ_TIMEOUT_MS);
    return checked_reply(reply, count, frame[FRAME_COMMAND], TRANSACT_TEXTS);
}

int CDeviceLink::TransactWithDelay(const std::uint8_t* frame, std::uint8_t* reply) {
    return Transact(frame, reply, command_delay());
}

int CDeviceLink::TransactOverlapped(const std::uint8_t* frame, std::uint8_t* reply, int delay_ms,
                                    int timeout_ms) {
    if (!m_port) return 0;
    drain_stale_input(*m_port);
    if (!m_port->WriteOverlapped(frame)) {
        DebugLog("Write Data Count error!");
        return 0;
    }
    m_clock.sleep_ms(static_cast<platform::TickMs>(std::max(0, delay_ms)));
    const int count = read_reply(frame[FRAME_COMMAND], reply, timeout_ms);
    return checked_reply(reply, count, frame[FRAME_COMMAND], OVERLAPPED_TEXTS);
}

int CDeviceLink::simple_command(std::uint8_t cmd, std::uint8_t b9, std::uint8_t b11, int delay_ms,
                                std::uint8_t* reply) {
    if (!m_port) return 0;
    Frame frame{};
    if (!BuildCommandFrame(cmd, 0, 0, b9, 0, b11, frame.data())) return 0;
    return Transact(frame.data(), reply, delay_ms);
}

int CDeviceLink::ReadRomPoint(std::uint8_t slot, int& x, int& y) {
    if (!m_port) return 0;
    Frame frame{};
    Frame reply{};
    if (!BuildCommandFrame(CMD_READ_ROM_POINT, slot, 0, 0, 0, 0, frame.data())) return 0;
    if (!Transact(frame.data(), reply.data(), ROM_READ_DELAY_MS)) return 0;
    x = ((reply[8] << 4) | (reply[9] >> 4)) & 0xFFF;
    y = ((reply[10] << 4) | (reply[11] >> 4)) & 0xFFF;
    return 1;
}

int CDeviceLink::WriteRomPoint(std::uint8_t slot, int x, int y) {
    if (!m_port) return 0;
    Frame frame{};
    Frame reply{};
    if (!BuildCommandFrame(CMD_WRITE_ROM_POINT, slot, static_cast<std::uint8_t>(x / 16),
                           static_cast<std::uint8_t>((x << 4) & 0xFF), static_cast<std::uint8_t>(y / 16),
                           static_cast<std::uint8_t>((y << 4) & 0xFF), frame.data()))
        return 0;
    return Transact(frame.data(), reply.data(), ROM_WRITE_DELAY_MS);
}

int CDeviceLink::StartReporting() {
    if (!m_port) return 0;
    Frame frame{};
    if (!BuildReportFrame(frame.data())) return 0;
    return m_port->WriteThreaded(frame.data());
}

int CDeviceLink::StopReporting() {
    if (!m_port) return 0;
    Frame frame{};
    if (!BuildReportFrame(frame.data())) return 0;
    if (!m_port->WriteOverlapped(frame.data())) {
        DebugLog("Write Data count error!");
        return 0;
    }
    m_clock.sleep_ms(static_cast<platform::TickMs>(command_delay()));
    return 1;
}

int CDeviceLink::BeginWizardMode() {
    Frame reply{};
    return simple_command(CMD_BEGIN_WIZARD, 0, 0, WIZARD_BEGIN_DELAY_MS, reply.data());
}

int CDeviceLink::EndWizardMode() {
    Frame reply{};
    return simple_command(CMD_END_WIZARD, 0, 0, command_delay(), reply.data());
}

int CDeviceLink::WriteSensorRegister(std::uint8_t reg, std::uint8_t value) {
    Frame reply{};
    return simple_command(CMD_WRITE_REGISTER, reg, value, command_delay(), reply.data());
}

int CDeviceLink::WriteSensorRegisterRetry(std::uint8_t reg, std::uint8_t value, int tries) {
    for (int i = 0; i < tries; ++i) {
        if (WriteSensorRegister(reg, value)) return 1;
        if (!Reopen()) return 0;
    }
    return 0;
}

int CDeviceLink::ReadSensorRegister(std::uint8_t reg, std::uint8_t& value) {
    Frame reply{};
    if (!simple_command(CMD_READ_REGISTER, reg, 0, command_delay(), reply.data())) return 0;
    value = reply[11];
    return 1;
}

int CDeviceLink::VerifySensorRegister(std::uint8_t reg, std::uint8_t expected) {
    std::uint8_t value = 0;
    return ReadSensorRegister(reg, value) && value == expected ? 1 : 0;
}

int CDeviceLink::SetParameter(std::uint8_t index, std::uint8_t value) {
    Frame reply{};
    return simple_command(CMD_SET_PARAMETER, index, value, command_delay(), reply.data());
}

int CDeviceLink::ReadLightLevels(std::uint8_t& a, std::uint8_t& b, std::uint8_t& c, std::uint8_t& d) {
    Frame reply{};
    if (!simple_command(CMD_READ_LIGHT, 0, 0, command_delay(), reply.data())) return 0;
    a = reply[8];
    b = reply[9];
    c = reply[10];
    d = reply[11];
    return 1;
}

int CDeviceLink::SendAreaRecord(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    if (!m_port) return 0;
    Frame frame{};
    Frame reply{};
    if (!BuildCommandFrame(CMD_AREA_RECORD, 0, a, b, c, d, frame.data())) return 0;
    const bool ok = TransactOverlapped(frame.data(), reply.data(), 0, AREA_RECORD_READ_TIMEOUT_MS) &&
                    reply[8] == (a & 0x3F) && reply[9] == b && reply[10] == c && reply[11] == d;
    if (!ok) DebugLogBytes("Rece ", reply);
    return ok ? 1 : 0;
}

int CDeviceLink::ReadDeviceVersion(std::uint16_t& version) {
    if (!m_port) return 0;
    Frame frame{};
    Frame reply{};
    if (!BuildCommandFrame(CMD_READ_VERSION, 0, 0, 0, 0, 0, frame.data())) return 0;
    // This one command goes out with the link word 0.
    frame[FRAME_LINK_HIGH] = 0;
    frame[FRAME_LINK_LOW] = 0;
    frame[FRAME_CHECKSUM] = frame_checksum(frame.data());
    if (!TransactWithDelay(frame.data(), reply.data())) return 0;
    version = static_cast<std::uint16_t>((reply[10] << 8) | reply[11]);
    return 1;
}

int CDeviceLink::SendCommand18() {
    Frame reply{};
    return simple_command(CMD_RESET, 0, 0, command_delay(), reply.data());
}

int CDeviceLink::ReadExposure(int& value) {
    const DeviceProfileValues& p = m_profile.values();
    std::uint8_t high = 0;
    std::uint8_t low = 0;
    if (!ReadSensorRegister(static_cast<std::uint8_t>(p.exposure_register_high), high)) return 0;
    if (!ReadSensorRegister(static_cast<std::uint8_t>(p.exposure_register_low), low)) return 0;
    value = (high << 8) | low;
    return 1;
}

int CDeviceLink::WriteExposure(int value) {
    const DeviceProfileValues& p = m_profile.values();
    if (!WriteSensorRegister(static_cast<std::uint8_t>(p.exposure_register_high),
                             static_cast<std::uint8_t>((value >> 8) & 0xFF)))
        return 0;
    m_clock.sleep_ms(EXPOSURE_WRITE_PAUSE_MS);
    return WriteSensorRegister(static_cast<std::uint8_t>(p.exposure_register_low),
                               static_cast<std::uint8_t>(value & 0xFF));
}

int CDeviceLink::WriteGainAndCmosTable() {
    const DeviceProfileValues& p = m_profile.values();
    const auto write_and_verify = [this](std::uint8_t reg, std::uint8_t value) {
        if (!WriteSensorRegister(reg, value)) return false;
        m_clock.sleep_ms(REGISTER_SETTLE_MS);
        return VerifySensorRegister(reg, value) == 1;
    };
    if (!write_and_verify(static_cast<std::uint8_t>(p.gain_register),
                          static_cast<std::uint8_t>(p.camera_gain)))
        return 0;
    for (std::uint16_t entry : m_cmos.entries())
        if (!write_and_verify(static_cast<std::uint8_t>(entry & 0xFF), static_cast<std::uint8_t>(entry >> 8)))
            return 0;
    return 1;
}

int CDeviceLink::SetResolution800x600() {
    Frame reply{};
    return simple_command(CMD_RESOLUTION, 0, 0, command_delay(), reply.data());
}

// Only a real open counts: "not ready yet" (-1) leaves no port, and the retries that follow would
// otherwise write to nothing while reporting success.
int CDeviceLink::Reopen() {
    return Open() == 1 ? 1 : 0;
}
