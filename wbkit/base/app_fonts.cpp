#include "wbkit/base/app_fonts.h"

#include <string>

#include "raster/dib/packed_dib.h"
#include "wbkit/base/app_containers.h"
#include "wbkit/base/app_system.h"

namespace {

constexpr int ROLE_FONT_COUNT = 6;
app_font g_fonts[ROLE_FONT_COUNT];
bool g_fonts_made = false;

const app_font DEFAULT_FONT{"", 16, 400};

bool same_face(const std::string& a, const char* b) {
    // At most 127 characters take part in the comparison.
    const std::string left = a.substr(0, APP_FACE_CHARS - 1);
    const std::string right = std::string(b).substr(0, APP_FACE_CHARS - 1);
    return app_equal_nocase(left.c_str(), right.c_str());
}

platform::wb::MutableRows rows_of(raster::packed_dib* dib) {
    if (raster::dib_bytes_per_pixel(dib) != 3) return {};
    return platform::wb::MutableRows{raster::dib_width(dib), raster::dib_height(dib), raster::dib_stride(dib),
                                     raster::dib_bits(dib)};
}

platform::wb::Rect to_rect(const app_rect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

}  // namespace

void app_make_role_fonts(const app_logfont& base) {
    const std::string face = base.face;
    g_fonts[0] = {face, 16, 400};
    g_fonts[1] = {face, 14, 400};
    g_fonts[2] = {face, 18, 700};
    g_fonts[3] = {face, 24, 700};
    g_fonts[4] = {face, 14, 700};
    g_fonts[5] = {"Arial", 15, 700};
    g_fonts_made = true;
}

void app_free_role_fonts() {
    for (app_font& f : g_fonts) f = app_font{};
    g_fonts_made = false;
}

const app_font* app_font_at(int index) {
    if (!g_fonts_made || index < 0 || index >= ROLE_FONT_COUNT) return nullptr;
    return &g_fonts[index];
}

const app_font* app_font_by_role(const char* name) {
    if (!g_fonts_made || !name) return nullptr;
    if (app_equal_nocase(name, "normal") || app_equal_nocase(name, "menu") || app_equal_nocase(name, "info"))
        return &g_fonts[0];
    if (app_equal_nocase(name, "number")) return &g_fonts[5];
    if (app_equal_nocase(name, "title")) return &g_fonts[2];
    if (app_equal_nocase(name, "button")) return &g_fonts[4];
    return nullptr;
}

int app_find_font(const char* face, app_logfont& logfont) {
    platform::wb::System* system = app_system();
    if (!system || !face || !*face) return 0;
    for (const std::string& family : system->fonts().families()) {
        if (same_face(family, face)) {
            logfont = app_logfont{};
            app_copy_bounded(logfont.face, sizeof logfont.face, family.c_str());
            return 1;
        }
    }
    return 0;
}

int app_parse_font_list(const char* text, app_logfont& logfont, char* face_out, std::size_t face_size) {
    logfont = app_logfont{};
    if (face_out && face_size) face_out[0] = '\0';
    app_para list(",");
    list.split(text);
    for (int i = 0; i < list.count; ++i) {
        // Faces in the list may carry spaces around the commas.
        std::string face = list.parts[i];
        while (!face.empty() && face.front() == ' ') face.erase(face.begin());
        while (!face.empty() && face.back() == ' ') face.pop_back();
        if (face.empty()) continue;
        if (app_find_font(face.c_str(), logfont)) {
            if (face_out) app_copy_bounded(face_out, face_size, logfont.face);
            return 1;
        }
    }
    logfont = app_logfont{};
    return 0;
}

int app_text_width(const char* text, const app_font* font) {
    platform::wb::System* system = app_system();
    if (!system || !text) return 0;
    return system->fonts().text_extent(font ? *font : DEFAULT_FONT, text).width;
}

int app_text_height(const char* text, const app_font* font) {
    platform::wb::System* system = app_system();
    if (!system || !text) return 0;
    return system->fonts().text_extent(font ? *font : DEFAULT_FONT, text).height;
}

void app_draw_text(raster::packed_dib* dib, const char* text, const app_rect& rect, const app_font* font,
                   app_colorref colour) {
    platform::wb::System* system = app_system();
    const platform::wb::MutableRows rows = rows_of(dib);
    if (!system || !text || !*text || !rows.rows) return;
    const app_font& f = font ? *font : DEFAULT_FONT;
    const bool narrower = system->fonts().text_extent(f, text).width < rect.width();
    system->fonts().draw_text(rows, to_rect(rect), text, f, colour,
                              narrower ? platform::wb::TextAlign::Centre : platform::wb::TextAlign::Left);
}

void app_draw_text_centred(const app_rect& rect, const char* text, raster::packed_dib* dib,
                           const app_font* font, app_colorref colour) {
    platform::wb::System* system = app_system();
    const platform::wb::MutableRows rows = rows_of(dib);
    if (!system || !text || !*text || !rows.rows) return;
    system->fonts().draw_text(rows, to_rect(rect), text, font ? *font : DEFAULT_FONT, colour,
                              platform::wb::TextAlign::CentreBoth);
}
