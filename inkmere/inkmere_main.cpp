// Inkmere: the older whiteboard program.
#include <string>

#include "inkmere/inkmere_app.h"
#include "platform/gfx/qt_gfx.h"

int main(int argc, char** argv) {
    auto system = platform::wb::make_qt_system(argc, argv);
    if (!system) return 1;
    platform::gfx::QtBackend graphics;
    platform::gfx::ScopedBackend installed(&graphics);
    std::string command_line;
    for (int i = 1; i < argc; ++i) {
        if (!command_line.empty()) command_line += ' ';
        command_line += argv[i];
    }
    return inkmere_main(*system, command_line);
}
