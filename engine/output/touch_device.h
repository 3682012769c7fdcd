#pragma once
// The one device object of the device program. It owns the HID port, the calibration mapper and the
// virtual touch device, and turns the link's pen events (device units) into input for other programs:
// touch contacts through the virtual touch device, or absolute mouse input, chosen by the window in front.
// While the alignment window is open, raw device points go to that window instead.
//
// OnMultiPoint and OnSinglePoint run on the engine's parsing (or processing) thread; everything else on
// the UI thread. The UI thread changes the alignment window, the detect rectangle and the monitors at any
// time (they are read under a short lock or atomically). It also rebuilds the calibration at any time (on a
// display change): the new one is built aside and swapped in under a lock the parsing thread maps through.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "engine/calib/calib_mapper.h"
#include "engine/calib/calib_targets.h"
#include "engine/class_list.h"
#include "engine/device_link.h"
#include "engine/hid_port.h"
#include "engine/output/smoothing.h"
#include "engine/output/touch_messages.h"
#include "engine/output/virtual_touch.h"
#include "platform/message.h"
#include "platform/xinput/pointer_output.h"

namespace engine {

inline constexpr platform::TickMs MOUSE_FIRST_PRESS_DELAY_MS = 20;
inline constexpr platform::TickMs RIGHT_CLICK_GAP_MS = 10;
inline constexpr platform::TickMs RECALIBRATE_WATCH_MS = 10000;
inline constexpr int RECALIBRATE_SQUARE_PX = 4;
inline constexpr int RECALIBRATE_MIN_SAMPLES = 10;
inline constexpr platform::TickMs INPUT_BLOCKED_REPORT_MS = 60000;

// What the device object reaches outside itself; any pointer may be null (that service is absent). The
// window in front, the class list and the press-and-hold setting are the link's (SetForegroundSource,
// SetClassList, SetTouchHoldRegistry).
struct OutputServices {
    platform::MessageLoop* loop = nullptr;
    platform::WindowId main_window = platform::NO_WINDOW;
    platform::PointerOutput* pointer = nullptr;
};

class CTouchDevice : public CDeviceLink {
public:
    CTouchDevice(CDeviceProfile& profile, CCmosFile& cmos, platform::HidBackend& backend,
                 const OutputServices& services, platform::Clock& clock = platform::SteadyClock::instance());
    ~CTouchDevice() override;

    // Also opens the virtual touch device again when it was missing.
    int Open() override;
    int IsDevicePresent();
    int ClosePort();
    // The alignment window (NO_WINDOW clears it); lens correction is off while one is set.
    void SetAlignWindow(platform::WindowId window);
    // Whether contacts reach the virtual touch device; without it every contact takes the mouse path.
    bool touch_output_present() const { return m_virtual_touch.present(); }
    platform::WindowId align_window() const { return m_align_window.load(); }
    bool lens_enabled() const { return m_lens_enabled.load(); }

    void OnMultiPoint(float x, float y, int event, int id) override;
    void OnSinglePoint(float x, float y, int event) override;

    // Calibration: the target grid for the engine's point count on the monitor of `mode`, and the mapper
    // from points sampled for those targets within the user area (l, t, r, b). 1 / 0.
    int MakeTargetsSnake(int mode);
    int MakeTargetsRows(int mode);
    int BuildCalibrationSnake(std::span<const PixelPoint> points, int l, int t, int r, int b);
    int BuildCalibrationRows(std::span<const PixelPoint> points, int l, int t, int r, int b);

    void set_point_count(int n) { m_point_count = n; }
    int point_count() const { return m_point_count; }
    std::span<const PixelPoint> targets() const { return m_targets.list(); }
    const std::vector<PixelPoint>& sampled_points() const { return m_sampled; }
    PixelRect user_area() const { return m_user_area; }
    // For the UI thread, the only one that changes the calibration.
    const CCalibMapper& mapper() const { return m_mapper; }

    // The platform's monitors, published by the UI thread (and again on every display change).
    void set_monitors(std::span<const MonitorInfo> monitors);
    MonitorRects monitors() const;
    void set_detect_rect(const PixelRect& r);
    PixelRect detect_rect() const;

private:
    struct LastPoint {
        float x = NO_MAPPING_F;
        float y = NO_MAPPING_F;
        int type = TOUCH_UP;
        bool none() const { return x == NO_MAPPING_F; }
    };
    struct MouseTrackState {
        int last_event = PEN_EVENT_UP;
        platform::TickMs hold_start = 0;
        PixelRect hold_square;
        bool armed = false;
    };
    struct BoundsState {
        float mx = -1, my = -1;  // the remembered point
        bool watching = false;
        platform::TickMs start = 0;
        PixelRect square;
        int inside = 0;
        int total = 0;
    };

    void RouteContact(float x, float y, int event, int id);
    // Says once (log line and main-window message) that the virtual touch device is missing.
    void check_touch_output();
    // The window in front switched the output: what the other output still holds down is let go.
    void end_other_output(bool to_mouse);
    void SendFinger(int type, float x, float y, int id);
    void MouseTrack(float x, float y, int event);
    void SendMouse(std::uint32_t flags, float x, float y);
    int CheckMouseBounds(float& x, float& y, std::uint32_t& flags);
    void ReportInputBlocked(std::uint32_t flags);
    void send_contact(int x, int y, int id, int type);
    void post(std::uint32_t msg, std::uintptr_t wparam = 0);
    void post_align_point(platform::WindowId window, float x, float y, int type);
    bool screen_known() const;
    // The parsing thread's mapping, through the whole calibration that is current.
    void map_to_screen(float x, float y, float& sx, float& sy) const;
    int make_targets(CalibLayout layout, int mode);
    int build_calibration(CalibLayout layout, std::span<const PixelPoint> points, int l, int t, int r, int b);
    bool debug_print() const { return m_profile.values().debug_print == 1; }

    OutputServices m_services;
    // Owned parts, in the order they are made (and the reverse of the order they go).
    CCalibMapper m_mapper;
    CHidPort m_port;
    CVirtualTouch m_virtual_touch;
    platform::TickMs m_last_blocked = 0;
    std::atomic<platform::WindowId> m_align_window{platform::NO_WINDOW};
    std::atomic<bool> m_lens_enabled{true};
    CalibTargets m_targets;
    std::vector<PixelPoint> m_sampled;
    PixelRect m_user_area;
    int m_point_count = 9;

    // Guards the UI thread's writes of the mapper and the parsing thread's reads of it.
    mutable std::mutex m_mapper_mutex;
    mutable std::mutex m_shared_mutex;  // guards the two rectangles below and nothing else
    PixelRect m_detect_rect;
    MonitorRects m_monitors;

    std::array<PixelPoint, MG_MPP_POINTS_CNT> m_down_pos{};
    std::array<bool, MG_MPP_POINTS_CNT> m_has_down_pos{};
    std::array<LastPoint, MG_MPP_POINTS_CNT> m_last{};
    std::array<bool, MG_MPP_POINTS_CNT> m_down_sent{};
    std::array<PixelPoint, MG_MPP_POINTS_CNT> m_last_sent{};  // where each contact was last sent
    bool m_routed_to_mouse = false;
    bool m_touch_missing_told = false;
    bool m_pointer_left_down = false;  // a left press went out and its release has not
    platform::PointerEvent m_last_pointer;
    std::array<int, MG_MPP_POINTS_CNT> m_route_last{PEN_EVENT_UP, PEN_EVENT_UP, PEN_EVENT_UP, PEN_EVENT_UP};
    std::array<SmoothState, MG_MPP_POINTS_CNT> m_smooth{};
    MouseTrackState m_mouse;
    BoundsState m_bounds;
};

}  // namespace engine
