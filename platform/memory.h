#pragma once
// The machine's memory, for budgets sized from it.

#include <cstdint>

namespace platform {

// Total physical memory in bytes; 0 when it cannot be told.
std::uint64_t physical_memory_bytes();

}  // namespace platform
