#include "platform/instance_place.h"

#include <unistd.h>

#include <cstdlib>

namespace platform {

std::string display_of(const char* display_variable) {
    if (!display_variable) return "";
    std::string d = display_variable;
    const std::size_t colon = d.rfind(':');
    if (colon == std::string::npos) return d;
    const std::size_t dot = d.find('.', colon);
    if (dot != std::string::npos) d.erase(dot);
    return d;
}

std::string display_tag(const std::string& display) {
    if (display.empty()) return "none";
    std::string out;
    for (const char c : display) {
        const bool plain =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
        out += plain ? c : '_';
    }
    // A display on this machine (":0") is named by its number alone.
    if (out.size() > 1 && out[0] == '_' && display[0] == ':') out.erase(0, 1);
    return out;
}

std::filesystem::path runtime_folder() {
    std::error_code ec;
    if (const char* d = std::getenv("XDG_RUNTIME_DIR"); d && *d && std::filesystem::is_directory(d, ec))
        return d;
    return "/tmp";
}

std::string instance_base_name(const std::string& name) {
    return name + "-" + std::to_string(::getuid()) + "-" + display_tag(display_of(std::getenv("DISPLAY")));
}

}  // namespace platform
