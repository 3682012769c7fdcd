#pragma once
// Fonts by role and text drawn into 24-bit packed DIBs through the window system's fonts.

#include <cstddef>

#include "platform/whiteboard/wb_platform.h"
#include "wbkit/base/app_geometry.h"
#include "wbkit/base/app_text.h"

namespace raster {
struct packed_dib;
}

constexpr std::size_t APP_FACE_CHARS = 128;

// The part of a font description the whiteboard sets: face, height in pixels, weight.
struct app_logfont {
    char face[APP_FACE_CHARS] = {};
    int height = 0;
    int weight = 0;
};

using app_font = platform::wb::FontSpec;

// Makes the six fonts of the shell from a base description: 16 normal, 14 normal, 18 bold, 24 bold,
// 14 bold (all in the base face) and "Arial" 15 bold.
void app_make_role_fonts(const app_logfont& base);
void app_free_role_fonts();
// "normal", "menu", "info" (without case) -> the 16-pixel font; "number" -> Arial 15 bold; "title" ->
// 18 bold; "button" -> 14 bold; anything else, or before the fonts are made -> null.
const app_font* app_font_by_role(const char* name);
// The six fonts in the order made (index 0..5), or null.
const app_font* app_font_at(int index);

// 1 and the description of the installed family whose name equals face (without case, at most 127
// characters compared); 0 when none is.
int app_find_font(const char* face, app_logfont& logfont);
// The first installed face of a comma-separated list: its description and name; 0 (and a zeroed
// description) when none is.
int app_parse_font_list(const char* text, app_logfont& logfont, char* face_out, std::size_t face_size);

int app_text_width(const char* text, const app_font* font);
int app_text_height(const char* text, const app_font* font);
// Draws into a 24-bit DIB, centred when the text is narrower than the rectangle, else left-aligned.
void app_draw_text(raster::packed_dib* dib, const char* text, const app_rect& rect, const app_font* font,
                   app_colorref colour);
// Draws centred horizontally and vertically.
void app_draw_text_centred(const app_rect& rect, const char* text, raster::packed_dib* dib,
                           const app_font* font, app_colorref colour);
