#include "devshell/device_prep.h"

#include <algorithm>

#include "devshell/align_screen.h"
#include "devshell/main_dlg.h"
#include "devshell/shell_messages.h"
#include "engine/debug_log.h"

namespace devshell {
namespace {

constexpr platform::TickMs CAMERA_WAIT_MS = 100;
constexpr platform::TickMs SHORT_WAIT_MS = 10;
constexpr platform::TickMs LAYER_WAIT_MS = 100;
constexpr platform::TickMs BEFORE_READING_MS = 500;
constexpr platform::TickMs BEFORE_TIP_MS = 100;
constexpr platform::TickMs ALIGN_SETTLE_MS = 50;
constexpr platform::TickMs ALIGN_WINDOW_WAIT_MS = 500;
constexpr platform::TickMs ALIGN_ROM_WAIT_MS = 200;
constexpr std::uint8_t THRESHOLD_PARAMETER = 2;
constexpr std::uint8_t REGISTER_MODE = 3;
constexpr std::uint8_t LIGHT_END = 0xFF;

const RegisterWrite KIND2_TABLE_A[] = {{0x12, 0x24}, {0x10, 0x13}, {0x20, 0x83}};
const RegisterWrite KIND2_TABLE_B[] = {{0x10, 0xA0}, {0xA0, 0x4B}, {0xD0, 0x00}};

}  // namespace

const std::array<RegisterWrite, 93> SENSOR_KIND3_TABLE = {{
    {0x12, 0x41}, {0x13, 0x10}, {0x15, 0x02}, {0x16, 0x03}, {0x03, 0x00}, {0x17, 0x00}, {0x18, 0xA0},
    {0x19, 0x00}, {0x1A, 0x78}, {0x1B, 0x2A}, {0x1F, 0x20}, {0x20, 0x0A}, {0x21, 0x00}, {0x22, 0x20},
    {0x23, 0x33}, {0x24, 0x8A}, {0x25, 0x7A}, {0x2C, 0x00}, {0x2D, 0x4F}, {0x2E, 0x96}, {0x2F, 0x00},
    {0x3B, 0x60}, {0x3E, 0xA4}, {0x3F, 0xB0}, {0x40, 0x4C}, {0x41, 0x3B}, {0x42, 0x30}, {0x43, 0x25},
    {0x44, 0x1D}, {0x45, 0x15}, {0x46, 0x10}, {0x47, 0x0F}, {0x48, 0x0D}, {0x49, 0x0B}, {0x4B, 0x09},
    {0x4C, 0x09}, {0x4E, 0x08}, {0x4F, 0x06}, {0x50, 0x05}, {0x51, 0x2F}, {0x52, 0x90}, {0x53, 0x01},
    {0x54, 0x87}, {0x57, 0x32}, {0x58, 0x8B}, {0x59, 0x06}, {0x5A, 0x9B}, {0x5B, 0x35}, {0x64, 0x02},
    {0x69, 0x00}, {0x6A, 0x89}, {0x70, 0x03}, {0x71, 0xA6}, {0x72, 0x4F}, {0x73, 0x5F}, {0x74, 0x27},
    {0x80, 0x4E}, {0x81, 0x08}, {0x82, 0x16}, {0x83, 0x24}, {0x84, 0x24}, {0x85, 0x2A}, {0x86, 0x4F},
    {0x89, 0xB2}, {0x8A, 0xAA}, {0x8B, 0x02}, {0x8E, 0x02}, {0x8F, 0x0B}, {0x95, 0x14}, {0x9D, 0x36},
    {0x9E, 0x04}, {0xA1, 0x21}, {0xA2, 0x12}, {0xA3, 0x2D}, {0xA4, 0x08}, {0xA5, 0x2E}, {0xA6, 0x04},
    {0xA7, 0x80}, {0xA8, 0x80}, {0xA9, 0x21}, {0xAA, 0x21}, {0xAB, 0x21}, {0xAC, 0x0A}, {0xAD, 0xF0},
    {0xAE, 0xFF}, {0xB1, 0xB0}, {0xB2, 0xB0}, {0xE7, 0x7C}, {0xF0, 0x00}, {0xF1, 0x01}, {0x87, 0x32},
    {0x8C, 0x01}, {0x8D, 0x2C},
}};

AreaRecord area_row_record(const engine::AreaRun& run) {
    const unsigned x1 = static_cast<unsigned>(run.x1);
    const unsigned x2 = static_cast<unsigned>(run.x2);
    const unsigned y = static_cast<unsigned>(run.y);
    return {static_cast<std::uint8_t>(y >> 4),
            static_cast<std::uint8_t>(((y << 4) | ((x2 >> 6) & 0x0F)) & 0xFF),
            static_cast<std::uint8_t>(((x2 << 2) | ((x1 >> 8) & 3)) & 0xFF),
            static_cast<std::uint8_t>(x1 & 0xFF)};
}

CDevicePrep::CDevicePrep(engine::CTouchDevice& device, CDeviceProfile& profile, platform::Clock& clock)
    : m_device(device), m_profile(profile), m_clock(clock), m_area(area_params()) {}

engine::AreaParams CDevicePrep::area_params() const {
    const DeviceProfileValues& v = m_profile.values();
    engine::AreaParams p;
    p.device_width = v.device_width;
    p.device_height = v.device_height;
    p.lens_centre_x = static_cast<float>(v.lens_centre_x);
    p.lens_centre_y = static_cast<float>(v.lens_centre_y);
    for (std::size_t i = 0; i < p.lens.size(); ++i) p.lens[i] = v.lens2[i];
    p.light_dilation = v.light_dilation;
    p.area_dilation = v.area_dilation;
    return p;
}

bool CDevicePrep::ThreadsRunning() {
    return m_device.stream_threads_running() || m_device.process_thread_running();
}

void CDevicePrep::StopThreads() {
    if (m_profile.values().polled())
        (void)m_device.StopProcessDataThread();
    else
        (void)m_device.StopProcessData();
}

void CDevicePrep::stop_threads_if_running() {
    if (ThreadsRunning()) StopThreads();
}

void CDevicePrep::CloseAlignmentWindow() {
    const platform::WindowId window = m_device.align_window();
    if (window != platform::NO_WINDOW && m_dialog) (void)m_dialog->post_to(window, ALIGN_CLOSE);
    m_device.SetAlignWindow(platform::NO_WINDOW);
}

void CDevicePrep::refresh_monitors() {
    if (!m_monitor_source) return;
    const std::vector<engine::MonitorInfo> monitors = m_monitor_source();
    if (!monitors.empty()) m_device.set_monitors(monitors);
}

void CDevicePrep::stage(int n) {
    const std::string name = "Icon" + std::to_string(n) + ".ico";
    (void)m_dialog->UpdateTrayIcon(m_dialog->resource(name), TRAY_ICON, nullptr);
}

void CDevicePrep::take_user_area() {
    const engine::PixelRect r = m_device.user_area();
    DeviceSettings& s = m_dialog->settings();
    s.detect_left = r.left;
    s.detect_top = r.top;
    s.detect_right = r.right;
    s.detect_bottom = r.bottom;
}

// The target grid and the calibration for `points`, in column-snake order and, when that fails, in rows.
int CDevicePrep::build_calibration(std::span<const engine::PixelPoint> points) {
    const int mode = m_dialog->settings().display_mode;
    (void)m_device.MakeTargetsSnake(mode);
    engine::PixelRect r = m_device.detect_rect();
    if (m_device.BuildCalibrationSnake(points, r.left, r.top, r.right, r.bottom) == 1) return 1;
    (void)m_device.MakeTargetsRows(mode);
    r = m_device.detect_rect();
    return m_device.BuildCalibrationRows(points, r.left, r.top, r.right, r.bottom);
}

int CDevicePrep::start_reading() {
    if (m_profile.values().polled()) return m_device.StartProcessDataThread() == 1 ? 1 : -1;
    if (m_device.StartReporting() != 1) {
        DebugLog("Start Read Point Error!");
        return -1;
    }
    return m_device.StartProcessData() == 1 ? 1 : -1;
}

int CDevicePrep::OpenAndPrepare() {
    CMainDlg& dlg = *m_dialog;
    if (m_resume_force) {
        force_open = true;
        m_resume_force = false;
    }
    if (!dlg.restart_requested && !force_open) {
        const bool present = IsDevicePresent();
        if (present == dlg.device_present) return present ? 1 : 0;
    }
    force_open = false;
    if (AlignmentWindowOpen()) CloseAlignmentWindow();
    refresh_monitors();

    const int opened = m_device.Open();
    if (opened == 0) {
        DebugLog("0.-----Open Device Fail!!!");
        dlg.ReportDeviceFailureOrRetry();
        dlg.device_present = false;
        return 0;
    }
    if (opened != 1) {
        force_open = true;
        dlg.device_present = false;
        return -2;
    }

    stop_threads_if_running();
    if (product_4()) {
        m_device.set_channel(1);
        std::uint16_t version = 0;
        if (m_device.ReadDeviceVersion(version) == 1) m_device.set_link_word(version);
    }
    m_area.set_params(area_params());

    stage(0);
    dlg.device_present = true;
    stage(1);
    if (CameraSetup() == 0) {
        force_open = true;
        return -1;
    }

    stage(2);
    DeviceSettings& settings = dlg.settings();
    const int rom = ReadRomPoints();
    if (rom == -1) {
        force_open = true;
        return -1;
    }
    bool calibrated = false;
    if (rom == engine::ROM_LIST_USABLE) {
        const int n = m_device.point_count();
        if (build_calibration(std::span(device_points).subspan(1, static_cast<std::size_t>(n))) == 1) {
            take_user_area();
            user_area_valid = true;
            for (int i = 1; i <= n && i <= MAX_STORED_POINTS; ++i)
                settings.points[static_cast<std::size_t>(i - 1)] = {device_points[i].x, device_points[i].y};
            settings.point_count = n;
            calibrated = true;
        }
    } else {
        DebugLog("The DetectPoints from device is Invalid!");
    }
    if (!calibrated) {
        const auto no_user_area = [&] {
            DebugLog("The DetectPoints from ini is Invalid!\n");
            DebugLog("There is no UserArea!!\n");
            user_area_valid = false;
            (void)dlg.ShowWarningBalloon(-2);
            return 0;
        };
        if (!settings.points_valid) return no_user_area();
        // The saved count was clamped to the list when it was read.
        const int n = std::clamp(settings.point_count, 1, MAX_STORED_POINTS);
        m_device.set_point_count(n);
        std::vector<engine::PixelPoint> stored;
        for (int i = 0; i < n; ++i)
            stored.push_back({settings.points[static_cast<std::size_t>(i)].x,
                              settings.points[static_cast<std::size_t>(i)].y});
        if (build_calibration(stored) != 1) {
            settings.points_valid = false;
            return no_user_area();
        }
        take_user_area();
        device_points[0] = {n, 0};
        for (int i = 0; i < n; ++i)
            device_points[static_cast<std::size_t>(i + 1)] = stored[static_cast<std::size_t>(i)];
        user_area_valid = true;
        if (WriteRomPoints() == -1) return -1;
    }
    device_list_valid = true;

    stage(3);
    if (user_area_valid) {
        switch (prepare_area_loop()) {
            case AreaLoop::Done:
                break;
            case AreaLoop::Stopped:
            case AreaLoop::DeviceFailed:
                return 0;
            case AreaLoop::Failed:
                return -1;
        }
    }

    m_clock.sleep_ms(BEFORE_READING_MS);
    dlg.restart_requested = false;
    stage(5);
    if (start_reading() != 1) return -1;
    m_clock.sleep_ms(BEFORE_TIP_MS);
    dlg.ShowReadyTipOrRetry();
    return 1;
}

CDevicePrep::AreaLoop CDevicePrep::prepare_area_loop() {
    CMainDlg& dlg = *m_dialog;
    for (int attempt = 0; attempt < STEP_TRIES; ++attempt) {
        bool light = false;
        const int r = PrepareArea(light);
        dlg.light_found = light;
        if (r == 1) return AreaLoop::Done;
        if (r == -2 || r == -3) {
            (void)dlg.ShowWarningBalloon(r);
            return AreaLoop::Stopped;
        }
        if (r == -1) {
            (void)dlg.ReportDeviceFailure();
            return AreaLoop::DeviceFailed;
        }
        if (m_device.Reopen() != 1) {
            dlg.restart_requested = true;
            (void)dlg.ReportDeviceFailure();
            return AreaLoop::Failed;
        }
    }
    dlg.restart_requested = true;
    return AreaLoop::Failed;
}

int CDevicePrep::CameraSetup() {
    const DeviceProfileValues& v = m_profile.values();
    m_clock.sleep_ms(CAMERA_WAIT_MS);
    for (int attempt = 0;; ++attempt) {
        if (m_device.SetResolution800x600() == 1) break;
        DebugLog("1.-----Set 800X600 Fail!!!");
        if (m_device.Reopen() != 1 || attempt + 1 >= STEP_TRIES) return 0;
    }

    const auto exposure = static_cast<unsigned>(v.exposure);
    const auto reg_high = static_cast<std::uint8_t>(v.exposure_register_high);
    const auto reg_low = static_cast<std::uint8_t>(v.exposure_register_low);
    const auto reg_gain = static_cast<std::uint8_t>(v.gain_register);
    const auto write = [&](std::uint8_t reg, std::uint8_t value, bool verify) {
        if (m_device.WriteSensorRegisterRetry(reg, value, STEP_TRIES) != 1) return false;
        return !verify || m_device.VerifySensorRegister(reg, value) == 1;
    };
    const auto write_table = [&](std::span<const RegisterWrite> table) {
        for (const RegisterWrite& w : table)
            if (!write(w.reg, w.value, w.reg != REGISTER_MODE)) return false;
        return true;
    };
    const auto write_exposure_and_gain = [&](std::uint8_t gain) {
        return write(reg_high, static_cast<std::uint8_t>((exposure >> 8) & 0xFF), true) &&
               write(reg_low, static_cast<std::uint8_t>(exposure & 0xFF), true) &&
               write(reg_gain, gain, true);
    };

    switch (v.sensor_kind) {
        case 1: {
            for (int attempt = 0;; ++attempt) {
                if (m_device.WriteGainAndCmosTable() == 1) break;
                DebugLog("3.-----Set Gain Fail!!!");
                if (m_device.Reopen() != 1 || attempt + 1 >= STEP_TRIES) return 0;
            }
            for (int attempt = 0;; ++attempt) {
                int read = -1;
                if (m_device.WriteExposure(v.exposure) != 1) {
                    DebugLog("3.-----Set Exposure Fail!!!");
                } else if (m_device.ReadExposure(read) != 1) {
                    DebugLog("3.-----Get Exposure Fail!!!");
                } else if (read != v.exposure) {
                    DebugLog("3.-----Set Exposure not equal Fail!!!");
                } else {
                    break;
                }
                if (m_device.Reopen() != 1 || attempt + 1 >= STEP_TRIES) return 0;
            }
            break;
        }
        case 2:
            if (!write(REGISTER_MODE, 0, false) || !write_table(KIND2_TABLE_A) ||
                !write(REGISTER_MODE, 1, false) || !write_table(KIND2_TABLE_B) ||
                !write(REGISTER_MODE, 3, false) || !write(0x10, 0x0C, true) || !write(0x33, 0x00, true) ||
                !write_exposure_and_gain(
                    static_cast<std::uint8_t>((static_cast<unsigned>(v.camera_gain) << 4) & 0xFF)))
                return 0;
            break;
        case 3:
            if (!write_table(SENSOR_KIND3_TABLE) ||
                !write_exposure_and_gain(static_cast<std::uint8_t>(v.camera_gain)))
                return 0;
            break;
        default:
            break;
    }
    (void)SetThreshold();
    return 1;
}

int CDevicePrep::SetThreshold() {
    const auto threshold = static_cast<std::uint8_t>(m_profile.values().threshold & 0xFF);
    for (int attempt = 0;; ++attempt) {
        if (m_device.SetParameter(THRESHOLD_PARAMETER, threshold) == 1) return 1;
        DebugLog("2.-----Set Threshold Fail!!!");
        if (m_device.Reopen() != 1 || attempt + 1 >= STEP_TRIES) return 0;
    }
}

int CDevicePrep::ReadRomPoints() {
    device_points.fill({});
    int slots_read = 0;
    for (int i = 0; i < ROM_SLOTS; ++i) {
        int failures = 0;
        for (;;) {
            int x = 0, y = 0;
            if (m_device.ReadRomPoint(static_cast<std::uint8_t>(i), x, y) == 1) {
                device_points[static_cast<std::size_t>(i)] = {x, y};
                break;
            }
            DebugLog("4.-----Read ROM Fail!!! :%2d-----", i);
            if (m_device.Reopen() != 1) return -1;
            if (++failures > ROM_READ_RETRIES) return -1;
        }
        slots_read = i + 1;
        if (i == device_points[0].x) break;
    }
    const DeviceProfileValues& v = m_profile.values();
    int count = 0;
    const int valid = engine::IsRomPointListValid(
        std::span<const engine::PixelPoint>(device_points.data(), static_cast<std::size_t>(slots_read)),
        v.device_width, v.device_height, count);
    m_device.set_point_count(count);
    return valid == engine::ROM_LIST_USABLE ? 0 : 2;
}

int CDevicePrep::WriteRomPoints() {
    const int count = device_points[0].x;
    if (count < 0 || count > ROM_WRITE_MAX_COUNT) return 1;
    for (int i = 0; i <= count; ++i) {
        int failures = 0;
        const engine::PixelPoint p = device_points[static_cast<std::size_t>(i)];
        while (m_device.WriteRomPoint(static_cast<std::uint8_t>(i), p.x, p.y) != 1) {
            DebugLog("~.-----Write ROM Fail!!! :%2d-----", i);
            if (m_device.Reopen() != 1) return -1;
            if (++failures > ROM_WRITE_RETRIES) return -1;
        }
    }
    return 1;
}

int CDevicePrep::Cmd18Retry() {
    for (int send = 0; send < STEP_TRIES; ++send) {
        if (m_device.SendCommand18() == 1) return 1;
        if (m_device.Reopen() != 1) return -1;
    }
    return 0;
}

int CDevicePrep::PrepareArea(bool& light_found) {
    const int reset = Cmd18Retry();
    if (reset != 1) return reset;
    m_clock.sleep_ms(SHORT_WAIT_MS);
    (void)SetThreshold();
    m_area.ClearLayers();
    m_clock.sleep_ms(LAYER_WAIT_MS);
    const int light = TestInterferenceLight(light_found);
    stage(4);
    if (light != 1) return light;
    m_device.set_report_flag(0);
    const int sent = SendArea(light_found);
    return sent == 1 ? 1 : sent;
}

int CDevicePrep::TestInterferenceLight(bool& light_found) {
    const int width = m_profile.values().device_width;
    int idle = 0, failures = 0, points = 0, passes = 0;
    m_area.clear_light_points();
    for (;;) {
        std::uint8_t d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        if (m_device.ReadLightLevels(d1, d2, d3, d4) != 1) {
            DebugLog("5.------Test Interfere Light fail!!!");
            if (m_device.Reopen() != 1) return -1;
            if (++failures >= 2) return 0;
            continue;
        }
        if (d1 == engine::LIGHT_SEGMENT_START || d1 == engine::LIGHT_SEGMENT_END) {
            if (points >= LIGHT_POINT_LIMIT) {
                DebugLog("5.------Test Interfere Light fail!!!");
                return -1;
            }
            const int x = std::clamp((d4 << 4) | (d3 >> 4), 0, width);
            const int y = ((d3 & 0x0F) << 8) | d2;
            m_area.add_light_point({d1, x, y});
            ++points;
            --idle;
            continue;
        }
        if (d3 == LIGHT_END || d4 == LIGHT_END) break;
        m_clock.sleep_ms(SHORT_WAIT_MS);
        if (++idle > LIGHT_IDLE_LIMIT) {
            if (++passes > LIGHT_IDLE_PASSES) return -1;
            if (m_device.Reopen() != 1) return -1;
            const int reset = Cmd18Retry();
            if (reset != 1) return reset;
            idle = failures = points = 0;
            m_area.clear_light_points();
        }
    }
    light_found = points > 0;
    if (light_found) m_area.RunLightPipeline();
    return 1;
}

int CDevicePrep::SendArea(bool light_found) {
    const engine::PixelRect ua = m_device.user_area();
    const auto too_many = [&] {
        if (m_area.fits_device()) return false;
        DebugLog("6.----RAM is not Enough");
        DebugLog("SendPointlist is %d", static_cast<int>(m_area.runs().size()));
        m_area.clear_runs();
        return true;
    };
    if (light_found) {
        m_area.Rasterize(m_device.mapper(), ua.left, ua.top, ua.right, ua.bottom);
        m_area.RunAreaPipelineC();
        if (too_many()) return -2;
        m_area.clear_runs();
        m_area.Rasterize(m_device.mapper(), ua.left, ua.top, ua.right, ua.bottom);
        m_area.RunAreaPipelineA();
        if (too_many()) return -3;
    } else {
        m_area.Rasterize(m_device.mapper(), ua.left, ua.top, ua.right, ua.bottom);
        m_area.RunAreaPipelineB();
        if (too_many()) return -2;
    }
    const int sent = SendRows();
    m_area.clear_runs();
    return sent == 1 ? 1 : sent;
}

int CDevicePrep::send_part(std::span<const AreaRecord> records, const char* failure,
                           std::uint8_t first_byte) {
    const int limit = product_4() ? AREA_FAILURES_PRODUCT_4 : AREA_FAILURES;
    int failures = 0;
    for (const AreaRecord& original : records) {
        AreaRecord r = original;
        if (first_byte != 0) r[0] = first_byte;
        while (m_device.SendAreaRecord(r[0], r[1], r[2], r[3]) != 1) {
            DebugLog("%s", failure);
            if (m_device.Reopen() != 1) return -1;
            if (++failures >= limit) return 0;
            if (product_4()) r[0] = static_cast<std::uint8_t>(r[0] | AREA_RETRY_MARK);
        }
    }
    return 1;
}

int CDevicePrep::SendRows() {
    std::vector<AreaRecord> rows;
    rows.reserve(m_area.runs().size());
    for (const engine::AreaRun& run : m_area.runs()) rows.push_back(area_row_record(run));
    const std::array<AreaRecord, AREA_REPEATS> header = [] {
        std::array<AreaRecord, AREA_REPEATS> h{};
        h.fill(AREA_HEADER);
        return h;
    }();
    const std::array<AreaRecord, AREA_REPEATS> trailer = [] {
        std::array<AreaRecord, AREA_REPEATS> t{};
        t.fill(AREA_TRAILER);
        return t;
    }();
    const char* row_failure = product_4() ? "~ ----Send Area failed" : "Send Area failed";
    int result = 0;
    for (int attempt = 0; attempt < STEP_TRIES && result != 1; ++attempt) {
        const int reset = Cmd18Retry();
        if (reset != 1) {
            m_area.clear_runs();
            return reset;
        }
        m_clock.sleep_ms(SHORT_WAIT_MS);
        int part = send_part(header, "Send bb failed", AREA_HEADER[0]);
        if (part == 1) part = send_part(rows, row_failure, 0);
        if (part == 1) part = send_part(trailer, "Send ff failed", AREA_TRAILER[0]);
        if (part == -1) {
            m_area.clear_runs();
            return -1;
        }
        result = part;
    }
    m_area.clear_runs();
    return result;
}

int CDevicePrep::SendEmptyArea() {
    const int reset = Cmd18Retry();
    if (reset != 1) return reset;
    m_clock.sleep_ms(SHORT_WAIT_MS);
    const AreaRecord header[] = {AREA_HEADER};
    const AreaRecord trailer[] = {AREA_TRAILER};
    for (int pair = 0; pair < AREA_REPEATS; ++pair) {
        int part = send_part(header, "Send bb failed", AREA_HEADER[0]);
        if (part == 1) part = send_part(trailer, "Send ff failed", AREA_TRAILER[0]);
        if (part == 1 || part == -1) return part;
    }
    return 0;
}

int CDevicePrep::PrepareAreaForAlignment() {
    const int reset = Cmd18Retry();
    if (reset != 1) return reset;
    m_clock.sleep_ms(SHORT_WAIT_MS);
    (void)SetThreshold();
    m_area.ClearLayers();
    stage(0);
    bool light = false;
    const int tested = TestInterferenceLight(light);
    if (tested != 1) return tested;
    stage(1);
    m_device.set_report_flag(1);
    light_found_for_alignment = light;
    const int sent = light ? SendRows() : SendEmptyArea();
    if (sent != 1) return sent;
    stage(2);
    return 1;
}

bool CDevicePrep::RecalibrateDevice() {
    CMainDlg& dlg = *m_dialog;
    if (AlignmentWindowOpen()) CloseAlignmentWindow();
    stage(0);
    stop_threads_if_running();
    (void)m_device.Reopen();
    refresh_monitors();
    (void)m_device.MakeTargetsSnake(dlg.settings().display_mode);
    const int n = std::clamp(m_device.point_count(), 1, ROM_SLOTS - 1);
    const engine::PixelRect r = m_device.detect_rect();
    if (m_device.BuildCalibrationSnake(std::span(device_points).subspan(1, static_cast<std::size_t>(n)),
                                       r.left, r.top, r.right, r.bottom) != 1) {
        (void)dlg.ShowWarningBalloon(-2);
        return false;
    }
    if (m_device.Open() != 1) {
        DebugLog("Restart device failed");
        return false;
    }
    if (user_area_valid) {
        // A failed device or three failed tries also ask for a restart here.
        const AreaLoop loop = prepare_area_loop();
        if (loop == AreaLoop::DeviceFailed) dlg.restart_requested = true;
        if (loop == AreaLoop::Failed) (void)dlg.ReportDeviceFailure();
        if (loop != AreaLoop::Done) return false;
    }
    m_clock.sleep_ms(BEFORE_READING_MS);
    stage(5);
    dlg.device_present = true;
    m_device.SetAlignWindow(platform::NO_WINDOW);
    if (start_reading() != 1) return false;
    (void)dlg.ShowInfoBalloon(-4);
    dlg.alignment_error_shown = false;
    return true;
}

void CDevicePrep::RemapUserArea() {
    CMainDlg& dlg = *m_dialog;
    if (AlignmentWindowOpen()) CloseAlignmentWindow();
    refresh_monitors();
    (void)m_device.MakeTargetsSnake(dlg.settings().display_mode);
    const engine::PixelRect r = m_device.detect_rect();
    if (m_device.BuildCalibrationSnake(m_device.sampled_points(), r.left, r.top, r.right, r.bottom) != 1)
        (void)dlg.ShowWarningBalloon(-2);
    take_user_area();
}

int CDevicePrep::RestartDevice() {
    stop_threads_if_running();
    if (m_device.Open() != 1) {
        DebugLog("Restart device failed");
        return 0;
    }
    if (Cmd18Retry() != 1) return 0;
    if (start_reading() != 1) return 0;
    m_clock.sleep_ms(BEFORE_TIP_MS);
    m_device.SetAlignWindow(platform::NO_WINDOW);
    return 1;
}

bool CDevicePrep::RunAlignmentSteps() {
    CMainDlg& dlg = *m_dialog;
    if (!m_ui) return false;
    const bool present = IsDevicePresent();
    // The set-up wizard, when the profile asks for it and a device is there.
    if (m_profile.values().wizard_enabled == 1 && present) {
        stop_threads_if_running();
        (void)m_device.Reopen();
        (void)m_device.BeginWizardMode();
        (void)RestartDevice();
        const int went_on = m_ui->run_wizard();
        stop_threads_if_running();
        (void)m_device.Reopen();
        (void)m_device.EndWizardMode();
        if (went_on != 1) {
            (void)RestartDevice();
            return false;
        }
    }

    refresh_monitors();
    int count = m_profile.values().calib_point_count;
    if (ValidateCalibPointCount(count) != 1) {
        m_ui->program_error(dlg.lang().text("IDS_PROGRAMNAME"));
        return false;
    }
    m_device.set_point_count(count);
    (void)m_device.MakeTargetsSnake(dlg.settings().display_mode);
    const engine::PixelRect area = m_device.detect_rect();

    if (present) {
        stop_threads_if_running();
        (void)m_device.Reopen();
        m_clock.sleep_ms(ALIGN_SETTLE_MS);
        for (int attempt = 0;; ++attempt) {
            const int r = PrepareAreaForAlignment();
            if (r == 1) break;
            if (r == -1 || attempt + 1 >= STEP_TRIES) {
                dlg.restart_requested = true;
                (void)dlg.ReportDeviceFailure();
                return false;
            }
            if (m_device.Open() != 1) {
                (void)dlg.ReportDeviceFailure();
                return false;
            }
        }
    }

    const std::vector<engine::PixelPoint> targets(m_device.targets().begin(), m_device.targets().end());
    std::vector<engine::PixelPoint> samples;
    bool reading_failed = false;
    const auto opened = [&](platform::WindowId window) {
        m_device.SetAlignWindow(window);
        m_clock.sleep_ms(ALIGN_WINDOW_WAIT_MS);
        if (present && start_reading() != 1) reading_failed = true;
    };
    const int result = m_ui->run_window(targets, area, present && light_found_for_alignment, opened, samples);
    m_device.SetAlignWindow(platform::NO_WINDOW);
    const bool complete = result == 1 && !reading_failed && samples.size() == targets.size();
    const int n = static_cast<int>(std::min<std::size_t>(samples.size(), ROM_SLOTS - 1));

    if (!present) {
        if (complete) {
            device_points[0] = {n, 0};
            for (int i = 0; i < n; ++i)
                device_points[static_cast<std::size_t>(i + 1)] = samples[static_cast<std::size_t>(i)];
            take_user_area();
            return true;
        }
        const std::u16string tip = dlg.lang().text("IDS_TRAYDISABLE");
        (void)dlg.UpdateTrayIcon(dlg.resource("TrayDeviceDisable.ico"), TRAY_ICON | TRAY_TIP, &tip);
        dlg.alignment_error_shown = false;
        return false;
    }

    if (!complete) {
        if (device_list_valid && !dlg.alignment_error_shown) {
            // The device was set up for the alignment (report mode, the alignment's area): it is prepared
            // again with the calibration it keeps, which also shows the ready tip.
            dlg.restart_requested = true;
            if (OpenAndPrepare() == -1) dlg.ReportDeviceFailureOrRetry();
        } else {
            stop_threads_if_running();
            (void)m_device.Reopen();
            (void)dlg.UpdateTrayIcon(dlg.resource("TrayDeviceWarning.ico"), TRAY_ICON | TRAY_BALLOON, nullptr,
                                     std::u16string(), BalloonKind::Warning);
        }
        return false;
    }

    // Samples the device cannot have seen (mouse clicks in screen pixels past its camera image) would be
    // stored, and the next start would find no usable list: the old calibration stays.
    const DeviceProfileValues& profile = m_profile.values();
    const bool in_range = std::all_of(samples.begin(), samples.begin() + n, [&](const engine::PixelPoint& p) {
        return p.x >= 0 && p.y >= 0 && p.x <= profile.device_width && p.y <= profile.device_height;
    });
    if (!in_range) {
        dlg.restart_requested = true;
        if (OpenAndPrepare() == -1) dlg.ReportDeviceFailureOrRetry();
        (void)dlg.ShowWarningBalloon(-2);
        return false;
    }

    // The new calibration is built first; the device memory and the settings change only once the
    // device has taken the area that goes with it.
    const std::span<const engine::PixelPoint> taken(samples.data(), static_cast<std::size_t>(n));
    stop_threads_if_running();
    (void)m_device.Reopen();
    const engine::PixelRect r = m_device.detect_rect();
    // Whatever fails from here puts the calibration the device keeps back into the engine.
    const auto restore_old = [&] {
        const int old = std::clamp(device_points[0].x, 1, ROM_SLOTS - 1);
        (void)m_device.BuildCalibrationSnake(
            std::span(device_points).subspan(1, static_cast<std::size_t>(old)), r.left, r.top, r.right,
            r.bottom);
    };
    if (m_device.BuildCalibrationSnake(taken, r.left, r.top, r.right, r.bottom) != 1) {
        restore_old();
        (void)dlg.ShowWarningBalloon(-2);
        return false;
    }
    stage(3);
    const int sent = SendArea(light_found_for_alignment);
    if (sent != 1) {
        restore_old();
        if (sent == -3 || sent == -2) {
            (void)dlg.ShowWarningBalloon(sent);
        } else {
            if (sent == 0) dlg.restart_requested = true;
            (void)dlg.ReportDeviceFailure();
        }
        return false;
    }
    stage(4);
    m_device.set_report_flag(0);
    m_clock.sleep_ms(ALIGN_ROM_WAIT_MS);
    const std::array<engine::PixelPoint, ROM_SLOTS> previous = device_points;
    device_points[0] = {n, 0};
    for (int i = 0; i < n; ++i)
        device_points[static_cast<std::size_t>(i + 1)] = taken[static_cast<std::size_t>(i)];
    if (WriteRomPoints() == -1) {
        device_points = previous;
        restore_old();
        dlg.restart_requested = true;
        (void)dlg.ReportDeviceFailure();
        return false;
    }
    take_user_area();
    DeviceSettings& settings = dlg.settings();
    for (int i = 0; i < n; ++i)
        settings.points[static_cast<std::size_t>(i)] = {taken[static_cast<std::size_t>(i)].x,
                                                        taken[static_cast<std::size_t>(i)].y};
    settings.point_count = n;
    settings.points_valid = true;
    stage(5);
    device_list_valid = true;
    user_area_valid = true;
    (void)RestartDevice();
    (void)dlg.ShowReadyTip();
    return true;
}

}  // namespace devshell
