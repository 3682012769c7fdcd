#pragma once
// A whiteboard started on the in-memory window system over a copy of the generated install tree,
// with the in-memory dialog host and file chooser in place.

#include <string>

#include "board/document/kest_file.h"
#include "toolkit/tests/shell_fixture.h"

namespace dialog_test {

namespace fs = std::filesystem;
namespace wb = platform::wb;

constexpr wb::Rect SCREEN{0, 0, 1280, 800};
constexpr std::uint32_t BOARD_COLOUR = 0x00336699;  // the fake screen, 0x00RRGGBB

class DialogFixture : public ShellFixture {
protected:
    DialogFixture()
        : ShellFixture(
              ShellFixtureSetup("toolkit_dialogs", "INI=DialogsTest\nWHITE=1\nPPT_HIDE=0\nCOLOR_SAME=1\n")
                  .on_screen(SCREEN, BOARD_COLOUR)
                  .with_dialogs()) {}
    void SetUp() override {
        ShellFixture::SetUp();
        if (HasFatalFailure()) return;
        fs::create_directories(m_root / "WORK/save");
        fs::create_directories(m_root / "WORK/background");
    }
    board::kest_file* doc() { return app_glb().document; }
    void touch(const std::string& relative) const { std::ofstream(m_root / relative) << "x"; }
};

}  // namespace dialog_test
