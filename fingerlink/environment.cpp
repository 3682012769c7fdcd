#include "fingerlink/environment.h"

#include <mutex>

#include "platform/uinput/virtual_touch_device.h"

namespace fingerlink {
namespace {

// Never destroyed, for a caller's thread still calling while another ends the program with exit().
struct Current {
    std::mutex mutex;
    std::shared_ptr<const Environment> environment;
};

Current& current() {
    static Current& c = *new Current;
    return c;
}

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
    Current& c = current();
    std::lock_guard lock(c.mutex);
    if (!c.environment) c.environment = std::make_shared<const Environment>(default_environment());
    return c.environment;
}

std::shared_ptr<const Environment> replace_environment(std::shared_ptr<const Environment> env) {
    Current& c = current();
    std::lock_guard lock(c.mutex);
    std::swap(c.environment, env);
    return env;
}

}  // namespace fingerlink
