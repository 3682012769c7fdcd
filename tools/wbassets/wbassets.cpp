// Writes the whiteboard's install tree below a root folder: the resource folders, "zr_conf.ini",
// "cd.lst" and one "c_main.xml" per language.
//   wbassets <root> [--older]   (--older: the older program's tree, with its own page-list hints)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "board/tools/tool_cursors.h"
#include "raster/dib/packed_dib.h"
#include "raster/formats/image_files.h"
#include "tools/wbassets/wb_skins.h"
#include "tools/wbassets/wb_texts.h"

namespace fs = std::filesystem;

namespace {

std::string escape(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        switch (*p) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += *p;
        }
    }
    return out;
}

std::vector<wbassets::TextEntry> texts_of(bool older) {
    std::vector<wbassets::TextEntry> texts(std::begin(wbassets::TEXTS), std::end(wbassets::TEXTS));
    if (!older) return texts;
    for (const wbassets::TextEntry& e : wbassets::OLDER_TEXTS) {
        auto same = [&](const wbassets::TextEntry& t) {
            return std::string(t.section) == e.section && std::string(t.key) == e.key;
        };
        auto it = std::find_if(texts.begin(), texts.end(), same);
        if (it != texts.end()) {
            *it = e;
            continue;
        }
        auto last = std::find_if(texts.rbegin(), texts.rend(), [&](const wbassets::TextEntry& t) {
            return std::string(t.section) == e.section;
        });
        texts.insert(last.base(), e);
    }
    return texts;
}

std::string text_file(bool older) {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<kest>\r\n";
    const char* open = nullptr;
    for (const wbassets::TextEntry& e : texts_of(older)) {
        if (!open || std::string(open) != e.section) {
            if (open) out += std::string("  </") + open + ">\r\n";
            open = e.section;
            out += std::string("  <") + open + ">\r\n";
        }
        out += std::string("    <") + e.key + ">" + escape(e.english) + "</" + e.key + ">\r\n";
    }
    if (open) out += std::string("  </") + open + ">\r\n";
    out += "</kest>\r\n";
    return out;
}

// Writes only when the content differs, so that a rebuild leaves the files' times alone.
bool write_if_changed(const fs::path& path, const std::string& content) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (old == content) return true;
        }
    }
    const fs::path temp = path.string() + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out) return false;
    }
    fs::rename(temp, path, ec);
    return !ec;
}

// ---- placeholder skins

using raster::packed_dib;

// "Rdlg\msg\ok.jpg" -> RES/dlg/msg/ok.jpg below the root.
fs::path resource_file(const fs::path& root, const char* name) {
    std::string folder;
    switch (name[0]) {
        case 'B':
            folder = "BIN/";
            break;
        case 'F':
            folder = "FILE/";
            break;
        case 'G':
            folder = "GLIB/";
            break;
        case 'M':
            folder = "MEDIA/";
            break;
        case 'R':
            folder = "RES/";
            break;
        case 'T':
            folder = "TEMP/";
            break;
        case 'W':
            folder = "WORK/";
            break;
        default:
            break;
    }
    std::string rest = name + 1;
    for (char& c : rest) c = c == '\\' ? '/' : c;
    return root / (folder + rest);
}

void put(packed_dib* dib, int x, int y, raster::COLORREF c) {
    if (std::uint8_t* p = raster::dib_pixel_ptr(dib, x, y)) {
        if (raster::dib_bytes_per_pixel(dib) == 1) {
            p[0] = std::uint8_t(c);
        } else {
            p[0] = raster::blue_of(c);
            p[1] = raster::green_of(c);
            p[2] = raster::red_of(c);
        }
    }
}

raster::COLORREF mix(raster::COLORREF a, raster::COLORREF b, double t) {
    auto m = [&](std::uint8_t x, std::uint8_t y) { return std::uint8_t(x + (y - x) * t); };
    return raster::rgb(m(raster::red_of(a), raster::red_of(b)), m(raster::green_of(a), raster::green_of(b)),
                       m(raster::blue_of(a), raster::blue_of(b)));
}

// Inside a rounded rectangle of w x h with corner radius r.
bool in_rounded(int x, int y, int w, int h, int r) {
    const int cx = x < r ? r : (x >= w - r ? w - r - 1 : x);
    const int cy = y < r ? r : (y >= h - r ? h - r - 1 : y);
    const int dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= r * r;
}

raster::COLORREF hue(std::size_t seed) {
    static const raster::COLORREF colours[] = {raster::rgb(200, 40, 40),  raster::rgb(40, 140, 40),
                                               raster::rgb(40, 70, 200),  raster::rgb(200, 130, 0),
                                               raster::rgb(140, 40, 170), raster::rgb(0, 140, 150)};
    return colours[seed % 6];
}

// One frame of a button: normal, hover steps, pressed or disabled, so that a screenshot tells them apart.
void draw_button_frame(packed_dib* pic, packed_dib* mask, int x0, int w, int h, int j, int per_look, int look,
                       std::size_t seed, bool dots, bool with_glyph = true) {
    enum { Normal, Hover, Pressed, Disabled } kind = Normal;
    if (per_look == 2)
        kind = j == 1 ? Pressed : Normal;
    else if (per_look >= 3)
        kind = j == 0 ? Normal : j == per_look - 1 ? Disabled : j == per_look - 2 ? Pressed : Hover;
    raster::COLORREF face = raster::rgb(240, 240, 240), border = raster::rgb(96, 96, 96), glyph = hue(seed);
    if (kind == Hover) face = mix(face, raster::rgb(255, 236, 150), double(j) / std::max(1, per_look - 2));
    if (kind == Pressed) face = raster::rgb(144, 184, 232), border = raster::rgb(32, 64, 128);
    if (kind == Disabled)
        face = raster::rgb(200, 200, 200), border = raster::rgb(160, 160, 160),
        glyph = raster::rgb(168, 168, 168);
    const int r = std::max(1, std::min(w, h) / 6);
    const int shift = kind == Pressed ? 1 : 0;
    const int gx = w / 2 + shift, gy = h / 2 + shift;
    const int gr = dots ? 1 + j * std::max(1, std::min(w, h) / 16) : std::max(2, std::min(w, h) / 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool inside = in_rounded(x, y, w, h, r);
            const bool edge = inside && (!in_rounded(x - 1, y, w, h, r) || !in_rounded(x + 1, y, w, h, r) ||
                                         !in_rounded(x, y - 1, w, h, r) || !in_rounded(x, y + 1, w, h, r));
            raster::COLORREF c = edge ? border : face;
            const int dx = x - gx, dy = y - gy;
            const bool in_glyph =
                look == 0 ? dx * dx + dy * dy <= gr * gr : (std::abs(dx) <= gr && std::abs(dy) <= gr);
            if (inside && !edge && in_glyph && with_glyph) c = glyph;
            put(pic, x0 + x, y, inside ? c : raster::rgb(255, 255, 255));
            if (mask) put(mask, x0 + x, y, inside ? 255 : 0);
        }
    }
}

bool encode(const fs::path& file, const packed_dib* dib) {
    std::string bytes;
    const std::string ext = file.extension().string();
    const bool ok =
        (ext == ".jpg") ? raster::img_encode_jpeg(dib, bytes) : raster::img_encode_bmp(dib, bytes);
    return ok && write_if_changed(file, bytes);
}

// The darker header strip of a panel. The drawn dialogs write their titles into it, down to y 35 (message)
// and 43 (colour), so theirs reach a few pixels below that.
int header_height(const std::string& picture) {
    if (picture == "Rdlg\\msg\\back.jpg") return 40;
    if (picture == "Rdlg\\color\\back.jpg") return 48;
    return 24;
}

bool make_skin(const fs::path& root, const wbassets::SkinEntry& e, std::size_t seed) {
    const int w = e.frame_width * e.frames, h = e.height;
    packed_dib* pic = raster::dib_create(w, h, true, 0xFFFFFF);
    packed_dib* mask = e.mask ? raster::dib_create(w, h, false, 0) : nullptr;
    packed_dib* zone = e.zone ? raster::dib_create(w, h, false, 0) : nullptr;
    if (!pic || (e.mask && !mask) || (e.zone && !zone)) return false;
    switch (e.style) {
        case wbassets::SkinStyle::Panel: {
            const int r = std::min(10, std::min(w, h) / 4);
            const int header = header_height(e.picture);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const bool inside = in_rounded(x, y, w, h, r);
                    const bool edge =
                        inside && (x < 2 || y < 2 || x >= w - 2 || y >= h - 2 ||
                                   !in_rounded(x - 2, y, w, h, r) || !in_rounded(x + 2, y, w, h, r));
                    raster::COLORREF c = y < header ? raster::rgb(176, 196, 216) : raster::rgb(221, 230, 238);
                    if (edge) c = raster::rgb(80, 96, 112);
                    put(pic, x, y, inside ? c : raster::rgb(255, 255, 255));
                    if (mask) put(mask, x, y, inside ? 255 : 0);
                    if (zone) put(zone, x, y, inside ? 255 : 0);
                }
            }
            break;
        }
        case wbassets::SkinStyle::Button: {
            const int per_look = e.frames / std::max(1, e.looks);
            const bool dots = e.frames == 7;
            // The program writes its caption into the dialog caption strip: no glyph under the text.
            const bool caption = std::string(e.picture) == "Rdlg\\msg\\but.jpg";
            for (int i = 0; i < e.frames; ++i)
                draw_button_frame(pic, mask, i * e.frame_width, e.frame_width, h, i % per_look, per_look,
                                  i / per_look, seed, dots, !caption);
            break;
        }
        case wbassets::SkinStyle::Thumb:
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = (y + 0.5 - h / 2.0) / (h / 2.0);
                    const bool inside = dx * dx + dy * dy <= 1.0;
                    put(pic, x, y, inside ? raster::rgb(48, 80, 160) : raster::rgb(255, 255, 255));
                    if (mask) put(mask, x, y, inside ? 255 : 0);
                }
            }
            break;
        case wbassets::SkinStyle::Cursor: {
            // A cross centred on the hot spot of the tool cursor table, in each frame; darker while held.
            // A hot spot near the frame's edge would cut the cross: a slanted bar from the spot towards
            // the middle instead, the shape of a pen with its tip on the spot.
            // The empty cursor stays blank.
            const std::string name(e.picture);
            const board::tool_cursor_entry* spot = nullptr;
            for (const board::tool_cursor_entry& c : board::TOOL_CURSORS)
                if (std::string(c.name) != "empty" && name == std::string("Rcursor\\") + c.name + ".jpg")
                    spot = &c;
            const bool near_edge = spot && (spot->hot_x < 7 || spot->hot_y < 7 ||
                                            spot->hot_x > e.frame_width - 8 || spot->hot_y > h - 8);
            for (int f = 0; f < e.frames; ++f) {
                const int x0 = f * e.frame_width;
                for (int y = 0; y < h; ++y) {
                    for (int x = 0; x < e.frame_width; ++x) {
                        const int dx = spot ? std::abs(x - spot->hot_x) : 99,
                                  dy = spot ? std::abs(y - spot->hot_y) : 99;
                        bool inside = (dx <= 1 && dy <= 7) || (dy <= 1 && dx <= 7);
                        if (near_edge) {
                            // Distance from the segment spot..middle, in pixels.
                            const double ax = spot->hot_x, ay = spot->hot_y;
                            const double bx = e.frame_width / 2.0, by = h / 2.0;
                            const double vx = bx - ax, vy = by - ay;
                            const double t =
                                std::clamp(((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
                            const double ex = x - (ax + t * vx), ey = y - (ay + t * vy);
                            inside = ex * ex + ey * ey <= (t < 0.15 ? 1.0 : 2.6);
                        }
                        const raster::COLORREF ink =
                            f == 0 ? raster::rgb(48, 80, 160) : raster::rgb(16, 32, 96);
                        put(pic, x0 + x, y, inside ? ink : raster::rgb(255, 255, 255));
                        if (mask) put(mask, x0 + x, y, inside ? 255 : 0);
                    }
                }
            }
            break;
        }
        case wbassets::SkinStyle::ColourTable:
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const double t = 6.0 * x / w;
                    const int k = int(t);
                    const double f = t - k;
                    double rgb[3];
                    const double up = f, down = 1 - f;
                    const double table[6][3] = {{1, up, 0},   {down, 1, 0}, {0, 1, up},
                                                {0, down, 1}, {up, 0, 1},   {1, 0, down}};
                    for (int c = 0; c < 3; ++c) rgb[c] = table[k % 6][c];
                    const double light = 1.0 - double(y) / (h - 1);
                    auto channel = [&](double v) {
                        return std::uint8_t(light > 0.5 ? 255 * (v + (1 - v) * (light - 0.5) * 2)
                                                        : 255 * v * light * 2);
                    };
                    put(pic, x, y, raster::rgb(channel(rgb[0]), channel(rgb[1]), channel(rgb[2])));
                }
            }
            break;
    }
    bool ok = encode(resource_file(root, e.picture), pic);
    if (mask) ok = encode(resource_file(root, e.mask), mask) && ok;
    if (zone) ok = encode(resource_file(root, e.zone), zone) && ok;
    raster::dib_free(pic);
    raster::dib_free(mask);
    raster::dib_free(zone);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const bool older = argc == 3 && std::string(argv[2]) == "--older";
    if (argc != 2 && !older) {
        std::fprintf(stderr, "usage: wbassets <root> [--older]\n");
        return 2;
    }
    const fs::path root = argv[1];
    std::error_code ec;
    for (const char* folder : wbassets::FOLDERS) {
        fs::create_directories(root / folder, ec);
        if (ec) {
            std::fprintf(stderr, "wbassets: cannot create %s\n", (root / folder).c_str());
            return 1;
        }
    }
    bool ok = write_if_changed(root / "zr_conf.ini", wbassets::CONF_INI);
    std::string list;
    for (const char* folder : wbassets::FOLDERS) list += std::string(folder) + "\r\n";
    for (const char* language : wbassets::LANGUAGES) list += std::string("LAN/") + language + "\r\n";
    ok = write_if_changed(root / "cd.lst", list) && ok;
    const std::string texts = text_file(older);
    for (const char* language : wbassets::LANGUAGES)
        ok = write_if_changed(root / "LAN" / language / "c_main.xml", texts) && ok;
    for (std::size_t i = 0; i < wbassets::SKIN_COUNT; ++i) {
        if (!make_skin(root, wbassets::SKINS[i], i)) {
            std::fprintf(stderr, "wbassets: cannot make %s\n", wbassets::SKINS[i].picture);
            ok = false;
        }
    }
    if (!ok) {
        std::fprintf(stderr, "wbassets: cannot write below %s\n", root.c_str());
        return 1;
    }
    return 0;
}
