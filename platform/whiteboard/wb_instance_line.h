#pragma once
// The single-instance channel's request line, "msg wparam lparam\n" with " 1" before the newline when the
// sender waits for an answer line. Anything else a peer writes is not a request.

#include <string>
#include <string_view>

#include "platform/whiteboard/wb_platform.h"

namespace platform::wb {

std::string format_instance_request(const InstanceRequest& request, bool answer);
// One line without its newline (surrounding white space is allowed). False when it is not a request.
bool parse_instance_request(std::string_view line, InstanceRequest* request, bool* answer);

}  // namespace platform::wb
