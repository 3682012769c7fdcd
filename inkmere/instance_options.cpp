#include "inkmere/instance_options.h"

#include "platform/whiteboard/wb_platform.h"
#include "toolkit/shell/app_shell.h"

namespace {
bool has(const std::string& text, const char* option) {
    return text.find(option) != std::string::npos;
}

int set_mode(instance_channel& channel, int* mode, int value) {
    if (mode) *mode = value;
    if (!channel.find()) return 1;
    channel.send(WM_BOARD_SETMODE, static_cast<std::uintptr_t>(value));
    return 0;
}
}  // namespace

void instance_close(instance_channel& channel) {
    if (channel.find()) channel.send(platform::wb::WM_CLOSE, 1);
}

int instance_set_white(instance_channel& channel, int* mode) {
    return set_mode(channel, mode, 1);
}

int instance_set_screen(instance_channel& channel, int* mode) {
    return set_mode(channel, mode, 0);
}

int instance_parse_options(instance_channel& channel, const std::string& text, int* mode) {
    if (text.empty()) return 1;
    const bool close = has(text, "-close"), white = has(text, "-white"), screen = has(text, "-screen");
    int result = 1;
    if (close) {
        instance_close(channel);
        result = 0;
    }
    // A mode option decides after "-close": the running board closed, so a new one starts.
    if (white) result = instance_set_white(channel, mode);
    if (screen) result = instance_set_screen(channel, mode);
    return result;
}
