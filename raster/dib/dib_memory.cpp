#include <malloc.h>

#include <cstdlib>

#include "platform/memory.h"
#include "raster/dib/dib_layout.h"
#include "raster/dib/packed_dib.h"

namespace raster {

std::atomic<std::int64_t> g_dib_live_blocks{0};
std::atomic<std::int64_t> g_dib_live_bytes{0};

void* dib_mem_alloc(std::size_t size) {
    // A zero-sized request still gets a distinct block, so that "null" only ever means failure.
    void* block = std::calloc(size == 0 ? 1 : size, 1);
    if (block == nullptr) return nullptr;
    platform::advise_large_pages(block, size);
    g_dib_live_blocks.fetch_add(1, std::memory_order_relaxed);
    g_dib_live_bytes.fetch_add(std::int64_t(malloc_usable_size(block)), std::memory_order_relaxed);
    return block;
}

void* dib_mem_alloc_for_copy(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) return nullptr;
    platform::advise_large_pages(block, size);
    g_dib_live_blocks.fetch_add(1, std::memory_order_relaxed);
    g_dib_live_bytes.fetch_add(std::int64_t(malloc_usable_size(block)), std::memory_order_relaxed);
    return block;
}

void dib_mem_free(void* block) {
    if (block == nullptr) return;
    g_dib_live_blocks.fetch_sub(1, std::memory_order_relaxed);
    g_dib_live_bytes.fetch_sub(std::int64_t(malloc_usable_size(block)), std::memory_order_relaxed);
    std::free(block);
}

}  // namespace raster
