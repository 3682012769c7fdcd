// The device program's icons and pictures at the sizes it uses: 32 x 32 tray icons whose states differ
// in shape, 16 x 16 menu icons from the desktop's icon theme, the menu's 20 x 190 side strip, and the
// alignment window's and the wizard's pictures. A symbol that is missing or broken fails the build.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/artwork/svg_art.h"
#include "platform/artwork/symbols.h"

namespace {

// Each icon is an SVG symbol: the theme's icon of that name, or one of the drawings below where the
// picture must say a state at a glance (the tray's states differ in shape, not only in colour).
struct IconSpec {
    const char* name;
    int size;
    const char* symbol;  // icon-theme name, or null for `svg`
    const char* svg;
};

#define SVG32 "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\">"
// The preparation stages fill a bar from left to right, one sixth a stage.
#define STAGE(n)                                                                       \
    SVG32                                                                              \
    "<rect x=\"2.5\" y=\"10.5\" width=\"27\" height=\"11\" rx=\"2\" fill=\"#ffffff\" " \
    "stroke=\"#505860\"/>"                                                             \
    "<rect x=\"4\" y=\"12\" width=\"" #n "\" height=\"8\" fill=\"#2ea043\"/></svg>"

const IconSpec ICONS[] = {
    // A screen with a touch on it.
    {"Main", 32, nullptr,
     SVG32 "<rect x=\"1\" y=\"1\" width=\"30\" height=\"30\" rx=\"6\" fill=\"#3b98d3\"/>"
           "<rect x=\"6\" y=\"7\" width=\"20\" height=\"14\" fill=\"#ffffff\"/>"
           "<path d=\"M12 26h8\" stroke=\"#ffffff\" stroke-width=\"2\"/>"
           "<circle cx=\"16\" cy=\"14\" r=\"3\" fill=\"#d02020\"/></svg>"},
    // Not usable: a grey circle struck through.
    {"TrayDeviceDisable", 32, nullptr,
     SVG32 "<circle cx=\"16\" cy=\"16\" r=\"12.5\" fill=\"#f0f0f0\" stroke=\"#707070\" stroke-width=\"4\"/>"
           "<path d=\"M7.5 24.5L24.5 7.5\" stroke=\"#707070\" stroke-width=\"4\"/></svg>"},
    // Ready: a green disc with a tick.
    {"TrayDeviceEnable", 32, nullptr,
     SVG32 "<circle cx=\"16\" cy=\"16\" r=\"14.5\" fill=\"#2ea043\"/>"
           "<path d=\"M8.5 16.5l5 5L24 10.5\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"4\" "
           "stroke-linecap=\"round\" stroke-linejoin=\"round\"/></svg>"},
    // Warning: an amber triangle with an exclamation mark.
    {"TrayDeviceWarning", 32, nullptr,
     SVG32 "<path d=\"M16 2L31 29H1z\" fill=\"#f09a1a\" stroke=\"#a05a00\" stroke-width=\"1.5\" "
           "stroke-linejoin=\"round\"/><path d=\"M16 10v10\" stroke=\"#202020\" stroke-width=\"3.5\"/>"
           "<circle cx=\"16\" cy=\"24.5\" r=\"2\" fill=\"#202020\"/></svg>"},
    // A finger is down: a blue dot with the rings of a touch.
    {"TrayData", 32, nullptr,
     SVG32 "<circle cx=\"16\" cy=\"16\" r=\"5\" fill=\"#1e6fd9\"/>"
           "<circle cx=\"16\" cy=\"16\" r=\"9.5\" fill=\"none\" stroke=\"#1e6fd9\" stroke-width=\"2.5\"/>"
           "<circle cx=\"16\" cy=\"16\" r=\"14\" fill=\"none\" stroke=\"#1e6fd9\" stroke-width=\"1.5\" "
           "opacity=\"0.6\"/></svg>"},
    {"Icon0", 32, nullptr, STAGE(4)},
    {"Icon1", 32, nullptr, STAGE(8)},
    {"Icon2", 32, nullptr, STAGE(12)},
    {"Icon3", 32, nullptr, STAGE(16)},
    {"Icon4", 32, nullptr, STAGE(20)},
    {"Icon5", 32, nullptr, STAGE(24)},
    // The tray menu's items.
    {"ICO_ANCHOR", 16, "crosshairs", nullptr},
    {"ICO_KEYBOARD", 16, "input-keyboard", nullptr},
    {"ICO_PPT", 16, "view-presentation", nullptr},
    {"ICO_START", 16, "media-playback-start", nullptr},
    {"ICO_HELP", 16, "help-contents", nullptr},
    {"ICO_ABOUT", 16, "help-about", nullptr},
    {"ICO_QUIT", 16, "application-exit", nullptr},
    {"ICO_PPT_START_OK", 16, "dialog-ok", nullptr},
};
#undef STAGE

bool render_icon(const IconSpec& spec, platform::art::rgba_image& img, std::string& error) {
    if (spec.symbol)
        return platform::art::render_symbol(platform::art::default_theme_root(), spec.symbol, spec.size,
                                            0x232629, img, error);
    std::string reason;
    if (platform::art::render_svg(spec.svg, spec.size, spec.size, img, reason)) return true;
    error = std::string("the drawing of ") + spec.name + " is broken: " + reason;
    return false;
}

void put16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8 & 0xFF);
}
void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// One 32-bit image in an icon file: header, directory entry, DIB header, BGRA rows bottom-up, AND mask.
std::string icon_file(const platform::art::rgba_image& img) {
    const int n = img.width;
    const int mask_row = ((n + 31) / 32) * 4;
    const std::uint32_t image_bytes = 40 + n * n * 4 + mask_row * n;
    std::string out;
    put16(out, 0);
    put16(out, 1);
    put16(out, 1);
    out += static_cast<char>(n);
    out += static_cast<char>(n);
    out += '\0';
    out += '\0';
    put16(out, 1);
    put16(out, 32);
    put32(out, image_bytes);
    put32(out, 22);
    put32(out, 40);
    put32(out, n);
    put32(out, 2 * n);
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);
    put32(out, n * n * 4);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (int y = n - 1; y >= 0; --y) {
        for (int x = 0; x < n; ++x) {
            const std::uint8_t* p = &img.rgba[(std::size_t(y) * n + x) * 4];
            out += static_cast<char>(p[2]);
            out += static_cast<char>(p[1]);
            out += static_cast<char>(p[0]);
            out += static_cast<char>(p[3]);
        }
    }
    out.append(static_cast<std::size_t>(mask_row * n), '\0');  // alpha decides; the mask shows all
    return out;
}

struct Rgb {
    int r, g, b;
};

// 24-bit bottom-up BMP of `width` x `height`, each pixel from `pixel(x, y)` (y from the top).
template <typename Pixel>
std::string bitmap24(int width, int height, Pixel pixel) {
    const int row = (width * 3 + 3) / 4 * 4;
    std::string out = "BM";
    put32(out, 54 + row * height);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, width);
    put32(out, height);
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, row * height);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = pixel(x, y);
            out += static_cast<char>(c.b);
            out += static_cast<char>(c.g);
            out += static_cast<char>(c.r);
        }
        out.append(static_cast<std::size_t>(row - width * 3), '\0');
    }
    return out;
}

// A vertical gradient in the program's blue.
std::string strip_bitmap(int width, int height) {
    return bitmap24(width, height, [height](int, int y) {
        const int t = (height - 1 - y) * 255 / height;
        return Rgb{0x20 + t * 0x1B / 255, 0x60 + t * 0x38 / 255, 0xD3};
    });
}

double distance_to_segment(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const double ex = ax + t * dx - px, ey = ay + t * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}

// The alignment window's background: a pale blue-grey, a little darker towards the bottom.
std::string align_background() {
    return bitmap24(640, 400, [](int, int y) {
        return Rgb{236 - y * 30 / 400, 240 - y * 24 / 400, 246 - y * 16 / 400};
    });
}

// The anchor, 71 x 71, its hot spot at (38, 37): a red ring and cross hair on the background's colour.
std::string anchor_bitmap() {
    return bitmap24(71, 71, [](int x, int y) {
        const double dx = x - 38, dy = y - 37, d = std::sqrt(dx * dx + dy * dy);
        const bool ring = std::abs(d - 24) < 1.6;
        const bool hair = (std::abs(dx) < 0.6 || std::abs(dy) < 0.6) && d < 33 && d > 4;
        const bool dot = d < 2.5;
        if (ring || hair || dot) return Rgb{0xD0, 0x20, 0x20};
        return Rgb{232, 237, 244};
    });
}

// The pen sprite: the image (a stylus on black, its tip at the top left) at x 0, its mask (black where
// the stylus is, white elsewhere) at x 55; each half 55 x 51. Drawn at the target, the tip touches it.
std::string pen_bitmap() {
    return bitmap24(110, 51, [](int x, int y) {
        const bool mask_half = x >= 55;
        const int px = mask_half ? x - 55 : x;
        const bool on = distance_to_segment(px, y, 9, 9, 46, 44) < 4.5;
        const bool tip = distance_to_segment(px, y, 1, 1, 7, 7) < 2.0;
        if (mask_half) return (on || tip) ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
        if (tip) return Rgb{0x30, 0x30, 0x30};
        return on ? Rgb{0x1E, 0x6F, 0xD9} : Rgb{0, 0, 0};
    });
}

// The wizard's picture: the device above the screen spreads its two red beams down along the glass;
// they must meet the screen's left and right edges where the red rings and arrows point.
const char* const WIZARD_SVG =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 360 220\">"
    "<rect width=\"360\" height=\"220\" fill=\"#f0f0f0\"/>"
    "<rect x=\"36\" y=\"40\" width=\"288\" height=\"160\" fill=\"#fafafa\" stroke=\"#303030\" "
    "stroke-width=\"5\"/>"
    "<path d=\"M180 20L40 120L40 196L320 196L320 120z\" fill=\"#e01010\" opacity=\"0.08\"/>"
    "<path d=\"M180 20L40 120M180 20L320 120\" stroke=\"#e01010\" stroke-width=\"2.5\"/>"
    "<rect x=\"160\" y=\"4\" width=\"40\" height=\"16\" rx=\"3\" fill=\"#404048\"/>"
    "<circle cx=\"180\" cy=\"15\" r=\"3\" fill=\"#e01010\"/>"
    "<circle cx=\"40\" cy=\"120\" r=\"8\" fill=\"none\" stroke=\"#e01010\" stroke-width=\"3\"/>"
    "<circle cx=\"320\" cy=\"120\" r=\"8\" fill=\"none\" stroke=\"#e01010\" stroke-width=\"3\"/>"
    "<path d=\"M4 120h18M14 112l10 8-10 8\" fill=\"none\" stroke=\"#e01010\" stroke-width=\"4\" "
    "stroke-linejoin=\"round\"/>"
    "<path d=\"M356 120h-18M346 112l-10 8 10 8\" fill=\"none\" stroke=\"#e01010\" stroke-width=\"4\" "
    "stroke-linejoin=\"round\"/></svg>";

bool wizard_picture(std::string& bmp) {
    platform::art::rgba_image img;
    std::string reason;
    if (!platform::art::render_svg(WIZARD_SVG, 360, 220, img, reason)) {
        std::fprintf(stderr, "shellres: the wizard's picture does not draw: %s\n", reason.c_str());
        return false;
    }
    bmp = bitmap24(360, 220, [&img](int x, int y) {
        const std::uint8_t* p = &img.rgba[(std::size_t(y) * 360 + x) * 4];
        const int a = p[3];
        return Rgb{(p[0] * a + 255 * (255 - a)) / 255, (p[1] * a + 255 * (255 - a)) / 255,
                   (p[2] * a + 255 * (255 - a)) / 255};
    });
    return true;
}

bool write(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: shellres <output folder>\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    bool ok = true;
    for (const IconSpec& spec : ICONS) {
        platform::art::rgba_image img;
        std::string error;
        if (!render_icon(spec, img, error)) {
            std::fprintf(stderr, "shellres: cannot make %s.ico: %s\n", spec.name, error.c_str());
            return 1;
        }
        ok = write(dir / (std::string(spec.name) + ".ico"), icon_file(img)) && ok;
    }
    ok = write(dir / "Menu.bmp", strip_bitmap(20, 190)) && ok;
    ok = write(dir / "alignscreen.bmp", align_background()) && ok;
    ok = write(dir / "AnchorPen.bmp", anchor_bitmap()) && ok;
    ok = write(dir / "MyPaint.bmp", pen_bitmap()) && ok;
    std::string wizard;
    if (!wizard_picture(wizard)) return 1;
    ok = write(dir / "wizard_laser.BMP", wizard) && ok;
    // The settings file a fresh install starts from: the program's defaults, except that the language
    // follows the system's until the user's first start stores the one chosen. Never overwritten.
    const std::filesystem::path settings = dir.parent_path() / "ini.config";
    if (!std::filesystem::exists(settings, ec)) {
        ok = write(settings,
                   "[System "
                   "Config]\nRunApplicationAfterSystemBoot=0\nPopAssistentToolAferPPTRun=0\nLanguage=-1\n"
                   "DetectDPILeft=0\nDetectDPITop=0\nDetectDPIRight=0\nDetectDPIBottom=0\nDisplayMode=0\n"
                   "helpdoc=help.doc\nVersion=V4.3.4.5\n\n[DetectPoint]\nLastPointNum=9\n") &&
             ok;
    }
    if (!ok) std::fprintf(stderr, "shellres: cannot write into %s\n", dir.c_str());
    return ok ? 0 : 1;
}
