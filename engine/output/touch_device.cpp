#include "engine/output/touch_device.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/calib/float_to_int.h"
#include "engine/calib/profile_params.h"
#include "platform/debug_log.h"

namespace engine {
namespace {

constexpr int CLICK_BOX_LIMIT = 1 << 20;
constexpr int WATCH_COORDINATE_LIMIT = 1 << 30;

bool inside(const PixelRect& r, float x, float y) {
    return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

std::uintptr_t packed_point(float x, float y) {
    const std::uint32_t ix = static_cast<std::uint32_t>(trunc_to_int(x)) & 0xFFFF;
    const std::uint32_t iy = static_cast<std::uint32_t>(trunc_to_int(y)) & 0xFFFF;
    return (ix << 16) | iy;
}

void debug_event(const char* what, float x, float y) {
    char line[96];
    std::snprintf(line, sizeof line, "%s: X=%4.0f,Y=%4.0f", what, x, y);
    platform::debug_output(line);
}

}  // namespace

CTouchDevice::CTouchDevice(CDeviceProfile& profile, CCmosFile& cmos, platform::HidBackend& backend,
                           const OutputServices& services, platform::Clock& clock)
    : CDeviceLink(profile, cmos, clock),
      m_services(services),
      m_port(backend, profile, cmos),
      m_point_count(profile.values().calib_point_count) {
    m_mapper.SetGridSize(m_point_count);
    SetNotifyWindow(services.loop, services.main_window);
    check_touch_output();
}

// The link's threads call this object's overrides, so they stop before any of it goes.
CTouchDevice::~CTouchDevice() {
    ClosePort();
}

int CTouchDevice::Open() {
    ClosePort();
    // The threads are stopped: the virtual device can be tried again without a contact in flight.
    if (!m_virtual_touch.present()) {
        (void)m_virtual_touch.Reopen();
        check_touch_output();
    }
    const int r = m_port.Open();
    if (r == 1) {
        AttachPort(&m_port);
        return 1;
    }
    if (r == OPEN_NOT_READY) {
        platform::debug_output("Open Port Need Long Time!!!");
        return -1;
    }
    platform::debug_output("Open Port Failed!!!");
    return 0;
}

int CTouchDevice::IsDevicePresent() {
    return m_port.IsPresent();
}

int CTouchDevice::ClosePort() {
    // The reading threads use the port: they are stopped and joined before it closes, never after.
    StopProcessData();
    StopProcessDataThread();
    if (m_port.IsOpen()) m_port.Close();
    DetachPort();
    return 1;
}

// Without the virtual touch device the touches would be lost: they go as mouse input instead, and the
// user hears of it once (until the device is found again).
void CTouchDevice::check_touch_output() {
    if (m_virtual_touch.present()) {
        if (m_touch_missing_told)
            platform::debug_output("The virtual touch device is open: touch output again");
        m_touch_missing_told = false;
        return;
    }
    if (m_touch_missing_told) return;
    m_touch_missing_told = true;
    platform::debug_output("!!! No virtual touch device: contacts go out as mouse input");
    post(WM_TOUCH_OUTPUT_MISSING);
}

void CTouchDevice::SetAlignWindow(platform::WindowId window) {
    m_align_window.store(window);
    m_lens_enabled.store(window == platform::NO_WINDOW);
    set_lens_flag(window == platform::NO_WINDOW);
}

void CTouchDevice::set_monitors(std::span<const MonitorInfo> monitors) {
    const MonitorRects m = EnumMonitorRects(monitors);
    std::lock_guard lock(m_shared_mutex);
    m_monitors = m;
}

MonitorRects CTouchDevice::monitors() const {
    std::lock_guard lock(m_shared_mutex);
    return m_monitors;
}

void CTouchDevice::set_detect_rect(const PixelRect& r) {
    std::lock_guard lock(m_shared_mutex);
    m_detect_rect = r;
}

PixelRect CTouchDevice::detect_rect() const {
    std::lock_guard lock(m_shared_mutex);
    return m_detect_rect;
}

bool CTouchDevice::screen_known() const {
    const MonitorRects m = monitors();
    return m.primary.width() > 0 && m.primary.height() > 0;
}

// ---- calibration ----

int CTouchDevice::make_targets(CalibLayout layout, int mode) {
    {
        std::lock_guard lock(m_mapper_mutex);
        m_mapper.SetGridSize(m_point_count);
    }
    m_targets = MakeTargets(layout, mode, monitors(), m_mapper.grid(), calib_params_from(m_profile.values()));
    set_detect_rect(m_targets.monitor);
    return 1;
}

int CTouchDevice::MakeTargetsSnake(int mode) {
    return make_targets(CalibLayout::ColumnSnake, mode);
}
int CTouchDevice::MakeTargetsRows(int mode) {
    return make_targets(CalibLayout::Rows, mode);
}

int CTouchDevice::build_calibration(CalibLayout layout, std::span<const PixelPoint> points, int l, int t,
                                    int r, int b) {
    std::array<CalibPoint, MAX_CALIB_POINTS> samples{};
    const std::size_t n = std::min(points.size(), samples.size());
    for (std::size_t i = 0; i < n; ++i) samples[i] = {float(points[i].x), float(points[i].y)};
    // A display change rebuilds while the parsing thread maps points: the new calibration is made aside
    // and replaces the old one whole, so every point goes through the one or the other.
    CCalibMapper next = m_mapper;
    PixelRect stored;
    const int ok = BuildCalibration(next, layout, {samples.data(), n}, m_targets.list(),
                                    PixelRect{l, t, r, b}, calib_params_from(m_profile.values()), stored);
    {
        std::lock_guard lock(m_mapper_mutex);
        m_mapper = next;
    }
    m_user_area = stored;
    // `points` may be the kept list itself (a remap), so the new list is copied before it replaces it.
    if (ok == 1)
        m_sampled = std::vector<PixelPoint>(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(n));
    return ok;
}

void CTouchDevice::map_to_screen(float x, float y, float& sx, float& sy) const {
    std::lock_guard lock(m_mapper_mutex);
    m_mapper.DeviceToScreen(x, y, sx, sy);
}

int CTouchDevice::BuildCalibrationSnake(std::span<const PixelPoint> p, int l, int t, int r, int b) {
    return build_calibration(CalibLayout::ColumnSnake, p, l, t, r, b);
}
int CTouchDevice::BuildCalibrationRows(std::span<const PixelPoint> p, int l, int t, int r, int b) {
    return build_calibration(CalibLayout::Rows, p, l, t, r, b);
}

// ---- pen events ----

void CTouchDevice::post(std::uint32_t msg, std::uintptr_t wparam) {
    if (m_services.loop && m_services.main_window != platform::NO_WINDOW)
        (void)m_services.loop->post(m_services.main_window, msg, wparam, 0);
}

void CTouchDevice::post_align_point(platform::WindowId window, float x, float y, int type) {
    if (m_services.loop) (void)m_services.loop->post(window, WM_ALIGN_POINT, packed_point(x, y), type);
}

void CTouchDevice::OnMultiPoint(float x, float y, int event, int id) {
    if (x == 0 && y == 0) return;
    if (id < 0 || id >= MG_MPP_POINTS_CNT) return;
    RouteContact(x, y, event, id);
}

void CTouchDevice::OnSinglePoint(float x, float y, int event) {
    if (x == 0 && y == 0) return;
    MouseTrack(x, y, event);
}

void CTouchDevice::RouteContact(float x, float y, int event, int id) {
    WatchForegroundWindow();
    const bool to_mouse = mouse_mode() || !m_virtual_touch.present();
    if (to_mouse != m_routed_to_mouse) {
        end_other_output(to_mouse);
        m_routed_to_mouse = to_mouse;
    }
    if (to_mouse) {
        if (id == 0) MouseTrack(x, y, event);
        return;
    }
    if (trunc_to_int(x) == NO_MAPPING || trunc_to_int(y) == NO_MAPPING) return;
    int& last = m_route_last[id];
    if (event == PEN_EVENT_PRESENT) {
        post(WM_CONTACT_DOWN);
        SendFinger(event == last ? TOUCH_MOVE : TOUCH_DOWN, x, y, id);
    } else if (event == PEN_EVENT_UP) {
        SendFinger(TOUCH_UP, x, y, id);
        post(WM_CONTACT_UP);
    }
    last = event;
}

// A touch that brings a listed window to the front goes on as mouse input, and the other way round; the
// contact or button the other output holds down would otherwise stay down until the next touch there.
void CTouchDevice::end_other_output(bool to_mouse) {
    if (to_mouse) {
        for (int id = 0; id < MG_MPP_POINTS_CNT; ++id) {
            if (m_down_sent[id]) send_contact(m_last_sent[id].x, m_last_sent[id].y, id, TOUCH_UP);
            m_down_sent[id] = false;
            m_has_down_pos[id] = false;
            m_last[id] = LastPoint{};
            m_route_last[id] = PEN_EVENT_UP;
            m_smooth[id].valid = false;
        }
        return;
    }
    if (m_pointer_left_down && m_services.pointer) {
        platform::PointerEvent release = m_last_pointer;
        release.flags = platform::MOUSE_LEFT_UP;
        (void)m_services.pointer->send(release);
    }
    m_pointer_left_down = false;
    m_mouse = MouseTrackState{};
    m_smooth[0].valid = false;
}

void CTouchDevice::SendFinger(int type, float x, float y, int id) {
    const platform::WindowId align = m_align_window.load();
    if (align != platform::NO_WINDOW) {
        // Only contact 0 feeds the alignment; every contact that is down is lifted on the way.
        if (id == 0) post_align_point(align, x, y, type);
        type = TOUCH_UP;
    }
    if (!screen_known()) return;
    float sx, sy;
    map_to_screen(x, y, sx, sy);
    if (sx == NO_MAPPING_F || sy == NO_MAPPING_F) return;
    Smooth(m_smooth[id], sx, sy, m_profile.values().smoothing_weight, type);

    const PixelRect r = detect_rect();
    const bool in = inside(r, sx, sy);
    LastPoint& p = m_last[id];
    if (p.none()) {
        p.type = type;
        if (!in) {
            if (type != TOUCH_UP) p = {sx, sy, type};
            return;
        }
        if (type == TOUCH_UP)
            p = LastPoint{};
        else
            p = {sx, sy, type};
    } else {
        const bool was_in = inside(r, p.x, p.y);
        // Leaving while moving lifts the contact at its last inside point.
        if (!in && was_in && p.type == TOUCH_MOVE) {
            sx = p.x;
            sy = p.y;
            type = TOUCH_UP;
        }
        const bool now_in = inside(r, sx, sy);
        // Entering touches down at the first inside point, whether the contact was moving outside or had
        // just come down there (otherwise the first move inside would put down a stale position).
        if (now_in && !was_in && type != TOUCH_UP && (p.type == TOUCH_MOVE || p.type == TOUCH_DOWN))
            type = TOUCH_DOWN;
        if (type == TOUCH_UP)
            p = LastPoint{};
        else
            p = {sx, sy, type};
        if (!now_in) return;
    }

    const int ix = trunc_to_int(sx), iy = trunc_to_int(sy);
    switch (type) {
        case TOUCH_DOWN:
            m_down_pos[id] = {ix, iy};
            m_has_down_pos[id] = true;
            m_down_sent[id] = false;
            break;
        case TOUCH_MOVE:
            if (!m_down_sent[id]) {
                m_down_sent[id] = true;
                const PixelPoint d = m_has_down_pos[id] ? m_down_pos[id] : PixelPoint{ix, iy};
                send_contact(d.x, d.y, id, TOUCH_DOWN);
            }
            send_contact(ix, iy, id, TOUCH_MOVE);
            break;
        case TOUCH_UP:
            if (!m_down_sent[id]) break;
            send_contact(ix, iy, id, TOUCH_UP);
            // Lifted: a later up sends nothing, and a later move starts a new contact where it is.
            m_down_sent[id] = false;
            m_has_down_pos[id] = false;
            break;
        default:
            break;
    }
}

void CTouchDevice::send_contact(int x, int y, int id, int type) {
    m_virtual_touch.SendContact(x, y, id, type);
    m_last_sent[id] = {x, y};
    if (debug_print()) debug_event("Finger Event", float(x), float(y));
}

void CTouchDevice::MouseTrack(float x, float y, int event) {
    const int ix = trunc_to_int(x), iy = trunc_to_int(y);
    if (ix == NO_MAPPING || iy == NO_MAPPING) return;
    MouseTrackState& m = m_mouse;
    const platform::TickMs now = m_clock.now_ms();
    if (event != m.last_event) {
        if (event == PEN_EVENT_PRESENT) {
            post(WM_CONTACT_DOWN);
            SendMouse(platform::MOUSE_MOVE, x, y);
            m_clock.sleep_ms(MOUSE_FIRST_PRESS_DELAY_MS);
            SendMouse(platform::MOUSE_LEFT_DOWN, x, y);
            // A box from the profile wider than any device coordinate holds the same points as one that
            // wide, and its corners stay representable.
            const int b = std::clamp(m_profile.values().click_box_px, -CLICK_BOX_LIMIT, CLICK_BOX_LIMIT);
            m.hold_start = m_clock.now_ms();
            m.hold_square = {ix - b, iy - b, ix + b, iy + b};
            m.armed = true;
        } else if (event == PEN_EVENT_UP) {
            SendMouse(platform::MOUSE_LEFT_UP, x, y);
            post(WM_CONTACT_UP);
        }
        m.last_event = event;
        return;
    }
    if (event == PEN_EVENT_PRESENT) {
        const PixelRect& q = m.hold_square;
        const bool in_square = ix >= q.left && ix < q.right && iy >= q.top && iy < q.bottom;
        if (m.armed && in_square) {
            if (platform::ticks_between(m.hold_start, now) >=
                static_cast<platform::TickMs>(m_profile.values().right_click_hold_ms)) {
                SendMouse(platform::MOUSE_LEFT_UP, x, y);
                SendMouse(platform::MOUSE_RIGHT_DOWN, x, y);
                m_clock.sleep_ms(RIGHT_CLICK_GAP_MS);
                SendMouse(platform::MOUSE_RIGHT_UP, x, y);
                m.armed = false;
            } else {
                SendMouse(platform::MOUSE_MOVE, x, y);
            }
        } else {
            m.armed = false;
            SendMouse(platform::MOUSE_MOVE, x, y);
        }
    } else if (event == PEN_EVENT_UP) {
        SendMouse(platform::MOUSE_LEFT_UP, x, y);
        post(WM_CONTACT_UP);
    }
}

void CTouchDevice::SendMouse(std::uint32_t flags, float x, float y) {
    const platform::WindowId align = m_align_window.load();
    if (align != platform::NO_WINDOW) {
        post_align_point(align, x, y, static_cast<int>(flags));
        // The points are the alignment's now: a button still down for the pen is let go where it was.
        if (m_pointer_left_down && m_services.pointer) {
            platform::PointerEvent release = m_last_pointer;
            release.flags = platform::MOUSE_LEFT_UP;
            (void)m_services.pointer->send(release);
        }
        m_pointer_left_down = false;
        return;
    }
    if (!screen_known()) return;
    float sx, sy;
    map_to_screen(x, y, sx, sy);
    if (sx == NO_MAPPING_F || sy == NO_MAPPING_F) return;
    Smooth(m_smooth[0], sx, sy, m_profile.values().smoothing_weight, static_cast<int>(flags));
    if (!CheckMouseBounds(sx, sy, flags)) return;
    if (debug_print()) debug_event("Mouse Event", sx, sy);
    // The screen positions are root-window pixels already (targets carry their monitor's origin), so the
    // pointer goes there directly; this also reaches a second monitor.
    const platform::PointerEvent e{trunc_to_int(std::floor(sx + 0.5)), trunc_to_int(std::floor(sy + 0.5)),
                                   flags};
    if (!m_services.pointer || !m_services.pointer->send(e)) {
        ReportInputBlocked(flags);
        return;
    }
    m_last_pointer = e;
    if (flags & platform::MOUSE_LEFT_DOWN) m_pointer_left_down = true;
    if (flags & platform::MOUSE_LEFT_UP) m_pointer_left_down = false;
}

int CTouchDevice::CheckMouseBounds(float& x, float& y, std::uint32_t& flags) {
    const PixelRect r = detect_rect();
    BoundsState& s = m_bounds;
    auto reset_watch = [&] {
        s.watching = false;
        s.inside = 0;
        s.total = 0;
    };
    if (inside(r, x, y)) {
        if (s.watching) {
            ++s.total;
            if (s.total * 0.8 > s.inside) reset_watch();
        }
        if (!inside(r, s.mx, s.my) && s.mx != -1 && s.my != -1) flags = platform::MOUSE_LEFT_DOWN;
        s.mx = x;
        s.my = y;
        return 1;
    }
    const platform::TickMs now = m_clock.now_ms();
    // A point far beyond any screen (near a cell's vanishing line) keeps its watch square representable.
    const int ix = std::clamp(trunc_to_int(x), -WATCH_COORDINATE_LIMIT, WATCH_COORDINATE_LIMIT);
    const int iy = std::clamp(trunc_to_int(y), -WATCH_COORDINATE_LIMIT, WATCH_COORDINATE_LIMIT);
    if (!s.watching) {
        s.watching = true;
        s.inside = 0;
        s.total = 0;
        s.start = now;
        s.square = {ix - RECALIBRATE_SQUARE_PX, iy - RECALIBRATE_SQUARE_PX, ix + RECALIBRATE_SQUARE_PX,
                    iy + RECALIBRATE_SQUARE_PX};
    } else if (ix >= s.square.left && ix <= s.square.right && iy >= s.square.top && iy <= s.square.bottom) {
        ++s.inside;
        ++s.total;
        if (platform::ticks_between(s.start, now) >= RECALIBRATE_WATCH_MS) {
            if (s.inside > s.total * 0.8 && s.inside > RECALIBRATE_MIN_SAMPLES) post(WM_DEVICE_RECALIBRATE);
            reset_watch();
        }
    } else {
        ++s.total;
        if (s.total * 0.8 > s.inside) reset_watch();
    }
    if (inside(r, s.mx, s.my)) {
        // Leaving releases at the last inside point.
        const float mx = s.mx, my = s.my;
        s.mx = x;
        s.my = y;
        x = mx;
        y = my;
        flags = platform::MOUSE_LEFT_UP;
        return 1;
    }
    s.mx = x;
    s.my = y;
    return 0;
}

void CTouchDevice::ReportInputBlocked(std::uint32_t flags) {
    const platform::TickMs now = m_clock.now_ms();
    if (platform::ticks_between(m_last_blocked, now) > INPUT_BLOCKED_REPORT_MS - 1) {
        post(WM_INPUT_BLOCKED, flags);
        m_last_blocked = now;
    }
}

}  // namespace engine
