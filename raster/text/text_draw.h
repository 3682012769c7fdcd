#pragma once
// Text laid into 24-bit DIBs: the graphics seam renders it white on black and each pixel's grey level
// is the coverage with which the colour is mixed in, optionally through a region. Text is UTF-8; a
// null font means the default font of the seam's FontSpec.

#include <string_view>

#include "platform/gfx/gfx.h"
#include "raster/dib/packed_dib.h"
#include "raster/region/region.h"

namespace raster {

using TextFont = platform::gfx::FontSpec;

// Advance width, plus for an italic font the slant room max / 6 + max / 5; 0 without a back end.
int dib_text_width(std::string_view text, const TextFont* font);
int dib_text_height(std::string_view text, const TextFont* font);
// max / 6 for an italic font, else 0: where the text starts in its work image.
int dib_italic_offset(const TextFont* font);
// Renders the text and lays it into the DIB at (x, y); outline_width > 0 strokes the glyph outlines only.
void dib_draw_text_at(packed_dib* dib, int x, int y, const rgn_region* region, std::string_view text,
                      const TextFont* font, COLORREF colour, float opacity, int outline_width);
enum class TextPlacement { TopLeft, Centred };
// Within rect, optionally centred; a non-zero shadow offset draws the shadow first, at a quarter of the
// opacity, offset right and down.
void dib_draw_text(std::string_view text, const RECT& rect, const TextFont* font, packed_dib* dib,
                   TextPlacement placement, COLORREF colour, float opacity, COLORREF shadow_colour,
                   int shadow_offset, int outline_width);
// A diagnostic label in blue at the DIB's top-left corner.
void dib_draw_text_blue(packed_dib* dib, std::string_view text);

}  // namespace raster
