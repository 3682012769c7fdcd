// A small program that claims a single instance, starts a watched child and, when asked to quit, ends
// the child, writes "quit" into its marker file and exits: the two-process tests drive it.
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/qt/application.h"
#include "platform/qt/process.h"
#include "platform/qt/single_instance.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    platform::qt::Application app(argc, argv);
    const std::string marker = argv[2];
    auto instance = platform::qt::SingleInstance::claim(argv[1]);
    if (!instance) return 3;
    platform::qt::ChildProcess child;
    if (!child.start("/bin/sleep", {"60"})) return 4;
    instance->on_quit_request([&] {
        child.terminate();
        std::ofstream(marker) << "quit\n";
        app.quit(0);
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
