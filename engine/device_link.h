#pragma once
// The engine's link to the touch device: the values every host frame carries, the frame builder and the
// whole command set; and the threads that turn point reports into pen events.
//
// Commands run on the caller's thread while the reading threads are stopped (except StopReporting);
// each returns 1 on success and 0 on failure, logged.
//
// Stream devices get two threads: ReadData reads frames (in short slices, so a stop is seen at once) and
// appends the valid point reports to the ring; ParseData empties the ring, decodes, tracks and raises the
// pen events. Polled devices get one ProcessData thread that polls, decodes and raises. Pen events reach
// the device object through the CPointSink operations on that thread. The threads are always joined
// before they are forgotten, and a class deriving from this one stops them in its own destructor (a
// running thread calls its overrides).

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/calib/calib_types.h"
#include "engine/class_list.h"
#include "engine/cmos_file.h"
#include "engine/device_frame.h"
#include "engine/device_profile.h"
#include "engine/foreground_watch.h"
#include "engine/frame_ring.h"
#include "engine/hid_port.h"
#include "engine/link_thread.h"
#include "engine/pen_tracking.h"
#include "engine/point_sink.h"
#include "platform/clock.h"
#include "platform/message.h"
#include "platform/registry.h"

constexpr std::uint32_t DEFAULT_LINK_WORD = 0x1234;
constexpr std::uint32_t MAX_LINK_WORD = 0xFFFF;
constexpr std::uint8_t GROUP_LIMIT = 16;
constexpr int AREA_RECORD_READ_TIMEOUT_MS = 50;

// Posted to the main window when the device stops answering (wParam 0, lParam 0).
constexpr std::uint32_t WM_DEVICE_LOST = 0x46B;

constexpr int READ_SLICE_MS = 50;  // the reading thread's longest read
constexpr int POLL_READ_TIMEOUT_MS = 200;
constexpr int STOP_WAIT_MS = 2000;
constexpr int DETACH_WAIT_MS = 1000;
constexpr std::uint16_t UNPOLLED_PRODUCT_ID = 4;  // polled model that streams without being asked

// The profile values the threads use, taken when they start (the profile is reloaded only while the
// threads are stopped).
struct LinkParams {
    int width = 800;
    int height = 600;
    std::uint32_t release_timeout_ms = 70;
    std::uint32_t double_tap_ms = 300;
    std::int64_t match_distance = 64;
    bool debug_print = true;
    int parse_switch = 0;
    std::uint16_t product_id = 0;
    engine::LensCoefficients lens = engine::IDENTITY_LENS;
    float lens_centre_x = 413;
    float lens_centre_y = 59;
};

class CDeviceLink : public CPointSink {
public:
    CDeviceLink(const CDeviceProfile& profile, const CCmosFile& cmos,
                platform::Clock& clock = platform::SteadyClock::instance());
    ~CDeviceLink() override;
    CDeviceLink(const CDeviceLink&) = delete;
    CDeviceLink& operator=(const CDeviceLink&) = delete;

    // The device object's own open (it closes first); Reopen calls it.
    virtual int Open() = 0;

    // Remembers the port the commands and threads use (stopping a running ProcessData thread first);
    // DetachPort stops every thread and forgets the port.
    int AttachPort(CHidPort* port);
    int DetachPort();

    // Where WM_DEVICE_LOST goes.
    void SetNotifyWindow(platform::MessageLoop* loop, platform::WindowId window);

    int StartProcessData();        // stream devices: ReadData and ParseData
    int StartProcessDataThread();  // polled devices: ProcessData
    int StopProcessData();
    int StopProcessDataThread();
    bool stream_threads_running() const { return m_readThread.exists() || m_parseThread.exists(); }
    bool process_thread_running() const { return m_processThread.exists(); }

    void PostMultiPoint(float x, float y, int event, int id);
    void PostSinglePoint(float x, float y, int event);
    void CorrectLens(float x, float y, float& out_x, float& out_y) const;

    // The parsers over a buffer of unread bytes; each returns the unread count it found and sets
    // `consumed` to the bytes it used. Tests call them directly.
    int ParseMultiPen(const std::uint8_t* data, std::size_t size, std::size_t& consumed);
    int ParseSinglePen(const std::uint8_t* data, std::size_t size, std::size_t& consumed);
    // Ends every open contact at once (an up for each pen that posted), as when the device is lost.
    void ReleaseAllContacts();

    // Takes the profile values the parsers use (done at every start).
    void RefreshParams();
    const LinkParams& params() const { return m_params; }
    void set_lens_flag(bool on) { m_lensFlag.store(on); }
    void set_multi_pen(bool on) { m_multiPen.store(on); }
    CFrameRing& ring() { return m_ring; }

    // The output mode switch by the window in front (called for every pen event in touch routing):
    // the first listed class that is in front and not minimised sets mouse (1) or touch (2) output, and
    // the press-and-hold setting with it. Set up before the threads start.
    void SetForegroundSource(const ForegroundSource* source) { m_foreground = source; }
    void SetClassList(const CClassList* list) { m_classList = list; }
    void SetTouchHoldRegistry(platform::Registry* registry) { m_registry = registry; }
    void WatchForegroundWindow();
    bool mouse_mode() const { return m_mouseMode.load(); }
    // The system's press-and-hold setting: write it (1 on success), or read it into touch_mode_hold().
    int SetTouchModeHold(int value, int timeout_ms);
    int ReadTouchModeHold();
    int touch_mode_hold() const { return m_touchModeHold.load(); }
    const MultiPenState& multi_pen_state() const { return m_multi; }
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
    // Called on the reading thread after a frame went into the ring (a hook for measurements).
    virtual void on_frame_stored(const std::uint8_t* /*frame*/) {}

    const CDeviceProfile& m_profile;
    const CCmosFile& m_cmos;
    platform::Clock& m_clock;
    CHidPort* m_port = nullptr;

private:
    int command_delay() const;
    // The reply to `command` within `timeout_ms` (point reports passed over); the port's read count.
    int read_reply(std::uint8_t command, std::uint8_t* reply, int timeout_ms);
    // A command with reply checks only.
    int simple_command(std::uint8_t cmd, std::uint8_t b9, std::uint8_t b11, int delay_ms,
                       std::uint8_t* reply);

    std::uint8_t m_address = 0;
    std::uint32_t m_linkWord = DEFAULT_LINK_WORD;
    std::uint8_t m_channel = 0;
    std::uint8_t m_group = 0;
    std::uint8_t m_reportFlag = 0;

    // Threads.
    int ReadDataStep();
    int PollPoint();
    void ReadDataLoop();
    void ParseDataLoop();
    void ProcessDataLoop();
    int parse_buffer(std::vector<std::uint8_t>& pending, bool multi);
    void DispatchPenPoint(int pen, int candidate);
    void FilterJump(ContactEntry& e);
    void release_stale_pens(std::uint32_t now);
    void post_device_lost();
    std::uint32_t tick() const { return m_clock.now_ms(); }

    LinkParams m_params;
    std::atomic<bool> m_multiPen{true};
    std::atomic<bool> m_lensFlag{true};
    std::atomic<bool> m_runProcessData{false};
    std::atomic<bool> m_runReadData{false};
    std::atomic<bool> m_runParseData{false};
    std::atomic<bool> m_readerLost{false};  // the reading thread ended on a failed device
    CFrameRing m_ring;
    int m_noRoomPolls = 0;
    MultiPenState m_multi;
    SinglePenState m_singlePen;
    JumpFilterState m_jump;
    const ForegroundSource* m_foreground = nullptr;
    const CClassList* m_classList = nullptr;
    platform::Registry* m_registry = nullptr;
    std::uint64_t m_lastForeground = 0;
    std::atomic<bool> m_mouseMode{false};
    std::atomic<int> m_touchModeHold{1};
    std::atomic<platform::MessageLoop*> m_notifyLoop{nullptr};
    std::atomic<platform::WindowId> m_notifyWindow{platform::NO_WINDOW};
    // Declared last: destroyed (joined) before anything they use.
    LinkThread m_processThread;
    LinkThread m_readThread;
    LinkThread m_parseThread;
};
