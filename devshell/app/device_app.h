#pragma once
// The application object of the device program: single instance, settings, language, then the main
// dialog until it ends, then the settings written back.

#include <string_view>
#include <vector>

namespace devshell {

class CDeviceApp {
public:
    // Runs the whole program; the result is the process's exit code.
    int InitInstance(int& argc, char** argv);
};

}  // namespace devshell
