// Another program's class property, read as the slide-show finder reads it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/desktop/wm_class.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

bool inside(std::string_view part, std::string_view whole) {
    return part.empty() ||
           (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const platform::WmClass c = platform::split_wm_class(bytes);
    // Both names are views inside the property, without their zeros.
    check(inside(c.instance, bytes) && inside(c.window_class, bytes));
    check(c.instance.find('\0') == std::string_view::npos);
    check(c.window_class.find('\0') == std::string_view::npos);
    check(c.instance.size() + c.window_class.size() <= size);
    // Each name found matches; nothing matches an empty name.
    if (!c.instance.empty()) check(platform::wm_class_matches(bytes, c.instance));
    if (!c.window_class.empty()) check(platform::wm_class_matches(bytes, c.window_class));
    check(!platform::wm_class_matches(bytes, {}));
    return 0;
}
