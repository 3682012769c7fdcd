#pragma once
// Regions between the back buffer and the page, and the rubber band of the ellipse tool.

#include "board/view/kest_file_canvas.h"
#include "raster/dib/packed_dib.h"
#include "raster/region/region.h"

namespace board {

// The region, built in back-buffer coordinates, in page coordinates: the same record moved at zoom 1
// without rotation, otherwise a new record (the old one freed). A rebuild that fails, or a mapping
// that leaves the 32-bit range, returns the region unchanged.
[[nodiscard]] raster::rgn_region* region_to_page(const kest_file_canvas& view, raster::rgn_region* region);

// The ellipse's edge cells in inverted pixels; nothing for a radius <= 0.
void app_draw_ellipse_band(int radius_x, int radius_y, int centre_y, int centre_x, raster::packed_dib* dib);

// The selection's outline in inverted pixels over the back-buffer rectangle (null: the whole buffer).
void selection_outline_plot(const raster::rgn_region* selection, const kest_file_canvas& view,
                            raster::packed_dib* buffer, const raster::RECT* buffer_rect);

}  // namespace board
