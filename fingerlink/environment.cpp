#include "fingerlink/environment.h"

#include <mutex>

#include "platform/uinput/virtual_touch_device.h"

namespace fingerlink {
namespace {

std::mutex g_mutex;
std::shared_ptr<const Environment> g_environment;

}  // namespace

Environment default_environment() {
    Environment env;
    env.hid = &platform::hidapi_backend();
    env.standin_available = platform::uinput_available;
    env.open_standin = platform::open_uinput_virtual_touch;
    env.screen_size = [] { return platform::RootScreen::instance().size(); };
    return env;
}

std::shared_ptr<const Environment> environment() {
    std::lock_guard lock(g_mutex);
    if (!g_environment) g_environment = std::make_shared<const Environment>(default_environment());
    return g_environment;
}

std::shared_ptr<const Environment> replace_environment(std::shared_ptr<const Environment> env) {
    std::lock_guard lock(g_mutex);
    std::swap(g_environment, env);
    return env;
}

}  // namespace fingerlink
