// Placeholder icons and the menu's side strip for the device program: plain shapes in distinct colours
// at the sizes the program uses (32 x 32 tray icons, 16 x 16 menu icons, a 20 x 190 strip), and the
// alignment window's and the wizard's pictures.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Rgba {
    std::uint8_t r, g, b, a;
};

enum class Shape { Disc, Ring, Square, Triangle, Cross, Tick, Bar };

struct IconSpec {
    const char* name;
    int size;
    Shape shape;
    Rgba colour;
};

const IconSpec ICONS[] = {
    {"Main", 32, Shape::Square, {0x3B, 0x98, 0xD3, 255}},
    {"TrayDeviceDisable", 32, Shape::Ring, {0x80, 0x80, 0x80, 255}},
    {"TrayDeviceEnable", 32, Shape::Disc, {0x2E, 0xA0, 0x43, 255}},
    {"TrayDeviceWarning", 32, Shape::Triangle, {0xF0, 0x9A, 0x1A, 255}},
    {"TrayData", 32, Shape::Disc, {0x1E, 0x6F, 0xD9, 255}},
    {"Icon0", 32, Shape::Bar, {0xE8, 0xD0, 0x30, 255}},
    {"Icon1", 32, Shape::Bar, {0xE0, 0xB8, 0x30, 255}},
    {"Icon2", 32, Shape::Bar, {0xD8, 0xA0, 0x30, 255}},
    {"Icon3", 32, Shape::Bar, {0xC0, 0xB0, 0x40, 255}},
    {"Icon4", 32, Shape::Bar, {0x90, 0xB8, 0x40, 255}},
    {"Icon5", 32, Shape::Bar, {0x60, 0xB0, 0x40, 255}},
    {"ICO_ANCHOR", 16, Shape::Cross, {0xC0, 0x30, 0x30, 255}},
    {"ICO_KEYBOARD", 16, Shape::Square, {0x50, 0x50, 0x60, 255}},
    {"ICO_PPT", 16, Shape::Square, {0xD0, 0x60, 0x20, 255}},
    {"ICO_START", 16, Shape::Triangle, {0x2E, 0xA0, 0x43, 255}},
    {"ICO_HELP", 16, Shape::Ring, {0x1E, 0x6F, 0xD9, 255}},
    {"ICO_ABOUT", 16, Shape::Disc, {0x3B, 0x98, 0xD3, 255}},
    {"ICO_QUIT", 16, Shape::Cross, {0x80, 0x20, 0x20, 255}},
    {"ICO_PPT_START_OK", 16, Shape::Tick, {0x2E, 0xA0, 0x43, 255}},
};

bool inside(Shape shape, int size, int x, int y, int stage) {
    const double c = (size - 1) / 2.0, r = size / 2.0 - 1;
    const double dx = x - c, dy = y - c, d = std::sqrt(dx * dx + dy * dy);
    switch (shape) {
        case Shape::Disc:
            return d <= r;
        case Shape::Ring:
            return d <= r && d >= r * 0.6;
        case Shape::Square:
            return x >= 1 && y >= 1 && x < size - 1 && y < size - 1 && (y % 4 != 0 || x < 2);
        case Shape::Triangle:
            return y >= 2 && std::abs(dx) <= (y - 1) / 2.0;
        case Shape::Cross:
            return std::abs(dx - dy) < 2 || std::abs(dx + dy) < 2;
        case Shape::Tick:
            return (x < size / 2 && std::abs(dy - dx - size / 6.0) < 1.6) ||
                   (x >= size / 2 - 2 && std::abs(dy + dx - size / 6.0) < 1.6);
        case Shape::Bar:
            return y >= size / 3 && y < size * 2 / 3 && x >= 2 && x < 2 + (size - 4) * (stage + 1) / 6;
    }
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
std::string icon_file(const IconSpec& spec, int stage) {
    const int n = spec.size;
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
            const bool on = inside(spec.shape, n, x, y, stage);
            out += static_cast<char>(on ? spec.colour.b : 0);
            out += static_cast<char>(on ? spec.colour.g : 0);
            out += static_cast<char>(on ? spec.colour.r : 0);
            out += static_cast<char>(on ? spec.colour.a : 0);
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

// The wizard's picture: a screen whose left and right edges the device's two red beams reach.
std::string wizard_picture() {
    return bitmap24(360, 220, [](int x, int y) {
        const bool frame = x >= 36 && x <= 324 && y >= 40 && y <= 200;
        const bool inside = x >= 40 && x <= 320 && y >= 44 && y <= 196;
        const bool device = x >= 165 && x <= 195 && y >= 6 && y <= 18;
        const bool beam = distance_to_segment(x, y, 180, 18, 42, 120) < 1.5 ||
                          distance_to_segment(x, y, 180, 18, 318, 120) < 1.5;
        const bool hit = std::hypot(x - 42, y - 120) < 5 || std::hypot(x - 318, y - 120) < 5;
        if (hit || beam) return Rgb{0xE0, 0x10, 0x10};
        if (device) return Rgb{0x40, 0x40, 0x48};
        if (inside) return Rgb{250, 250, 250};
        if (frame) return Rgb{0x30, 0x30, 0x30};
        return Rgb{0xF0, 0xF0, 0xF0};
    });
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
        const std::string name = spec.name;
        const int stage = name.rfind("Icon", 0) == 0 ? name.back() - '0' : 5;
        ok = write(dir / (name + ".ico"), icon_file(spec, stage)) && ok;
    }
    ok = write(dir / "Menu.bmp", strip_bitmap(20, 190)) && ok;
    ok = write(dir / "alignscreen.bmp", align_background()) && ok;
    ok = write(dir / "AnchorPen.bmp", anchor_bitmap()) && ok;
    ok = write(dir / "MyPaint.bmp", pen_bitmap()) && ok;
    ok = write(dir / "wizard_laser.BMP", wizard_picture()) && ok;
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
