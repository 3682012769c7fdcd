#include "devshell/assistant/slide_show_programs.h"

#include <array>

namespace devshell {

namespace {

constexpr std::array PROGRAMS{
    SlideShowProgram{"screenClass", "paneClassDC", "PP11FrameClass", false, keysym::UP, keysym::DOWN,
                     keysym::ESCAPE, keysym::LOWER_E, keysym::LOWER_P, keysym::LOWER_A},
    // The office suite's presentation window shares its instance name with the editing window, which
    // comes first among the clients; only the full-screen one is the running show. Its class depends on
    // the suite's toolkit ("LibreOffice <version>" with its own, "Soffice" with GTK). It pages with the
    // arrow keys and has no pen or erase keys.
    SlideShowProgram{"libreoffice", "", "", true, keysym::UP, keysym::DOWN, keysym::ESCAPE, 0, 0, 0},
    SlideShowProgram{"soffice", "", "", true, keysym::UP, keysym::DOWN, keysym::ESCAPE, 0, 0, 0},
    SlideShowProgram{"libreoffice-impress", "", "", true, keysym::UP, keysym::DOWN, keysym::ESCAPE, 0, 0, 0},
};

}  // namespace

std::span<const SlideShowProgram> slide_show_programs() {
    return PROGRAMS;
}

}  // namespace devshell
