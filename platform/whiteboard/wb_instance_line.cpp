#include "platform/whiteboard/wb_instance_line.h"

#include <charconv>

namespace platform::wb {

std::string format_instance_request(const InstanceRequest& request, bool answer) {
    return std::to_string(request.msg) + " " + std::to_string(request.wparam) + " " +
           std::to_string(request.lparam) + (answer ? " 1\n" : "\n");
}

bool parse_instance_request(std::string_view line, InstanceRequest* request, bool* answer) {
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    while (!line.empty() && space(line.front())) line.remove_prefix(1);
    while (!line.empty() && space(line.back())) line.remove_suffix(1);
    InstanceRequest r;
    const char* p = line.data();
    const char* end = p + line.size();
    // Numbers are separated by exactly one space, as format_instance_request writes them.
    auto r1 = std::from_chars(p, end, r.msg);
    if (r1.ec != std::errc() || r1.ptr == end || *r1.ptr != ' ') return false;
    auto r2 = std::from_chars(r1.ptr + 1, end, r.wparam);
    if (r2.ec != std::errc() || r2.ptr == end || *r2.ptr != ' ') return false;
    auto r3 = std::from_chars(r2.ptr + 1, end, r.lparam);
    if (r3.ec != std::errc()) return false;
    const bool call = r3.ptr != end;
    if (call && std::string_view(r3.ptr, static_cast<std::size_t>(end - r3.ptr)) != " 1") return false;
    if (request) *request = r;
    if (answer) *answer = call;
    return true;
}

}  // namespace platform::wb
