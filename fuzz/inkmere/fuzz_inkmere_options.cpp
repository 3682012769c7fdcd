// Inkmere's command line: any text ends or continues the start, sends at most one close and two mode
// requests, and only to a running program.
#include <cstdint>
#include <string>

#include "inkmere/instance_options.h"

namespace {
struct Channel : instance_channel {
    bool running = false;
    int sent = 0;
    bool find() override { return running; }
    void send(std::uint32_t, std::uintptr_t wparam) override {
        if (!running || wparam > 1) __builtin_trap();
        ++sent;
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (bool running : {false, true}) {
        Channel channel;
        channel.running = running;
        int mode = -1;
        const int result = instance_parse_options(channel, text, &mode);
        if (result != 0 && result != 1) __builtin_trap();
        if (mode < -1 || mode > 1 || channel.sent > 3) __builtin_trap();
        if (!running && channel.sent != 0) __builtin_trap();
        if (text.empty() && (result != 1 || mode != -1)) __builtin_trap();
    }
    return 0;
}
