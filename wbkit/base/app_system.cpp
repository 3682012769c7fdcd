#include "wbkit/base/app_system.h"

namespace {
platform::wb::System* g_system = nullptr;
}

void app_set_system(platform::wb::System* system) {
    g_system = system;
}
platform::wb::System* app_system() {
    return g_system;
}

int app_start_program(const char* file) {
    if (!g_system || !file || !*file) return 0;
    return g_system->start_program(file, {}) ? 1 : 0;
}
