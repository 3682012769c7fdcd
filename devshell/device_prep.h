#pragma once
// Getting the touch device ready to report points: open it, set up its camera, check the calibration
// points in its memory (or write the saved ones back), then reset it, set its threshold, test for
// interfering light and send it the area to watch, and finally start reading. Everything runs on the UI
// thread, driven by the main dialog's timers and messages, with the engine's reading threads stopped.
//
// Results follow the device program's convention: 1 done; 0 stopped (the user was told) or retry;
// -1 failed; -2 busy or area too large; -3 too much light.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "devshell/shell_ports.h"
#include "engine/area/send_area.h"
#include "engine/output/touch_device.h"
#include "platform/clock.h"

namespace devshell {

class CMainDlg;

constexpr int ROM_SLOTS = 50;
constexpr int ROM_READ_RETRIES = 10;  // 11 reads at most per slot
constexpr int ROM_WRITE_RETRIES = 10;
constexpr int ROM_WRITE_MAX_COUNT = 32;  // longer lists stay in the settings only
constexpr int STEP_TRIES = 3;
constexpr int LIGHT_IDLE_LIMIT = 100;
constexpr int LIGHT_IDLE_PASSES = 3;
// A device that never stops reporting light points would keep the UI thread forever; no real list of
// segments (two per camera row at most) comes near this.
constexpr int LIGHT_POINT_LIMIT = 4096;
constexpr int AREA_REPEATS = 5;
constexpr int AREA_FAILURES = 3;
constexpr int AREA_FAILURES_PRODUCT_4 = 10;
constexpr std::uint8_t AREA_RETRY_MARK = 0xC0;

using AreaRecord = std::array<std::uint8_t, 4>;
inline constexpr AreaRecord AREA_HEADER = {0x3B, 0xBB, 0xBB, 0xBB};
inline constexpr AreaRecord AREA_TRAILER = {0x3F, 0xFF, 0xFF, 0xFF};
// One row of the send area as the device takes it (10-bit values).
AreaRecord area_row_record(const engine::AreaRun& run);

// Sensor register programming for the camera kinds that need it.
struct RegisterWrite {
    std::uint8_t reg;
    std::uint8_t value;
};
extern const std::array<RegisterWrite, 93> SENSOR_KIND3_TABLE;

// Where the alignment window and the set-up wizard are shown (the program's Qt windows, or a test's
// script). Both run modally.
class AlignmentUi {
public:
    virtual ~AlignmentUi() = default;
    // 1 when the user went on, anything else stops the alignment.
    virtual int run_wizard() = 0;
    // Shows the alignment window over `area` with the targets and fills `samples` (one per target, in
    // order). `opened` is called with the window's id as soon as it can take messages (WM_ALIGN_POINT,
    // 1026). 1 when every target got its sample, 2 when cancelled or closed.
    virtual int run_window(const std::vector<engine::PixelPoint>& targets, const engine::PixelRect& area,
                           bool light_found, const std::function<void(platform::WindowId)>& opened,
                           std::vector<engine::PixelPoint>& samples) = 0;
    // The "Program Error" box with the given caption; the program then ends.
    virtual void program_error(const std::u16string& caption) = 0;
};

class CDevicePrep final : public DevicePort {
public:
    CDevicePrep(engine::CTouchDevice& device, CDeviceProfile& profile, platform::Clock& clock);
    // Where the monitors come from (the desktop); read again before every run that places targets.
    void set_monitor_source(std::function<std::vector<engine::MonitorInfo>()> source) {
        m_monitor_source = std::move(source);
    }
    void attach(CMainDlg& dialog, AlignmentUi* ui = nullptr) {
        m_dialog = &dialog;
        m_ui = ui;
    }

    // The main dialog's side.
    int OpenAndPrepare() override;
    int RestartDevice() override;
    void Recalibrate() override { (void)RecalibrateDevice(); }
    void RemapUserArea() override;
    int Open() override { return m_device.Open(); }
    void ClosePort() override { (void)m_device.ClosePort(); }
    bool IsDevicePresent() override { return m_device.IsDevicePresent() == 1; }
    bool ThreadsRunning() override;
    void StopThreads() override;
    void Reopen() override { (void)m_device.Reopen(); }
    void SetForceOpen() override { m_resume_force = true; }
    void RunAlignment() override { (void)RunAlignmentSteps(); }
    bool AlignmentWindowOpen() override { return m_device.align_window() != platform::NO_WINDOW; }
    void CloseAlignmentWindow() override;

    // The steps, each as its own routine.
    int CameraSetup();
    int SetThreshold();
    int ReadRomPoints();
    int WriteRomPoints();
    int PrepareArea(bool& light_found);
    int PrepareAreaForAlignment();
    int TestInterferenceLight(bool& light_found);
    int SendArea(bool light_found);
    int SendRows();
    int SendEmptyArea();
    int Cmd18Retry();
    bool RecalibrateDevice();
    bool RunAlignmentSteps();

    // State the steps share.
    std::array<engine::PixelPoint, ROM_SLOTS> device_points{};
    bool device_list_valid = false;
    bool user_area_valid = false;
    bool force_open = true;
    bool light_found_for_alignment = false;
    engine::CSendArea& send_area() { return m_area; }
    engine::CTouchDevice& device() { return m_device; }

private:
    enum class AreaLoop { Done, Stopped, DeviceFailed, Failed };
    AreaLoop prepare_area_loop();
    int start_reading();
    void stop_threads_if_running();
    void stage(int n);
    void refresh_monitors();
    int build_calibration(std::span<const engine::PixelPoint> points);
    void take_user_area();
    int send_part(std::span<const AreaRecord> records, const char* failure, std::uint8_t first_byte);
    bool product_4() const { return m_profile.product_id() == UNPOLLED_PRODUCT_ID; }
    engine::AreaParams area_params() const;

    engine::CTouchDevice& m_device;
    CDeviceProfile& m_profile;
    platform::Clock& m_clock;
    engine::CSendArea m_area;
    CMainDlg* m_dialog = nullptr;
    AlignmentUi* m_ui = nullptr;
    std::function<std::vector<engine::MonitorInfo>()> m_monitor_source;
    bool m_resume_force = false;
    bool m_running = false;  // a run is under way: a message handled inside a wait must not start another
};

}  // namespace devshell
