#include "platform/memory.h"

#include <sys/sysinfo.h>

namespace platform {

std::uint64_t physical_memory_bytes() {
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return 0;
    return static_cast<std::uint64_t>(info.totalram) * (info.mem_unit ? info.mem_unit : 1);
}

}  // namespace platform
