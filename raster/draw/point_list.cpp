#include "raster/draw/point_list.h"

#include <algorithm>

namespace raster {

void dib_zorb_trace::push(std::int32_t x, std::int32_t y, float coverage) {
    if (!(coverage > 0.0f)) coverage = 0.0f;
    append(trace_sample{x, y, std::min(coverage, 1.0f)});
}

}  // namespace raster
