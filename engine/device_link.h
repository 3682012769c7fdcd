#pragma once
// The engine's link to the touch device: the values every host frame carries, the frame builder and the
// whole command set. Commands run on the caller's thread while the reading threads are stopped (except
// StopReporting); each returns 1 on success and 0 on failure, logged.

#include <cstdint>

#include "engine/cmos_file.h"
#include "engine/device_frame.h"
#include "engine/device_profile.h"
#include "engine/hid_port.h"
#include "engine/point_sink.h"
#include "platform/clock.h"

constexpr std::uint32_t DEFAULT_LINK_WORD = 0x1234;
constexpr std::uint32_t MAX_LINK_WORD = 0xFFFF;
constexpr std::uint8_t GROUP_LIMIT = 16;
constexpr int AREA_RECORD_READ_TIMEOUT_MS = 50;

class CDeviceLink : public CPointSink {
public:
    CDeviceLink(const CDeviceProfile& profile, const CCmosFile& cmos,
                platform::Clock& clock = platform::SteadyClock::instance());
    ~CDeviceLink() override;
    CDeviceLink(const CDeviceLink&) = delete;
    CDeviceLink& operator=(const CDeviceLink&) = delete;

    // The device object's own open (it closes first); Reopen calls it.
    virtual int Open() = 0;

    // Remembers the port the commands (and the reading threads) use; DetachPort forgets it.
    int AttachPort(CHidPort* port);
    int DetachPort();
    CHidPort* port() const { return m_port; }

    // Link values (defaults: address 0, link word 0x1234, channel 0, group 0, report flag 0).
    void set_address(std::uint8_t a) { m_address = a; }
    void set_link_word(std::uint32_t w) { m_linkWord = w; }
    void set_channel(std::uint8_t c) { m_channel = c; }
    void set_group(std::uint8_t g) { m_group = g; }
    void set_report_flag(std::uint8_t f) { m_reportFlag = f; }
    std::uint32_t link_word() const { return m_linkWord; }
    std::uint8_t channel() const { return m_channel; }
    std::uint8_t report_flag() const { return m_reportFlag; }

    int BuildCommandFrame(std::uint8_t cmd, std::uint8_t b7, std::uint8_t b8, std::uint8_t b9,
                          std::uint8_t b10, std::uint8_t b11, std::uint8_t* frame) const;
    // The poll frame: command 3 with the report flag in byte 7.
    int BuildReportFrame(std::uint8_t* frame) const;

    int Transact(const std::uint8_t* frame, std::uint8_t* reply, int delay_ms);
    int TransactWithDelay(const std::uint8_t* frame, std::uint8_t* reply);
    int TransactOverlapped(const std::uint8_t* frame, std::uint8_t* reply, int delay_ms, int timeout_ms);

    int ReadRomPoint(std::uint8_t slot, int& x, int& y);
    int WriteRomPoint(std::uint8_t slot, int x, int y);
    int StartReporting();
    int StopReporting();
    int BeginWizardMode();
    int EndWizardMode();
    int WriteSensorRegister(std::uint8_t reg, std::uint8_t value);
    int WriteSensorRegisterRetry(std::uint8_t reg, std::uint8_t value, int tries);
    int ReadSensorRegister(std::uint8_t reg, std::uint8_t& value);
    int VerifySensorRegister(std::uint8_t reg, std::uint8_t expected);
    int SetParameter(std::uint8_t index, std::uint8_t value);
    int ReadLightLevels(std::uint8_t& a, std::uint8_t& b, std::uint8_t& c, std::uint8_t& d);
    int SendAreaRecord(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d);
    int ReadDeviceVersion(std::uint16_t& version);
    int SendCommand18();
    int ReadExposure(int& value);
    int WriteExposure(int value);
    int WriteGainAndCmosTable();
    int SetResolution800x600();
    int Reopen();

protected:
    const CDeviceProfile& m_profile;
    const CCmosFile& m_cmos;
    platform::Clock& m_clock;
    CHidPort* m_port = nullptr;

private:
    int command_delay() const;
    // A command with reply checks only.
    int simple_command(std::uint8_t cmd, std::uint8_t b9, std::uint8_t b11, int delay_ms,
                       std::uint8_t* reply);

    std::uint8_t m_address = 0;
    std::uint32_t m_linkWord = DEFAULT_LINK_WORD;
    std::uint8_t m_channel = 0;
    std::uint8_t m_group = 0;
    std::uint8_t m_reportFlag = 0;
};
