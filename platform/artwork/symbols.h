#pragma once
// Symbols for the artwork generated at build time: icons of the installed desktop icon theme, looked up by
// their freedesktop names, and a few glyphs of our own ("glyph:<name>") where the theme has nothing
// that reads as the command. A symbol that cannot be found or drawn is an error that names it, so the
// build fails instead of shipping a blank button.

#include <string>

#include "platform/artwork/svg_art.h"

namespace platform::art {

// The theme the build draws from; ARTWORK_ICON_THEME overrides it.
std::string default_theme_root();

// The SVG text of a symbol at (or near) the design size: the theme file <root>/<category>/<size>/<name>.svg,
// or the built-in glyph. False with a message naming the symbol when there is none.
bool symbol_svg(const std::string& theme_root, const std::string& symbol, int size, std::string& svg,
                std::string& error);

// The symbol drawn size x size in the colour 0xRRGGBB (the theme's text colour is replaced; the symbol's
// own accent colours stay). False with a message naming the symbol when it is missing or broken.
bool render_symbol(const std::string& theme_root, const std::string& symbol, int size, unsigned rgb,
                   rgba_image& out, std::string& error);

// The icon size that fits a button of w x h with a margin.
int symbol_size_for(int w, int h);

}  // namespace platform::art
