// quillbox: the whiteboard program.
#include <string>

#include "platform/debug_log.h"
#include "platform/gfx/qt_gfx.h"
#include "platform/whiteboard/wb_bar.h"
#include "platform/whiteboard/wb_dialogs.h"
#include "platform/whiteboard/wb_platform.h"
#include "toolkit/dialogs/app_dlg.h"
#include "toolkit/funpanels/kest_fun_panels.h"
#include "toolkit/input/app_input.h"
#include "toolkit/minibar/kest_bar.h"
#include "toolkit/shell/app_shell.h"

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
    if (bar_window && app_mini_bar().init(bar_window.get()))
        kest_bar_install_services();
    else
        platform::debug_output("quillbox: the mini bar cannot be made");
    system->run();
    app_set_mini_bar_show(nullptr);
    app_mini_bar().destroy();
    bar_window.reset();
    app_finish();
    return 0;
}
