#pragma once
// The brush data of the whiteboard, made by us: the size ladders of the three ladder brushes and the
// four paper textures, all 8-bit grey BMPs whose values are coverage. Deterministic, so a build always
// stages the same files.

#include <string>

#include "raster/dib/packed_dib.h"

namespace brushdata {

// Ladder image n x n of brush kind 5, 6 or 11; null for other kinds or n < 1. Free with dib_free.
[[nodiscard]] raster::packed_dib* make_ladder(int kind, int n);
// Seamless paper tile n (1..4); null otherwise.
[[nodiscard]] raster::packed_dib* make_texture(int n);
// The tip sheet of a sub-pixel brush kind for a tip side: its 100 computed tips as 10 x 10 tiles, so that
// a build at that side reads them instead of computing them. Null for other kinds.
[[nodiscard]] raster::packed_dib* make_tip_sheet(int kind, int side);
// The largest ladder size a pen button can reach for the kind (its widest tip side).
int ladder_max(int kind);

// Writes "<root>GLIB/penpat/bmp/<code><n>.bmp" for every even n of the three ladders, the tip sheets
// "<code>$<side>.bmp" of the pens' sub-pixel brushes (kinds 1 and 2) at the sides of 12 and more that the
// pens reach, and "<root>GLIB/tex/file/tex<n>.bmp" for n = 1..4. Root ends with '/'. 1 on success.
int write_all(const std::string& root);

}  // namespace brushdata
