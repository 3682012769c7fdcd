#pragma once
// The reports of the virtual touch device: 65 bytes, report id 4, in three forms told apart by byte 1.
// The output library builds them; the stand-in device below decodes them. Named once, here.

#include <cstddef>
#include <cstdint>

namespace platform {

constexpr std::uint16_t VIRTUAL_TOUCH_VENDOR_ID = 0xAAAA;
constexpr std::uint16_t VIRTUAL_TOUCH_PRODUCT_ID = 0xBBBB;
constexpr std::uint8_t VIRTUAL_TOUCH_REPORT_ID = 4;
constexpr std::size_t VIRTUAL_TOUCH_REPORT_BYTES = 65;

// Byte 1 selects the collection, byte 2 is the collection's fixed mode byte.
constexpr std::size_t REPORT_FORM_AT = 1;
constexpr std::size_t REPORT_MODE_AT = 2;
constexpr std::uint8_t FORM_TOUCH = 0x16;        // two 10-byte contact records, count at 23
constexpr std::uint8_t FORM_SHORT_TOUCH = 0x0E;  // two 6-byte contact forms, count at 15
constexpr std::uint8_t FORM_MOUSE = 0x07;        // buttons, X, Y, wheel
constexpr std::uint8_t MODE_TOUCH = 1;
constexpr std::uint8_t MODE_MOUSE = 3;

constexpr std::size_t CONTACT_RECORD_BYTES = 10;  // status, id, X, Y, width, height (16-bit LE)
constexpr std::size_t SHORT_CONTACT_BYTES = 6;    // status, id, X, Y
constexpr std::size_t CONTACTS_AT = 3;
constexpr std::size_t TOUCH_COUNT_AT = CONTACTS_AT + 2 * CONTACT_RECORD_BYTES;       // 23
constexpr std::size_t SHORT_TOUCH_COUNT_AT = CONTACTS_AT + 2 * SHORT_CONTACT_BYTES;  // 15
constexpr std::size_t CONTACTS_PER_REPORT = 2;

// Mouse form: [3] buttons, [4..5] X, [6..7] Y, [8] wheel (signed).
constexpr std::size_t MOUSE_BUTTONS_AT = 3;
constexpr std::size_t MOUSE_X_AT = 4;
constexpr std::size_t MOUSE_Y_AT = 6;
constexpr std::size_t MOUSE_WHEEL_AT = 8;
constexpr std::uint8_t MOUSE_BUTTON_LEFT = 0x01;
constexpr std::uint8_t MOUSE_BUTTON_RIGHT = 0x02;
constexpr std::uint8_t MOUSE_BUTTON_MIDDLE = 0x04;

// Contact status: bit 0 tip switch, bit 1 in range, bit 2 confidence.
constexpr std::uint8_t STATUS_TIP = 0x01;
constexpr std::uint8_t STATUS_TOUCHING = 7;
constexpr std::uint8_t STATUS_LIFTED = 6;

// Logical range of every coordinate and size, both axes.
constexpr std::uint16_t DEVICE_AXIS_MAX = 4095;

}  // namespace platform
