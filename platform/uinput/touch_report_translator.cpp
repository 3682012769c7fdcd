#include "platform/uinput/touch_report_translator.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/debug_log.h"
#include "platform/uinput/virtual_touch_report.h"

namespace platform {
namespace {

std::uint16_t le16(std::span<const std::uint8_t> r, std::size_t at) {
    return static_cast<std::uint16_t>(r[at] | (r[at + 1] << 8));
}

// Axes are declared 0..4095; a larger value from a hand-made report is held at the edge.
std::int32_t on_axis(std::uint16_t v) {
    return std::min<std::int32_t>(v, DEVICE_AXIS_MAX);
}

constexpr std::pair<std::uint8_t, std::uint16_t> BUTTON_KEYS[] = {
    {MOUSE_BUTTON_LEFT, BTN_LEFT}, {MOUSE_BUTTON_RIGHT, BTN_RIGHT}, {MOUSE_BUTTON_MIDDLE, BTN_MIDDLE}};

}  // namespace

ReportVerdict TouchReportTranslator::translate(std::span<const std::uint8_t> report,
                                               std::vector<InputEvent>& touch,
                                               std::vector<InputEvent>& pointer) {
    if (report.size() != VIRTUAL_TOUCH_REPORT_BYTES || report[0] != VIRTUAL_TOUCH_REPORT_ID)
        return ReportVerdict::Rejected;

    switch (report[REPORT_FORM_AT]) {
        case FORM_TOUCH:
        case FORM_SHORT_TOUCH: {
            const bool full = report[REPORT_FORM_AT] == FORM_TOUCH;
            const std::size_t count = report[full ? TOUCH_COUNT_AT : SHORT_TOUCH_COUNT_AT];
            if (count > CONTACTS_PER_REPORT) return ReportVerdict::Rejected;
            const std::size_t stride = full ? CONTACT_RECORD_BYTES : SHORT_CONTACT_BYTES;
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t at = CONTACTS_AT + i * stride;
                Contact c{report[at], report[at + 1], le16(report, at + 2), le16(report, at + 4), 0, 0, full};
                if (full) {
                    c.width = le16(report, at + 6);
                    c.height = le16(report, at + 8);
                }
                apply_contact(c, touch);
            }
            finish_touch_frame(touch);
            return ReportVerdict::Touch;
        }
        case FORM_MOUSE: {
            const std::uint8_t buttons = report[MOUSE_BUTTONS_AT];
            // Position first, so a click lands where the report says.
            pointer.push_back({EV_ABS, ABS_X, on_axis(le16(report, MOUSE_X_AT))});
            pointer.push_back({EV_ABS, ABS_Y, on_axis(le16(report, MOUSE_Y_AT))});
            for (const auto& [bit, key] : BUTTON_KEYS)
                if ((buttons ^ m_buttons) & bit) pointer.push_back({EV_KEY, key, (buttons & bit) ? 1 : 0});
            m_buttons = buttons & (MOUSE_BUTTON_LEFT | MOUSE_BUTTON_RIGHT | MOUSE_BUTTON_MIDDLE);
            const auto wheel = static_cast<std::int8_t>(report[MOUSE_WHEEL_AT]);
            if (wheel != 0) pointer.push_back({EV_REL, REL_WHEEL, wheel});
            pointer.push_back({EV_SYN, SYN_REPORT, 0});
            return ReportVerdict::Pointer;
        }
        default:
            return ReportVerdict::Rejected;
    }
}

void TouchReportTranslator::apply_contact(const Contact& c, std::vector<InputEvent>& out) {
    if (c.id >= TOUCH_SLOTS) {
        // The id indexes the slots; one the device cannot have is never trusted.
        debug_output("vmthid: contact id " + std::to_string(c.id) + " dropped");
        return;
    }
    Slot& slot = m_slots[c.id];
    out.push_back({EV_ABS, ABS_MT_SLOT, c.id});
    if (c.status & STATUS_TIP) {
        if (!slot.down) {
            out.push_back({EV_ABS, ABS_MT_TRACKING_ID, m_next_tracking_id});
            m_next_tracking_id = m_next_tracking_id == TRACKING_ID_MAX ? 0 : m_next_tracking_id + 1;
            slot.down = true;
        }
        slot.x = static_cast<std::uint16_t>(on_axis(c.x));
        slot.y = static_cast<std::uint16_t>(on_axis(c.y));
        out.push_back({EV_ABS, ABS_MT_POSITION_X, slot.x});
        out.push_back({EV_ABS, ABS_MT_POSITION_Y, slot.y});
        if (c.has_size) out.push_back({EV_ABS, ABS_MT_TOUCH_MAJOR, on_axis(std::max(c.width, c.height))});
    } else if (slot.down) {
        out.push_back({EV_ABS, ABS_MT_TRACKING_ID, -1});
        slot.down = false;
    } else {
        out.pop_back();  // a second lift says nothing new
    }
}

void TouchReportTranslator::finish_touch_frame(std::vector<InputEvent>& out) {
    const auto first_down =
        std::find_if(m_slots.begin(), m_slots.end(), [](const Slot& s) { return s.down; });
    const bool touching = first_down != m_slots.end();
    if (touching != m_touching) out.push_back({EV_KEY, BTN_TOUCH, touching ? 1 : 0});
    m_touching = touching;
    // Single-touch axes follow the lowest live contact, for clients that read no slots.
    if (touching) {
        out.push_back({EV_ABS, ABS_X, first_down->x});
        out.push_back({EV_ABS, ABS_Y, first_down->y});
    }
    out.push_back({EV_SYN, SYN_REPORT, 0});
}

void TouchReportTranslator::release_all(std::vector<InputEvent>& touch, std::vector<InputEvent>& pointer) {
    if (m_touching) {
        for (int s = 0; s < TOUCH_SLOTS; ++s) {
            if (!m_slots[s].down) continue;
            touch.push_back({EV_ABS, ABS_MT_SLOT, s});
            touch.push_back({EV_ABS, ABS_MT_TRACKING_ID, -1});
            m_slots[s].down = false;
        }
        touch.push_back({EV_KEY, BTN_TOUCH, 0});
        touch.push_back({EV_SYN, SYN_REPORT, 0});
        m_touching = false;
    }
    if (m_buttons != 0) {
        for (const auto& [bit, key] : BUTTON_KEYS)
            if (m_buttons & bit) pointer.push_back({EV_KEY, key, 0});
        pointer.push_back({EV_SYN, SYN_REPORT, 0});
        m_buttons = 0;
    }
}

}  // namespace platform
