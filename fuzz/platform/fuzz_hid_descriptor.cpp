#include <cstdint>
#include <span>

#include "platform/hid.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const platform::HidCaps caps = platform::hid_caps_from_descriptor(std::span(data, size));
    // Lengths count the id byte, so a declared report is never shorter than one byte.
    if (caps.input_report_length == 1 && size == 0) __builtin_trap();
    return 0;
}
