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
#include "platform/artwork/symbols.h"
#include "raster/dib/packed_dib.h"
#include "raster/formats/image_files.h"
#include "tools/wbassets/wb_skins.h"
#include "tools/wbassets/wb_symbols.h"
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

// The faces of the generated panels: their header strip and their body.
const raster::COLORREF PANEL_HEADER = raster::rgb(176, 196, 216);
const raster::COLORREF PANEL_BODY = raster::rgb(221, 230, 238);

// What shows around a button's rounded corners: a strip without a mask is copied whole onto its panel,
// so its corners take the colour of the panel behind it (the hide buttons sit in the header).
raster::COLORREF corner_colour(const std::string& picture) {
    return picture.find("\\hide.jpg") != std::string::npos ? PANEL_HEADER : PANEL_BODY;
}

enum class FrameKind { Normal, Lit, Pressed, Disabled };

// What a frame of a strip shows (Part order within one look): 0 at rest, the hover steps lighting up,
// the pressed (selected) frame second to last and the disabled one last; two-frame strips are off and on.
FrameKind frame_kind(int j, int per_look) {
    if (per_look == 2) return j == 1 ? FrameKind::Pressed : FrameKind::Normal;
    if (per_look < 3 || j == 0) return FrameKind::Normal;
    if (j == per_look - 1) return FrameKind::Disabled;
    if (j == per_look - 2) return FrameKind::Pressed;
    return FrameKind::Lit;
}

// Straight-alpha RGBA drawn over the picture at (x0, y0), faded by `opacity`.
void blend(packed_dib* pic, const platform::art::rgba_image& img, int x0, int y0, double opacity, int clip_x0,
           int clip_x1) {
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const int px = x0 + x, py = y0 + y;
            if (px < clip_x0 || px >= clip_x1) continue;
            const std::uint8_t* s = &img.rgba[(std::size_t(y) * img.width + x) * 4];
            const double a = s[3] / 255.0 * opacity;
            if (a <= 0) continue;
            std::uint8_t* d = raster::dib_pixel_ptr(pic, px, py);
            if (!d) continue;
            d[0] = std::uint8_t(d[0] + (s[2] - d[0]) * a);
            d[1] = std::uint8_t(d[1] + (s[1] - d[1]) * a);
            d[2] = std::uint8_t(d[2] + (s[0] - d[2]) * a);
        }
    }
}

struct frame_job {
    int x0, w, h;
    int j, per_look;
    const char* symbol;       // null: a face only (the caption strip)
    int dot_step;             // >= 0: a pen-size dot of this step instead of the state look
    bool mode_frames;         // the frames are modes at rest (the last one disabled), not button states
    raster::COLORREF corner;  // outside the rounded face
};

// One frame of a button: a face that tells rest, lit, pressed and disabled apart, and its symbol.
bool draw_button_frame(packed_dib* pic, packed_dib* mask, const frame_job& f, std::string& error) {
    FrameKind kind = f.dot_step >= 0 ? FrameKind::Normal : frame_kind(f.j, f.per_look);
    if (f.mode_frames) kind = f.j == f.per_look - 1 ? FrameKind::Disabled : FrameKind::Normal;
    raster::COLORREF top = raster::rgb(252, 252, 252), bottom = raster::rgb(222, 226, 232),
                     border = raster::rgb(110, 120, 132);
    unsigned ink = 0x232629;
    double ink_opacity = 1.0;
    if (kind == FrameKind::Lit) {
        const double t = f.per_look > 3 ? double(f.j) / std::max(1, f.per_look - 3) : 1.0;
        top = mix(top, raster::rgb(255, 246, 200), std::min(1.0, t));
        bottom = mix(bottom, raster::rgb(255, 204, 80), std::min(1.0, t));
        border = mix(border, raster::rgb(196, 128, 0), std::min(1.0, t));
    } else if (kind == FrameKind::Pressed) {
        top = raster::rgb(70, 140, 220), bottom = raster::rgb(26, 84, 170), border = raster::rgb(12, 40, 100);
        ink = 0xFFFFFF;
    } else if (kind == FrameKind::Disabled) {
        top = bottom = raster::rgb(218, 218, 218), border = raster::rgb(178, 178, 178);
        ink = 0x8C8C8C;
        ink_opacity = 0.55;
    }
    const int w = f.w, h = f.h;
    const int r = std::max(1, std::min(w, h) / 6);
    for (int y = 0; y < h; ++y) {
        const raster::COLORREF face = mix(top, bottom, h > 1 ? double(y) / (h - 1) : 0.0);
        for (int x = 0; x < w; ++x) {
            const bool inside = in_rounded(x, y, w, h, r);
            const bool edge = inside && (!in_rounded(x - 1, y, w, h, r) || !in_rounded(x + 1, y, w, h, r) ||
                                         !in_rounded(x, y - 1, w, h, r) || !in_rounded(x, y + 1, w, h, r));
            put(pic, f.x0 + x, y, inside ? (edge ? border : face) : f.corner);
            if (mask) put(mask, f.x0 + x, y, inside ? 255 : 0);
        }
    }
    if (!f.symbol) return true;
    int size = platform::art::symbol_size_for(w, h);
    if (f.dot_step >= 0)
        size = std::min(std::min(w, h) - 4, 3 + f.dot_step * std::max(2, std::min(w, h) / 8));
    platform::art::rgba_image img;
    if (!platform::art::render_symbol(platform::art::default_theme_root(), f.symbol, size, ink, img, error))
        return false;
    const int shift = kind == FrameKind::Pressed ? 1 : 0;
    blend(pic, img, f.x0 + (w - size) / 2 + shift, (h - size) / 2 + shift, ink_opacity, f.x0, f.x0 + w);
    return true;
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
    if (picture == "Rfun\\spot\\back.jpg") return 13;  // its radius strip only; the buttons sit below
    return 24;
}

// A groove the slider's thumb runs in, from x0 to x1 on the line y.
void draw_track(packed_dib* pic, int x0, int x1, int y) {
    for (int x = x0; x <= x1; ++x) {
        for (int dy = -2; dy <= 2; ++dy) {
            const bool edge = dy == -2 || dy == 2 || x == x0 || x == x1;
            put(pic, x, y + dy, edge ? raster::rgb(110, 120, 132) : raster::rgb(250, 250, 250));
        }
    }
}

// Words and marks that belong to a panel's picture: the colour dialog's channel letters beside its
// three boxes, the pen-size slider's groove, the spotlight strip's groove.
bool draw_panel_details(packed_dib* pic, const std::string& picture, std::string& error) {
    if (picture == "Rdlg\\color\\back.jpg") {
        // The boxes stand at x 49, y 55 / 72 / 89, 35 x 14.
        const char* letters[3] = {"R", "G", "B"};
        const unsigned colours[3] = {0xB01818, 0x187818, 0x1838B8};
        for (int i = 0; i < 3; ++i) {
            platform::art::text_style style;
            style.pixel_size = 13;
            style.rgb = colours[i];
            platform::art::rgba_image img;
            std::string reason;
            if (!platform::art::render_text(letters[i], style, 14, 14, img, reason)) {
                error = std::string("the label ") + letters[i] + " does not draw: " + reason;
                return false;
            }
            blend(pic, img, 33, 55 + 17 * i, 1.0, 0, raster::dib_width(pic));
        }
    } else if (picture == "Rwin\\fun\\back1.jpg") {
        draw_track(pic, 24, 104, 268);  // the thumb's centre runs 31 .. 97 on y 268
    } else if (picture == "Rfun\\spot\\back.jpg") {
        draw_track(pic, 19, 232, 7);
    }
    return true;
}

bool make_skin(const fs::path& root, const wbassets::SkinEntry& e, std::string& error) {
    const int w = e.frame_width * e.frames, h = e.height;
    packed_dib* pic = raster::dib_create(w, h, true, 0xFFFFFF);
    packed_dib* mask = e.mask ? raster::dib_create(w, h, false, 0) : nullptr;
    packed_dib* zone = e.zone ? raster::dib_create(w, h, false, 0) : nullptr;
    if (!pic || (e.mask && !mask) || (e.zone && !zone)) {
        error = std::string("out of memory for ") + e.picture;
        raster::dib_free(pic);
        raster::dib_free(mask);
        raster::dib_free(zone);
        return false;
    }
    bool ok = true;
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
                    raster::COLORREF c = y < header ? PANEL_HEADER : PANEL_BODY;
                    if (edge) c = raster::rgb(80, 96, 112);
                    put(pic, x, y, inside ? c : raster::rgb(255, 255, 255));
                    if (mask) put(mask, x, y, inside ? 255 : 0);
                    if (zone) put(zone, x, y, inside ? 255 : 0);
                }
            }
            ok = draw_panel_details(pic, e.picture, error);
            break;
        }
        case wbassets::SkinStyle::Button: {
            const int per_look = e.frames / std::max(1, e.looks);
            // The program writes its captions into the dialog caption strip: a face without a symbol.
            const bool caption = std::string(e.picture) == "Rdlg\\msg\\but.jpg";
            const wbassets::SymbolEntry* symbols = wbassets::symbol_of(e.picture);
            if (!caption && !symbols) {
                error = std::string("no symbol is given for ") + e.picture;
                ok = false;
                break;
            }
            // The pen-size strip's frames are its size steps, each a larger dot.
            const bool dots = e.frames == 7;
            for (int i = 0; i < e.frames && ok; ++i) {
                const int look = i / per_look;
                const char* symbol = nullptr;
                if (symbols) {
                    symbol = symbols->frames[0] ? symbols->frames[std::min(i, 2)]
                                                : symbols->looks[look < 2 && symbols->looks[look] ? look : 0];
                }
                const frame_job job{i * e.frame_width,
                                    e.frame_width,
                                    h,
                                    i % per_look,
                                    per_look,
                                    symbol,
                                    dots ? i : -1,
                                    symbols && symbols->frames[0],
                                    corner_colour(e.picture)};
                ok = draw_button_frame(pic, mask, job, error);
            }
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
    if (ok) {
        ok = encode(resource_file(root, e.picture), pic);
        if (!ok) error = std::string("cannot write ") + e.picture;
    }
    if (ok && mask && !encode(resource_file(root, e.mask), mask)) ok = false, error = "cannot write its mask";
    if (ok && zone && !encode(resource_file(root, e.zone), zone)) ok = false, error = "cannot write its zone";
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
        std::string error;
        if (!make_skin(root, wbassets::SKINS[i], error)) {
            std::fprintf(stderr, "wbassets: cannot make %s: %s\n", wbassets::SKINS[i].picture, error.c_str());
            ok = false;
        }
    }
    if (!ok) {
        std::fprintf(stderr, "wbassets: cannot write below %s\n", root.c_str());
        return 1;
    }
    return 0;
}
