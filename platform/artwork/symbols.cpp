#include "platform/artwork/symbols.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace platform::art {

namespace {

namespace fs = std::filesystem;

// The theme's foreground colour, which its monochrome icons draw with.
constexpr const char* THEME_TEXT = "#232629";

struct glyph {
    const char* name;
    const char* svg;  // 22 x 22, drawn in THEME_TEXT so that it takes the button's colour
};

#define GLYPH_HEAD "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 22 22\">"
const glyph GLYPHS[] = {
    // A magnifier with a plus, a minus, or a 1:1 page.
    {"zoom-in",
     GLYPH_HEAD "<circle cx=\"9\" cy=\"9\" r=\"7\" fill=\"none\" stroke=\"#232629\" stroke-width=\"2\"/>"
                "<path d=\"M14 14L20 20\" stroke=\"#232629\" stroke-width=\"3\" stroke-linecap=\"round\"/>"
                "<path d=\"M5 9h8M9 5v8\" stroke=\"#232629\" stroke-width=\"2.5\"/></svg>"},
    {"zoom-out",
     GLYPH_HEAD "<circle cx=\"9\" cy=\"9\" r=\"7\" fill=\"none\" stroke=\"#232629\" stroke-width=\"2\"/>"
                "<path d=\"M14 14L20 20\" stroke=\"#232629\" stroke-width=\"3\" stroke-linecap=\"round\"/>"
                "<path d=\"M5 9h8\" stroke=\"#232629\" stroke-width=\"2.5\"/></svg>"},
    {"actual-size", GLYPH_HEAD
     "<rect x=\"2\" y=\"4\" width=\"18\" height=\"14\" fill=\"none\" stroke=\"#232629\" "
     "stroke-width=\"1.5\"/>"
     "<path d=\"M5 9l2-1.5V15M15 9l2-1.5V15\" fill=\"none\" stroke=\"#232629\" stroke-width=\"1.6\"/>"
     "<circle cx=\"11\" cy=\"9.5\" r=\"1.1\" fill=\"#232629\"/><circle cx=\"11\" cy=\"13.5\" r=\"1.1\" "
     "fill=\"#232629\"/></svg>"},
    // A screen whose upper half a blind covers, with its pull cord.
    {"curtain", GLYPH_HEAD
     "<rect x=\"2\" y=\"2\" width=\"18\" height=\"15\" fill=\"none\" stroke=\"#232629\" "
     "stroke-width=\"1.5\"/>"
     "<rect x=\"2\" y=\"2\" width=\"18\" height=\"8\" fill=\"#232629\"/>"
     "<path d=\"M4 5h14M4 8h14\" stroke=\"#ffffff\" stroke-width=\"0.8\" opacity=\"0.6\"/>"
     "<path d=\"M11 10v5\" stroke=\"#232629\" stroke-width=\"1.2\"/><circle cx=\"11\" cy=\"16\" r=\"1.6\" "
     "fill=\"#232629\"/><path d=\"M7 20h8\" stroke=\"#232629\" stroke-width=\"1.5\"/></svg>"},
    // A dark screen with one round lit spot.
    {"spotlight", GLYPH_HEAD "<path fill-rule=\"evenodd\" fill=\"#232629\" d=\"M2 3h18v16H2z M16 11a5 5 0 1 "
                             "0-10 0a5 5 0 1 0 10 0z\"/>"
                             "<circle cx=\"11\" cy=\"11\" r=\"5\" fill=\"#ffe680\"/></svg>"},
    // A board on an easel: back to the whiteboard.
    {"board", GLYPH_HEAD
     "<rect x=\"2.5\" y=\"2.5\" width=\"17\" height=\"12\" fill=\"#ffffff\" stroke=\"#232629\" "
     "stroke-width=\"1.6\"/><path d=\"M5 11c2-4 4 0 6-3s3-1 5-3\" fill=\"none\" stroke=\"#1d6fd9\" "
     "stroke-width=\"1.5\"/><path d=\"M7 15l-2.5 5M15 15l2.5 5M11 15v3\" stroke=\"#232629\" "
     "stroke-width=\"1.6\"/></svg>"},
    // A blank white sheet: draw on a white page instead of the desktop.
    {"white-sheet",
     GLYPH_HEAD "<path d=\"M4 2.5h10l4 4v13H4z\" fill=\"#ffffff\" stroke=\"#232629\" stroke-width=\"1.5\"/>"
                "<path d=\"M14 2.5v4h4\" fill=\"none\" stroke=\"#232629\" stroke-width=\"1.2\"/>"
                "<path d=\"M7 15l6-6 1.5 1.5-6 6H7z\" fill=\"#232629\"/></svg>"},
    // An eraser inside a dashed outline: erase a whole drawn area.
    {"area-eraser", GLYPH_HEAD
     "<ellipse cx=\"11\" cy=\"11\" rx=\"9\" ry=\"8\" fill=\"none\" stroke=\"#232629\" stroke-width=\"1.4\" "
     "stroke-dasharray=\"2.5 2\"/><path d=\"M12.5 5.5l4 4-6 6H7.5l-2-2z\" fill=\"#232629\"/>"
     "<path d=\"M9 8.5l4 4\" stroke=\"#ffffff\" stroke-width=\"1\"/></svg>"},
    // Yes and no of the small dialog buttons, bolder than the theme's.
    {"tick",
     GLYPH_HEAD "<path d=\"M4 11.5l4.5 4.5L18 6.5\" fill=\"none\" stroke=\"#232629\" stroke-width=\"3\" "
                "stroke-linecap=\"round\" stroke-linejoin=\"round\"/></svg>"},
    {"cross", GLYPH_HEAD "<path d=\"M5.5 5.5l11 11M16.5 5.5l-11 11\" stroke=\"#232629\" stroke-width=\"3\" "
                         "stroke-linecap=\"round\"/></svg>"},
    // The bar of a minimised window.
    {"minimise", GLYPH_HEAD "<rect x=\"4\" y=\"15\" width=\"14\" height=\"3\" fill=\"#232629\"/></svg>"},
    // Grip lines of a drag handle, across and along.
    {"grip-across",
     GLYPH_HEAD "<path d=\"M6 4v14M11 4v14M16 4v14\" stroke=\"#232629\" stroke-width=\"2\"/></svg>"},
    {"grip-along",
     GLYPH_HEAD "<path d=\"M4 6h14M4 11h14M4 16h14\" stroke=\"#232629\" stroke-width=\"2\"/></svg>"},
    // A pen's tip of growing width (one per size step).
    {"dot", GLYPH_HEAD "<circle cx=\"11\" cy=\"11\" r=\"10\" fill=\"#232629\"/></svg>"},
};
#undef GLYPH_HEAD

const char* const CATEGORIES[] = {"actions",   "devices",     "places",     "apps",   "status",
                                  "mimetypes", "preferences", "categories", "emblems"};

bool read_file(const fs::path& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return static_cast<bool>(in) || in.eof();
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::string default_theme_root() {
    if (const char* env = std::getenv("ARTWORK_ICON_THEME"); env && *env) return env;
    return "/usr/share/icons/breeze";
}

int symbol_size_for(int w, int h) {
    const int room = std::min(w, h) - 6;
    if (room >= 22) return 22;
    if (room >= 16) return 16;
    return std::max(8, std::min(w, h) - 4);
}

bool symbol_svg(const std::string& theme_root, const std::string& symbol, int size, std::string& svg,
                std::string& error) {
    const std::string prefix = "glyph:";
    if (symbol.rfind(prefix, 0) == 0) {
        const std::string name = symbol.substr(prefix.size());
        for (const glyph& g : GLYPHS) {
            if (name == g.name) {
                svg = g.svg;
                return true;
            }
        }
        error = "no built-in glyph named \"" + name + "\"";
        return false;
    }
    if (symbol.empty() || symbol.find('/') != std::string::npos || symbol.find("..") != std::string::npos) {
        error = "bad icon name \"" + symbol + "\"";
        return false;
    }
    // The design size first, then the others from the nearest up.
    std::vector<int> sizes{size};
    for (int s : {22, 16, 32, 24, 48, 64})
        if (s != size) sizes.push_back(s);
    for (int s : sizes) {
        for (const char* category : CATEGORIES) {
            const fs::path file = fs::path(theme_root) / category / std::to_string(s) / (symbol + ".svg");
            std::error_code ec;
            if (!fs::is_regular_file(file, ec)) continue;
            if (!read_file(file, svg)) {
                error = "icon \"" + symbol + "\" cannot be read: " + file.string();
                return false;
            }
            return true;
        }
    }
    error = "icon \"" + symbol + "\" is not in the icon theme " + theme_root;
    return false;
}

bool render_symbol(const std::string& theme_root, const std::string& symbol, int size, unsigned rgb,
                   rgba_image& out, std::string& error) {
    std::string svg;
    if (!symbol_svg(theme_root, symbol, size, svg, error)) return false;
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%06x", rgb & 0xFFFFFF);
    replace_all(svg, THEME_TEXT, colour);
    std::string reason;
    if (!render_svg(svg, size, size, out, reason)) {
        error = "icon \"" + symbol + "\" is broken: " + reason;
        return false;
    }
    return true;
}

}  // namespace platform::art
