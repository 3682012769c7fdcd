#pragma once
// The WM_CLASS property of another program's window: an instance name and a class name, each ended by
// a zero byte. The bytes are the other program's to choose: missing zeros, extra parts and any length
// are read without fault.

#include <string_view>

namespace platform {

struct WmClass {
    std::string_view instance;
    std::string_view window_class;
};

// Views into `bytes`. A part without its zero ends at the end of the bytes; a missing part is empty.
WmClass split_wm_class(std::string_view bytes);

// Whether either name is `name` (an empty name matches nothing).
bool wm_class_matches(std::string_view bytes, std::string_view name);

}  // namespace platform
