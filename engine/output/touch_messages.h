#pragma once
// Messages the device object posts: to the main dialog, and the raw device points to the alignment
// window while it is open.

#include <cstdint>

namespace engine {

constexpr std::uint32_t WM_DEVICE_RECALIBRATE = 0x465;  // the pointer rested outside the area for 10 s
constexpr std::uint32_t WM_CONTACT_DOWN = 0x467;        // a contact is down or moving
constexpr std::uint32_t WM_CONTACT_UP = 0x468;          // a contact was lifted
constexpr std::uint32_t WM_INPUT_BLOCKED = 0x469;       // mouse input could not be delivered; wparam = flags
constexpr std::uint32_t WM_TOUCH_OUTPUT_MISSING =
    0x46C;                                       // no virtual touch device: contacts go as mouse input
constexpr std::uint32_t WM_ALIGN_POINT = 0x473;  // wparam = x << 16 | y (device units), lparam = type

// Touch output types.
constexpr int TOUCH_MOVE = 1;
constexpr int TOUCH_DOWN = 2;
constexpr int TOUCH_UP = 4;

}  // namespace engine
