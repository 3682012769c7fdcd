#include "devshell/assistant/slide_show_programs.h"

#include <array>

namespace devshell {

namespace {

constexpr std::array PROGRAMS{
    SlideShowProgram{"screenClass", "paneClassDC", "PP11FrameClass", false, keysym::UP, keysym::DOWN,
                     keysym::ESCAPE, keysym::LOWER_E, keysym::LOWER_P, keysym::LOWER_A},
    // The office suite's presentation window shares its class with the editing window; only the full-
    // screen one is the running show. It pages with the arrow keys and has no pen or erase keys.
    SlideShowProgram{"libreoffice-impress", "", "", true, keysym::UP, keysym::DOWN, keysym::ESCAPE, 0, 0, 0},
};

}  // namespace

std::span<const SlideShowProgram> slide_show_programs() {
    return PROGRAMS;
}

}  // namespace devshell
