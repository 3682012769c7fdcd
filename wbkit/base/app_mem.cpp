#include "wbkit/base/app_mem.h"

#include "raster/dib/packed_dib.h"

void* app_mem_alloc(std::size_t size) {
    return size == 0 ? nullptr : raster::dib_mem_alloc(size);
}
void app_mem_free(void* block) {
    raster::dib_mem_free(block);
}
