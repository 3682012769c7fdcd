#pragma once
// Facts about the running system that the driver installer asks for.

#include <filesystem>
#include <string_view>

namespace platform::installer {

// The running program's own file, symbolic links resolved; empty when the system does not tell.
std::filesystem::path program_path();

// True when the operating system (not this process) is 64-bit: the kernel's machine name is one of the
// 64-bit architectures.
bool os_is_64bit();
bool machine_is_64bit(std::string_view machine);

}  // namespace platform::installer
