#include "toolkit/base/app_mem.h"

#include <cstdlib>

// FIXME: forwards to the raster library's counted allocator once it is on main.
void* app_mem_alloc(std::size_t size) {
    return size == 0 ? nullptr : std::calloc(1, size);
}
void app_mem_free(void* block) {
    std::free(block);
}
