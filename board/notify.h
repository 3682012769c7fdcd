#pragma once
// The keys the document, page list and view announce their changes with, and the queue they post to.
// The application shell provides the queue (it drops posts until start-up has finished and merges a
// key that is already queued); tests provide a recorder.

#include <cstdint>

namespace board {

constexpr std::uint32_t NOTIFY_WINDOW = 0x1;
constexpr std::uint32_t NOTIFY_BOARD_MODE = 0x2;
constexpr std::uint32_t NOTIFY_COLOR = 0x10;
constexpr std::uint32_t NOTIFY_SELECTION = 0x40;
constexpr std::uint32_t NOTIFY_DOCUMENT = 0x100;
constexpr std::uint32_t NOTIFY_BUTTONS = 0x200;
constexpr std::uint32_t NOTIFY_PAGE = 0x400;
constexpr std::uint32_t NOTIFY_VIEW = 0x1000;
constexpr std::uint32_t NOTIFY_UNDO = 0x2000;
constexpr std::uint32_t NOTIFY_SWITCH_PANEL = 0x10000;
constexpr std::uint32_t NOTIFY_DROP_TOOL = 0x20000;
constexpr std::uint32_t NOTIFY_RECREATE_TOOL = 0x40000;
constexpr std::uint32_t NOTIFY_BACKGROUND = 0x100000;

class app_notify {
public:
    virtual ~app_notify() = default;
    virtual void post(std::uint32_t key, std::int32_t value) = 0;
    // True from the end of the application's object creation to the start of its teardown.
    virtual bool ready() const = 0;
};

}  // namespace board
