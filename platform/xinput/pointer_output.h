#pragma once
// Synthesised pointer and key input for other programs (the system's SendInput and keybd_event): absolute
// moves and button presses in root-window pixels, and key strokes by key symbol.

#include <cstdint>
#include <memory>

namespace platform {

// Mouse flags, combined as the system's mouse input record combines them.
constexpr std::uint32_t MOUSE_MOVE = 0x01;
constexpr std::uint32_t MOUSE_LEFT_DOWN = 0x02;
constexpr std::uint32_t MOUSE_LEFT_UP = 0x04;
constexpr std::uint32_t MOUSE_RIGHT_DOWN = 0x08;
constexpr std::uint32_t MOUSE_RIGHT_UP = 0x10;

struct PointerEvent {
    int x = 0;  // root-window pixels; clamped to the root window
    int y = 0;
    std::uint32_t flags = MOUSE_MOVE;
};

class PointerOutput {
public:
    virtual ~PointerOutput() = default;
    // Moves to (x, y), then presses or releases what the flags say. False when the input could not be
    // delivered (no display, the extension missing, the connection lost).
    [[nodiscard]] virtual bool send(const PointerEvent& e) = 0;
    // One key press or release; `keysym` is an X key symbol (e.g. 0xFF0D Return). False as for send, and
    // for a symbol no key produces.
    [[nodiscard]] virtual bool send_key(std::uint32_t keysym, bool down) = 0;
};

// XTest on a display connection of its own ($DISPLAY), for one thread at a time. Null when there is no
// display or it lacks the XTEST extension. A lost connection makes every later call fail; it never ends
// the process.
std::unique_ptr<PointerOutput> open_xtest_output();

}  // namespace platform
