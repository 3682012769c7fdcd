// A peer on the single-instance channel writing any line: it is no request, or one that is written back
// the same way and reads back unchanged.
#include <cstdint>
#include <string_view>

#include "platform/whiteboard/wb_instance_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform::wb;
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    InstanceRequest request{1, 2, 3};
    bool answer = false;
    if (!parse_instance_request(line, &request, &answer)) {
        if (request.msg != 1 || request.wparam != 2 || request.lparam != 3 || answer) __builtin_trap();
        return 0;
    }
    const std::string again = format_instance_request(request, answer);
    InstanceRequest back;
    bool back_answer = !answer;
    if (!parse_instance_request(again, &back, &back_answer)) __builtin_trap();
    if (back.msg != request.msg || back.wparam != request.wparam || back.lparam != request.lparam ||
        back_answer != answer)
        __builtin_trap();
    return 0;
}
