#pragma once
// Every block the toolkit allocates goes through the raster library's counted allocator; these two are
// the toolkit's only way to it, so the tallies see toolkit blocks too.

#include <cstddef>

void* app_mem_alloc(std::size_t size);  // zero-filled, or null
void app_mem_free(void* block);         // null is ignored
