#include "toolkit/input/app_trackers.h"

#include <algorithm>

namespace touch = platform::touch;

namespace {

int hundredths_to_pixels(std::int32_t v) {
    return v / 100;
}

}  // namespace

// ---- touch

void app_touch_event::reset() {
    m_slots = {};
    m_count = 0;
    m_inputs = 0;
    m_primary_id = -1;
}

int app_touch_event::primary_slot() const {
    if (m_primary_id < 0) return -1;
    for (int i = 0; i < APP_CONTACT_SLOTS; ++i) {
        const slot_state& s = m_slots[static_cast<std::size_t>(i)];
        if (s.in_use && s.id == static_cast<std::uint32_t>(m_primary_id)) return i;
    }
    return -1;
}

bool app_touch_event::holds_slot(std::uint32_t id) const {
    for (const slot_state& s : m_slots)
        if (s.in_use && s.id == id) return true;
    return false;
}

void app_touch_event::queue(int slot, std::uint32_t id, int x, int y, int kind) {
    if (!enabled || m_count >= APP_TOUCH_QUEUE) return;
    const bool primary = m_primary_id >= 0 && id == static_cast<std::uint32_t>(m_primary_id);
    m_queue[static_cast<std::size_t>(m_count++)] = app_contact_event{slot, id, x, y, kind, primary};
}

void app_touch_event::down(std::uint32_t id, int x, int y, platform::TickMs now) {
    for (int i = 0; i < APP_CONTACT_SLOTS; ++i) {
        slot_state& s = m_slots[static_cast<std::size_t>(i)];
        if (!s.in_use || s.id != id) continue;
        queue(i, s.id, s.x, s.y, APP_CONTACT_EVICTED);
        s = {};
    }
    int slot = -1;
    for (int i = 0; i < APP_CONTACT_SLOTS && slot < 0; ++i)
        if (!m_slots[static_cast<std::size_t>(i)].in_use) slot = i;
    if (slot < 0) {
        // All four in use: the one heard from longest ago gives way (the lower slot on a tie).
        slot = 0;
        for (int i = 1; i < APP_CONTACT_SLOTS; ++i)
            if (platform::ticks_between(m_slots[static_cast<std::size_t>(i)].tick, now) >
                platform::ticks_between(m_slots[static_cast<std::size_t>(slot)].tick, now))
                slot = i;
        const slot_state& old = m_slots[static_cast<std::size_t>(slot)];
        queue(slot, old.id, old.x, old.y, APP_CONTACT_EVICTED);
    }
    m_slots[static_cast<std::size_t>(slot)] = slot_state{true, id, x, y, 1, now};
    queue(slot, id, x, y, APP_CONTACT_DOWN);
}

void app_touch_event::handle(const touch::TouchInput& in, platform::TickMs now, int origin_x, int origin_y) {
    int kind = 0;
    if (in.flags & touch::TOUCHEVENTF_DOWN)
        kind = APP_CONTACT_DOWN;
    else if (in.flags & touch::TOUCHEVENTF_MOVE)
        kind = APP_CONTACT_MOVE;
    else if (in.flags & touch::TOUCHEVENTF_UP)
        kind = APP_CONTACT_UP;
    if (kind == 0) return;
    const int x = hundredths_to_pixels(in.x) - origin_x;
    const int y = hundredths_to_pixels(in.y) - origin_y;
    if ((in.flags & touch::TOUCHEVENTF_PRIMARY) && kind != APP_CONTACT_UP) m_primary_id = in.id;

    if (kind == APP_CONTACT_MOVE) {
        for (int i = 0; i < APP_CONTACT_SLOTS; ++i) {
            slot_state& s = m_slots[static_cast<std::size_t>(i)];
            if (!s.in_use || s.id != in.id) continue;
            s.x = x;
            s.y = y;
            s.state = 2;
            s.tick = now;
            queue(i, in.id, x, y, APP_CONTACT_MOVE);
            return;
        }
        down(in.id, x, y, now);  // a move of a contact without a slot starts it
        return;
    }
    if (kind == APP_CONTACT_DOWN) {
        down(in.id, x, y, now);
        return;
    }
    for (int i = 0; i < APP_CONTACT_SLOTS; ++i) {
        slot_state& s = m_slots[static_cast<std::size_t>(i)];
        if (!s.in_use || s.id != in.id) continue;
        s = {};
        queue(i, in.id, x, y, APP_CONTACT_UP);
        break;
    }
    if (m_primary_id >= 0 && in.id == static_cast<std::uint32_t>(m_primary_id)) m_primary_id = -1;
}

int app_touch_event::take(const touch::TouchInput* inputs, int count, platform::TickMs now, int origin_x,
                          int origin_y) {
    if (!enabled) return 0;
    count = std::clamp(count, 0, APP_TOUCH_BATCH);
    if (m_heard && platform::ticks_between(m_last, now) > APP_TRACKER_SILENCE_MS) reset();
    m_heard = true;
    m_last = now;
    m_count = 0;
    m_inputs = 0;
    if (count > 0 && inputs)
        for (int i = 0; i < count; ++i) {
            const touch::TouchInput& in = inputs[i];
            const bool release = (in.flags & (touch::TOUCHEVENTF_DOWN | touch::TOUCHEVENTF_MOVE)) == 0 &&
                                 (in.flags & touch::TOUCHEVENTF_UP);
            if (i >= APP_CONTACT_SLOTS && !(release && holds_slot(in.id))) continue;
            handle(in, now, origin_x, origin_y);
            ++m_inputs;
        }
    else
        m_inputs = std::min(count, APP_CONTACT_SLOTS);
    return m_count > 0 ? 1 : 0;
}

// ---- coloured pens

void trel_event::reset() {
    m_slots = {};
    m_event = {};
    m_valid = false;
    m_first_pen = -1;
}

int trel_event::take(std::uintptr_t wparam, std::intptr_t lparam, platform::TickMs now) {
    if (!enabled) return 0;
    if (m_heard && platform::ticks_between(m_last, now) > APP_TRACKER_SILENCE_MS) reset();
    m_heard = true;
    m_last = now;
    m_event = {};
    m_valid = false;
    const auto l = static_cast<std::uint32_t>(lparam);
    const int pen = static_cast<int>(l >> 16);
    const int status = static_cast<int>(l & 0xFFFF);
    if (pen >= APP_CONTACT_SLOTS) return 0;
    const auto w = static_cast<std::uint32_t>(wparam);
    const int x = static_cast<int>(w >> 16), y = static_cast<int>(w & 0xFFFF);
    if (m_first_pen < 0) m_first_pen = pen;
    slot_state& s = m_slots[static_cast<std::size_t>(pen)];
    int kind;
    if (status == 3) {
        if (s.state == 1 || s.state == 2) {
            kind = APP_CONTACT_MOVE;
            s.state = 2;
        } else {
            kind = APP_CONTACT_DOWN;
            s.in_use = true;
            s.state = 1;
        }
        s.x = x;
        s.y = y;
        s.tick = now;
    } else {
        s = {};
        kind = APP_CONTACT_UP;
    }
    m_event = app_contact_event{pen, static_cast<std::uint32_t>(pen), x, y, kind, false};
    m_valid = true;
    return 1;
}
