#pragma once
// The slide-show programs the assistant bar can drive: the window classes by which a running show is
// recognised and the keys that page through it and switch its pointer. A key symbol of 0 means the
// program has no such key; the bar then leaves that action alone.

#include <cstdint>
#include <span>
#include <string_view>

namespace devshell {

namespace keysym {
constexpr std::uint32_t UP = 0xFF52;
constexpr std::uint32_t DOWN = 0xFF54;
constexpr std::uint32_t ESCAPE = 0xFF1B;
constexpr std::uint32_t CONTROL_L = 0xFFE3;
constexpr std::uint32_t ALT_L = 0xFFE9;
constexpr std::uint32_t LOWER_A = 0x61;
constexpr std::uint32_t LOWER_E = 0x65;
constexpr std::uint32_t LOWER_P = 0x70;
}  // namespace keysym

struct SlideShowProgram {
    std::string_view show_class;   // the slide-show window
    std::string_view pane_class;   // the slide pane inside it; empty when the program has none
    std::string_view frame_class;  // the main frame of the version whose context menu opens further left
    bool fullscreen_only = false;  // the class alone does not tell the show from the editor
    std::uint32_t previous = 0;
    std::uint32_t next = 0;
    std::uint32_t end = 0;
    std::uint32_t erase = 0;
    std::uint32_t pen = 0;    // pressed with Control
    std::uint32_t arrow = 0;  // pressed with Control
};

std::span<const SlideShowProgram> slide_show_programs();

}  // namespace devshell
