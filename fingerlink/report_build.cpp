#include "fingerlink/report_build.h"

#include <bit>
#include <cstring>

namespace fingerlink {

using namespace platform;

static_assert(sizeof(TouchContact) == CONTACT_RECORD_BYTES, "contact records are copied as they stand");
static_assert(std::endian::native == std::endian::little, "records carry their fields in host order");

namespace {

Report report_head(std::uint8_t form, std::uint8_t mode) {
    Report r{};
    r[0] = VIRTUAL_TOUCH_REPORT_ID;
    r[REPORT_FORM_AT] = form;
    r[REPORT_MODE_AT] = mode;
    return r;
}

}  // namespace

bool contacts_acceptable(const TouchContact* contacts, int count) {
    return count >= 0 && count <= VMT_MAX_COUNT && (count == 0 || contacts != nullptr);
}

Report build_touch(const TouchContact* contacts, int count) {
    Report r = report_head(FORM_TOUCH, MODE_TOUCH);
    if (count > 0)
        std::memcpy(&r[CONTACTS_AT], contacts, static_cast<std::size_t>(count) * CONTACT_RECORD_BYTES);
    r[TOUCH_COUNT_AT] = static_cast<std::uint8_t>(count);
    return r;
}

Report build_short_touch(const TouchContact* contacts, int count) {
    Report r = report_head(FORM_SHORT_TOUCH, MODE_TOUCH);
    for (int i = 0; i < count; ++i) {
        // Status, id, X and Y are the record's first six bytes; width and height are dropped.
        std::memcpy(&r[CONTACTS_AT + static_cast<std::size_t>(i) * SHORT_CONTACT_BYTES], &contacts[i],
                    SHORT_CONTACT_BYTES);
    }
    r[SHORT_TOUCH_COUNT_AT] = static_cast<std::uint8_t>(count);
    return r;
}

Report build_mouse(const MouseRecord& mouse) {
    Report r = report_head(FORM_MOUSE, MODE_MOUSE);
    std::uint8_t rec[sizeof(MouseRecord)];
    std::memcpy(rec, &mouse, sizeof rec);
    // Record bytes 1..6: buttons, X, Y, wheel; byte 0 is not sent.
    std::memcpy(&r[MOUSE_BUTTONS_AT], &rec[1], 6);
    return r;
}

std::uint16_t screen_to_device(int v, int extent) {
    if (extent <= 0 || v <= 0) return 0;
    if (v >= extent) return DEVICE_AXIS_MAX;
    return static_cast<std::uint16_t>(v * static_cast<double>(DEVICE_AXIS_MAX) / extent);
}

}  // namespace fingerlink
