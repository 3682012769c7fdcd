#include "raster/dib/dib_layout.h"

namespace raster {

int dib_paste_region(packed_dib* /*dst*/, const packed_dib* /*src*/, int /*x*/, int /*y*/,
                     const rgn_region* /*region*/) {
    // FIXME: composite through the region once regions and compositing exist.
    return 0;
}

}  // namespace raster
