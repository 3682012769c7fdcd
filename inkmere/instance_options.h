#pragma once
// The command line of the older whiteboard program: a second start hands a close or a board mode to
// the running program, or starts one in the mode asked for.

#include <cstdint>
#include <string>

constexpr const char* INKMERE_WINDOW_CLASS = "ZRKEST_CHALKWELLONE1";

// The way to the running program's window.
class instance_channel {
public:
    virtual ~instance_channel() = default;
    // True when a window of the class exists.
    virtual bool find() = 0;
    // Hands the window a message and returns once it has been handled.
    virtual void send(std::uint32_t msg, std::uintptr_t wparam) = 0;
};

// "-close": the running window is asked to close with its exit question (wParam 1).
void instance_close(instance_channel& channel);
// "-white" and "-screen": the mode flag becomes 1 or 0; a running window takes the mode and the start
// ends (0), otherwise it goes on (1).
int instance_set_white(instance_channel& channel, int* mode);
int instance_set_screen(instance_channel& channel, int* mode);
// The whole command line: options are found anywhere in the text. 0 ends the program with exit code
// 1, 1 continues the start; `mode` gets the start mode (1 white board, 0 screen annotation) and is
// left alone when no mode option is given.
int instance_parse_options(instance_channel& channel, const std::string& text, int* mode);
