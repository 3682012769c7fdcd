#include "platform/installer/system.h"

#include <sys/utsname.h>

#include <array>
#include <system_error>

namespace platform::installer {

std::filesystem::path program_path() {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return p;
}

bool machine_is_64bit(std::string_view machine) {
    // uname reports the kernel's architecture, so a 32-bit build on a 64-bit kernel still sees 64 bits.
    static constexpr std::array<std::string_view, 9> k64 = {
        "x86_64", "amd64", "aarch64", "arm64", "ppc64", "ppc64le", "s390x", "riscv64", "loongarch64"};
    for (std::string_view m : k64)
        if (machine == m) return true;
    return machine.starts_with("mips64") || machine.starts_with("sparc64");
}

bool os_is_64bit() {
    utsname u{};
    if (uname(&u) != 0) return false;
    return machine_is_64bit(u.machine);
}

}  // namespace platform::installer
