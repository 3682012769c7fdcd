#include "platform/desktop/wm_class.h"

namespace platform {

WmClass split_wm_class(std::string_view bytes) {
    WmClass c;
    const std::size_t cut = bytes.find('\0');
    c.instance = bytes.substr(0, cut);
    if (cut == std::string_view::npos) return c;
    const std::string_view rest = bytes.substr(cut + 1);
    c.window_class = rest.substr(0, rest.find('\0'));
    return c;
}

bool wm_class_matches(std::string_view bytes, std::string_view name) {
    if (name.empty()) return false;
    const WmClass c = split_wm_class(bytes);
    return c.instance == name || c.window_class == name;
}

}  // namespace platform
