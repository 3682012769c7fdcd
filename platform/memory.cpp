#include "platform/memory.h"

#include <sys/mman.h>
#include <sys/sysinfo.h>

#include <cstdint>

namespace platform {

std::uint64_t physical_memory_bytes() {
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return 0;
    return static_cast<std::uint64_t>(info.totalram) * (info.mem_unit ? info.mem_unit : 1);
}

void advise_large_pages(void* block, std::size_t size) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t LARGE_PAGE = std::uintptr_t(2) << 20;
    if (!block || size < 2 * LARGE_PAGE) return;
    const std::uintptr_t start =
        (reinterpret_cast<std::uintptr_t>(block) + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + size) & ~(LARGE_PAGE - 1);
    if (end > start) (void)madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)block;
    (void)size;
#endif
}

}  // namespace platform
