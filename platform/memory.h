#pragma once
// The machine's memory, for budgets sized from it.

#include <cstddef>
#include <cstdint>

namespace platform {

// Total physical memory in bytes; 0 when it cannot be told.
std::uint64_t physical_memory_bytes();

// Asks for large pages behind the whole large-page stretches of a block not yet written, so that filling
// a full-screen picture takes a few page faults rather than thousands. Only a hint: nothing changes when
// the system declines, and blocks below a few large pages are left alone.
void advise_large_pages(void* block, std::size_t size);

}  // namespace platform
