// quillbox: the whiteboard program.
#include <string>

#include "platform/gfx/qt_gfx.h"
#include "platform/whiteboard/wb_dialogs.h"
#include "platform/whiteboard/wb_platform.h"
#include "toolkit/dialogs/app_dlg.h"
#include "toolkit/funpanels/kest_fun_panels.h"
#include "toolkit/input/app_input.h"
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
    return app_main(*system, command_line);
}
