// Inkmere: the older whiteboard program.
#include <cstdio>
#include <string>
#include <string_view>

#include "inkmere/inkmere_app.h"
#include "platform/gfx/qt_gfx.h"
#include "platform/whiteboard/wb_dialogs.h"
#include "toolkit/dialogs/app_dlg.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help") {
            std::printf("usage: Inkmere [-white | -screen | -close]\n");
            return 0;
        }
    }
    auto system = platform::wb::make_qt_system(argc, argv);
    if (!system) return 1;
    platform::gfx::QtBackend graphics;
    platform::gfx::ScopedBackend installed(&graphics);
    auto dialog_host = platform::wb::make_qt_dialog_host();
    auto file_chooser = platform::wb::make_qt_file_chooser();
    app_set_dialog_host(dialog_host.get());
    app_set_file_chooser(file_chooser.get());
    std::string command_line;
    for (int i = 1; i < argc; ++i) {
        if (!command_line.empty()) command_line += ' ';
        command_line += argv[i];
    }
    return inkmere_main(*system, command_line);
}
