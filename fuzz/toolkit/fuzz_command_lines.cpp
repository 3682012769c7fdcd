// The command lines of the device program and the whiteboard, of any text. The device program's
// arguments (split at zero bytes) turn on the simulated device only for an exact "--simulate"; a locale
// gives a bounded language code; the whiteboard shows the language at most once and ends or goes on.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "devshell/command_line.h"
#include "platform/clock.h"
#include "platform/whiteboard/wb_fake.h"
#include "toolkit/shell/app_shell.h"
#include "toolkit/shell/app_variant.h"
#include "wbkit/base/app_config.h"
#include "wbkit/base/app_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::vector<std::string_view> arguments;
    bool simulate = false;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\0', start);
        if (end == std::string::npos) end = text.size();
        arguments.push_back(std::string_view(text).substr(start, end - start));
        simulate =
            simulate || arguments.back() == "--simulate" || arguments.back().starts_with("--simulate=");
        start = end + 1;
    }
    if (devshell::parse_command_line(arguments).simulate != simulate) __builtin_trap();

    // The locale the whiteboard's language comes from, of any text, into buffers small and large.
    for (std::size_t room : {std::size_t{1}, std::size_t{3}, APP_LANGUAGE_CHARS}) {
        char code[APP_LANGUAGE_CHARS];
        app_language_from_locale(text.c_str(), code, room);
        if (std::strlen(code) >= room) __builtin_trap();
    }

    platform::ManualClock clock;
    platform::wb::FakeSystem system{clock};
    // A running whiteboard to send to, on half of the inputs.
    std::unique_ptr<platform::wb::SingleInstance> running;
    if (size & 1) {
        running = system.single_instance(app_var().window_class);
        if (!running->claim()) __builtin_trap();
    }
    app_set_system(&system);
    const int result = app_parse_command_line(text);
    app_set_system(nullptr);
    if (result != 0 && result != 1) __builtin_trap();
    if (system.boxes().size() > 1) __builtin_trap();
    return 0;
}
