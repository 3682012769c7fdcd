// quillbox: the whiteboard program.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/debug_log.h"
#include "platform/gfx/qt_gfx.h"
#include "platform/whiteboard/wb_bar.h"
#include "platform/whiteboard/wb_dialogs.h"
#include "platform/whiteboard/wb_platform.h"
#include "platform/xinput/pointer_output.h"
#include "toolkit/dialogs/app_dlg.h"
#include "toolkit/funpanels/kest_fun_panels.h"
#include "toolkit/input/app_input.h"
#include "toolkit/minibar/kest_bar.h"
#include "toolkit/shell/app_shell.h"

namespace {

std::unique_ptr<platform::PointerOutput> g_keys;

// Over the mini bar the page keys go to the program below, which holds the focus.
void send_page_key(std::uint32_t virtual_key) {
    constexpr std::uint32_t XK_PRIOR = 0xFF55, XK_NEXT = 0xFF56;
    const std::uint32_t keysym = virtual_key == VK_PRIOR ? XK_PRIOR : virtual_key == VK_NEXT ? XK_NEXT : 0;
    if (!keysym) return;
    if (!g_keys) g_keys = platform::open_xtest_output();
    if (!g_keys || !g_keys->send_key(keysym, true) || !g_keys->send_key(keysym, false))
        platform::debug_output("quillbox: the page key could not be sent");
}

}  // namespace

int main(int argc, char** argv) {
    auto system = platform::wb::make_qt_system(argc, argv);
    if (!system) return 1;
    platform::gfx::QtBackend graphics;
    platform::gfx::ScopedBackend installed(&graphics);
    auto dialog_host = platform::wb::make_qt_dialog_host();
    auto file_chooser = platform::wb::make_qt_file_chooser();
    app_set_dialog_host(dialog_host.get());
    app_set_file_chooser(file_chooser.get());
    app_set_board_maker(&kest_make_board);
    std::string command_line;
    for (int i = 1; i < argc; ++i) {
        if (!command_line.empty()) command_line += ' ';
        command_line += argv[i];
    }
    app_set_pen_reader(app_hueprobe_reader());
    if (!app_start(*system, command_line)) return 1;
    // Desktop mode's own top-level window.
    auto bar_window = platform::wb::make_qt_bar_window(app_mini_bar());
    if (bar_window && app_mini_bar().init(bar_window.get())) {
        kest_bar_install_services();
        panel_widgets().send_key = &send_page_key;
    } else {
        platform::debug_output("quillbox: the mini bar cannot be made");
    }
    system->run();
    app_set_mini_bar_show(nullptr);
    app_mini_bar().destroy();
    bar_window.reset();
    app_finish();
    g_keys.reset();
    return 0;
}
