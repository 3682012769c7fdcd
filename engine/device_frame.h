#pragma once
// The 13-byte frames the touch device and the host exchange inside 14-byte HID reports (report id 0 in
// byte 0), the command numbers, the checksum and the checks a reply must pass.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

constexpr std::size_t FRAMELENGTH = 13;
constexpr std::size_t HID_REPORT_LENGTH = FRAMELENGTH + 1;  // the report id byte comes first

constexpr std::uint8_t HOST_FRAME_HEAD = 0x5A;
constexpr std::uint8_t DEVICE_FRAME_HEAD = 0xA5;

// Byte positions shared by both frame layouts.
constexpr std::size_t FRAME_HEAD = 0;
constexpr std::size_t FRAME_ADDRESS = 1;
constexpr std::size_t FRAME_LINK_HIGH = 2;
constexpr std::size_t FRAME_LINK_LOW = 3;
constexpr std::size_t FRAME_CHANNEL = 4;
constexpr std::size_t FRAME_COMMAND = 5;
constexpr std::size_t FRAME_GROUP = 6;
constexpr std::size_t FRAME_ARGS = 7;  // bytes 7..11: arguments, reply bytes or a point
constexpr std::size_t FRAME_CHECKSUM = 12;

// Command numbers (byte 5 of a host frame, echoed by the device).
constexpr std::uint8_t CMD_READ_ROM_POINT = 0x00;
constexpr std::uint8_t CMD_WRITE_ROM_POINT = 0x01;
constexpr std::uint8_t CMD_REPORT =
    0x03;  // start (or poll) point reports; also the point report's own number
constexpr std::uint8_t CMD_BEGIN_WIZARD = 0x05;
constexpr std::uint8_t CMD_END_WIZARD = 0x06;
constexpr std::uint8_t CMD_WRITE_REGISTER = 0x07;
constexpr std::uint8_t CMD_READ_REGISTER = 0x08;
constexpr std::uint8_t CMD_SET_PARAMETER = 0x09;
constexpr std::uint8_t CMD_READ_LIGHT = 0x0B;
constexpr std::uint8_t CMD_AREA_RECORD = 0x0C;
constexpr std::uint8_t CMD_READ_VERSION = 0x11;
constexpr std::uint8_t CMD_RESET = 0x12;
constexpr std::uint8_t CMD_RESOLUTION = 0x17;
constexpr std::uint8_t ECHO_ANY = 0x17;              // a reply echoing 0x17 passes for any command
constexpr std::uint8_t CMD_POINT_REPORT_ALT = 0x18;  // point reports carry 3 or 0x18

// Point report: byte 7 = pens << 4 | pen id (0xFF: single-pen report); X and Y big-endian in eighths.
constexpr std::uint8_t SINGLE_PEN_REPORT = 0xFF;
constexpr int POINT_SUBUNITS = 8;

using Frame = std::array<std::uint8_t, FRAMELENGTH>;

// Low byte of the sum of bytes 0..11.
std::uint8_t frame_checksum(const std::uint8_t* frame);

// Byte 0 = 0xA5, byte 5 = 3 or 0x18, checksum right.
bool IsPointFrame(const std::uint8_t* frame);

// The reasons a command's reply is refused, in the order they are checked.
enum class ReplyFault : std::uint8_t { None, NothingRead, Length, FrameHead, Command, Checksum };

// `count` is what the read gave (0 when nothing came); `reply` holds at least FRAMELENGTH bytes.
ReplyFault check_reply(const std::uint8_t* reply, int count, std::uint8_t command);
