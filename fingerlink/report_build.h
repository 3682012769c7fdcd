#pragma once
// The three report forms as bytes, and the scaling of screen pixels to device units. Pure: the exports
// build with these and hand the bytes to the device, so tests and the device see the same bytes.

#include <array>
#include <cstdint>

#include "fingerlink/fingerlink.h"
#include "platform/uinput/virtual_touch_report.h"

namespace fingerlink {

using Report = std::array<std::uint8_t, platform::VIRTUAL_TOUCH_REPORT_BYTES>;

// A count the reports can carry, with contacts to read when it is above 0.
bool contacts_acceptable(const TouchContact* contacts, int count);

// Callers check contacts_acceptable first; these copy exactly `count` records.
Report build_touch(const TouchContact* contacts, int count);
Report build_short_touch(const TouchContact* contacts, int count);
Report build_mouse(const MouseRecord& mouse);

// 0 for extent <= 0 or v <= 0; DEVICE_AXIS_MAX for v >= extent; else v * 4095 / extent truncated.
std::uint16_t screen_to_device(int v, int extent);

}  // namespace fingerlink
