#pragma once
// Where a program's single-instance lock and channel live: one running copy per X display (a copy on
// another display is another session's and must not stop this start), in the user's runtime folder when
// there is one and in /tmp otherwise, where the names carry the user id.

#include <filesystem>
#include <string>

namespace platform {

// The X display as DISPLAY names it, without the screen: ":0.1" -> ":0", "host:10.0" -> "host:10". Null or
// empty gives "".
std::string display_of(const char* display_variable);

// The display in a form fit for a file name: ":0" -> "0", "host:10" -> "host_10", "" -> "none".
std::string display_tag(const std::string& display);

// $XDG_RUNTIME_DIR when it names a folder, else /tmp.
std::filesystem::path runtime_folder();

// The base name (without folder or suffix) of the lock and channel of `name` for this user on the display
// DISPLAY names now.
std::string instance_base_name(const std::string& name);

}  // namespace platform
