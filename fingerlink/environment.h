#pragma once
// What the library finds its device and screen through. The process default is the real one (hidraw
// devices, the uinput stand-in, the X root window); tests put fakes in its place.

#include <functional>
#include <memory>

#include "platform/hid.h"
#include "platform/uinput/root_screen.h"

namespace fingerlink {

struct Environment {
    platform::HidBackend* hid = nullptr;
    std::function<bool()> standin_available;                             // may be empty: no stand-in
    std::function<std::unique_ptr<platform::HidDevice>()> open_standin;  // null result: none
    std::function<platform::ScreenSize()> screen_size;
};

Environment default_environment();

// The environment the exports use now. Thread-safe; a call in flight keeps the one it started with.
std::shared_ptr<const Environment> environment();
// Puts `env` in place and gives back the one it replaces.
std::shared_ptr<const Environment> replace_environment(std::shared_ptr<const Environment> env);

}  // namespace fingerlink
