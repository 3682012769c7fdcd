#include "hueprobe/pen_tracker.h"

#include <algorithm>

namespace hueprobe {

std::uintptr_t pen_wparam(std::int32_t x, std::int32_t y) {
    return (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(x)) << 16) | static_cast<std::uint16_t>(y);
}

std::intptr_t pen_lparam(int pen, int status) {
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(pen) << 16) |
                                      static_cast<std::uint16_t>(status));
}

void PenTracker::OnPenPoint(const PenRecord& record, ScreenExtent screen) {
    const int pen = record.id - 1;
    if (pen < 0 || pen >= PEN_COUNT) return;
    // Points past the device's range are held at its edge, so the screen point stays on the screen and
    // never reads as the "no point" marker.
    const std::int64_t x = std::min(record.x, PEN_X_MAX);
    const std::int64_t y = std::min(record.y, PEN_Y_MAX);
    const auto sx = static_cast<std::int32_t>(x * std::max(screen.width, 0) / PEN_X_MAX);
    const auto sy = static_cast<std::int32_t>(y * std::max(screen.height, 0) / PEN_Y_MAX);

    if (record.status == PEN_STATUS_TOUCHING) {
        if (m_pens[pen].state == PEN_STATUS_LIFTED) ++m_down_count;
        OnPenDown(pen, sx, sy);
    } else if (record.status == PEN_STATUS_LIFTED) {
        if (m_pens[pen].state != PEN_STATUS_LIFTED) {
            if (m_down_count > 0) --m_down_count;
            OnPenUp(pen);
        }
    }
}

void PenTracker::OnPenDown(int pen, std::int32_t sx, std::int32_t sy) {
    PenState& me = m_pens[pen];
    PenState& other = m_pens[1 - pen];
    me.x = sx;
    me.y = sy;
    me.state = PEN_STATUS_TOUCHING;
    // Only a pen that is down now can be too near; a lifted pen's old point mutes nobody.
    if (other.state == PEN_STATUS_TOUCHING) {
        const std::int64_t dx = me.x - other.x, dy = me.y - other.y;
        if (dx * dx + dy * dy < NEAR_DISTANCE_SQUARED) {
            me.near = other.near = true;
            SendPenMessage(pen, me.last_x, me.last_y, PEN_STATUS_LIFTED);
            return;
        }
    }
    me.near = other.near = false;
    if (sx != me.last_x || sy != me.last_y) {
        me.last_x = sx;
        me.last_y = sy;
        SendPenMessage(pen, sx, sy, PEN_STATUS_TOUCHING);
    }
}

void PenTracker::OnPenUp(int pen) {
    PenState& me = m_pens[pen];
    me.state = PEN_STATUS_LIFTED;
    m_pens[0].near = m_pens[1].near = false;
    if (m_pens[0].state == PEN_STATUS_LIFTED && m_pens[1].state == PEN_STATUS_LIFTED) m_down_count = 0;
    if (me.last_x != NO_POINT && me.last_y != NO_POINT) {
        SendPenMessage(pen, me.last_x, me.last_y, PEN_STATUS_LIFTED);
        me.last_x = me.last_y = NO_POINT;
    }
}

void PenTracker::SendPenMessage(int pen, std::int32_t x, std::int32_t y, int status) {
    if (x == NO_POINT || y == NO_POINT) return;
    if (status == PEN_STATUS_LIFTED && m_last_status_sent[pen] == PEN_STATUS_LIFTED) return;
    m_last_status_sent[pen] = status;
    if (m_sink) m_sink(pen_wparam(x, y), pen_lparam(pen, status));
}

}  // namespace hueprobe
