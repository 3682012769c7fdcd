#pragma once
// Window messages the device program's main dialog handles: the system's numbers for the system events
// (the platform's adapters post them), the tray's callback, and the engine's own messages.

#include <cstdint>

namespace devshell {

constexpr std::uint32_t WM_DISPLAYCHANGE = 0x007E;
constexpr std::uint32_t WM_POWERBROADCAST = 0x0218;
constexpr std::uintptr_t PBT_APMSUSPEND = 4;
constexpr std::uintptr_t PBT_APMRESUMESUSPEND = 7;
constexpr std::uint32_t WM_DEVICECHANGE = 0x0219;
constexpr std::uintptr_t DBT_DEVICEARRIVAL = 0x8000;
constexpr std::uintptr_t DBT_DEVICEREMOVECOMPLETE = 0x8004;
constexpr std::uint32_t WM_HOTKEY = 0x0312;  // lparam 1 when Ctrl is really down
constexpr std::uint32_t WM_QUIT_REQUEST = 0x0012;

constexpr std::uint32_t WM_TRAY_CALLBACK = 0x0464;
constexpr std::intptr_t WM_LBUTTONDOWN = 0x0201;
constexpr std::intptr_t WM_RBUTTONDOWN = 0x0204;
constexpr std::uint32_t WM_DEVICE_RECALIBRATE = 0x0465;
constexpr std::uint32_t WM_DEVICE_FAILED = 0x0466;
constexpr std::uint32_t WM_CONTACT_DOWN = 0x0467;
constexpr std::uint32_t WM_CONTACT_UP = 0x0468;
constexpr std::uint32_t WM_INPUT_BLOCKED = 0x0469;
constexpr std::uint32_t WM_DEVICE_LOST = 0x046B;
constexpr std::uint32_t WM_TOUCH_OUTPUT_MISSING = 0x046C;
constexpr std::uint32_t WM_ALIGN_POINT = 0x0473;
// The whiteboard's process has ended: the watch need not wait for its next turn.
constexpr std::uint32_t WM_WHITEBOARD_ENDED = 0x0474;
constexpr std::uint32_t WM_COMMAND = 0x0111;  // wparam = menu command id

// Timers of the main dialog.
constexpr std::uint32_t TIMER_START_DEVICE = 1;
constexpr std::uint32_t TIMER_WATCH_WHITEBOARD = 2;
constexpr std::uint32_t TIMER_WAIT_DEVICE = 4;
constexpr std::uint32_t TIMER_RESTART_DEVICE = 5;
constexpr std::uint32_t TIMER_TIP_RETRY = 6;
constexpr std::uint32_t TIMER_FAIL_RETRY = 7;

// Tray menu commands.
constexpr int ID_CMD_EXIT = 1034;
constexpr int ID_CMD_ABOUT = 1035;
constexpr int ID_CMD_HELP = 1036;
constexpr int ID_CMD_AUTOSTART = 1037;
constexpr int ID_CMD_ASSISTANT = 1038;
constexpr int ID_CMD_KEYBOARD = 1039;
constexpr int ID_CMD_ALIGN = 1040;
constexpr int ID_CMD_SEPARATOR1 = 1041;
constexpr int ID_CMD_SEPARATOR2 = 1042;
constexpr int ID_CMD_EXIT_OLD = 32782;

// Tray update flags: message and icon, tip, balloon.
constexpr unsigned TRAY_ICON = 0x3;
constexpr unsigned TRAY_TIP = 0x4;
constexpr unsigned TRAY_BALLOON = 0x10;

}  // namespace devshell
