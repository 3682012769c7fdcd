#include "raster/text/text_draw.h"

#include <cmath>
#include <vector>

#include "raster/dib/packed_dib.h"

namespace raster {

namespace gfx = platform::gfx;

namespace {

const TextFont& font_or_default(const TextFont* font) {
    static const TextFont DEFAULT_FONT;
    return font != nullptr ? *font : DEFAULT_FONT;
}

// Work images are kept to a sane size whatever the text.
constexpr int MAX_TEXT_SIDE_PX = 8192;

}  // namespace

int dib_italic_offset(const TextFont* font) {
    gfx::Backend* b = gfx::backend();
    const TextFont& f = font_or_default(font);
    if (b == nullptr || !f.italic) return 0;
    return b->max_char_width(f) / 6;
}

int dib_text_width(std::string_view text, const TextFont* font) {
    gfx::Backend* b = gfx::backend();
    if (b == nullptr) return 0;
    const TextFont& f = font_or_default(font);
    int w = b->text_extent(f, text).width;
    if (f.italic) {
        const int m = b->max_char_width(f);
        w += m / 6 + m / 5;
    }
    return w;
}

int dib_text_height(std::string_view text, const TextFont* font) {
    gfx::Backend* b = gfx::backend();
    return b != nullptr ? b->text_extent(font_or_default(font), text).height : 0;
}

void dib_draw_text_at(packed_dib* dib, int x, int y, const rgn_region* region, std::string_view text,
                      const TextFont* font, COLORREF colour, float opacity, int outline_width) {
    gfx::Backend* b = gfx::backend();
    if (b == nullptr || text.empty() || dib_width(dib) <= 0 || dib->biBitCount != 24) return;
    const int w = dib_text_width(text, font), h = dib_text_height(text, font);
    if (w <= 0 || h <= 0 || w > MAX_TEXT_SIDE_PX || h > MAX_TEXT_SIDE_PX) return;
    std::vector<std::uint8_t> coverage(std::size_t(w) * std::size_t(h), 0);
    const gfx::Coverage8 out{w, h, w, coverage.data()};
    if (!b->render_text(font_or_default(font), text, dib_italic_offset(font), outline_width, out)) return;
    const bool fits = std::int64_t(x) >= 0 && std::int64_t(y) >= 0 && std::int64_t(x) + w <= dib->biWidth &&
                      std::int64_t(y) + h <= dib->biHeight;
    if (region == nullptr && fits) {
        const bool opaque = std::fabs(opacity - 1.0f) <= 0.01f;
        for (int j = 0; j < h; ++j) {
            std::uint8_t* p = dib_pixel_ptr(dib, x, y + j);
            const std::uint8_t* g = coverage.data() + std::size_t(j) * w;
            for (int i = 0; i < w; ++i, p += 3) {
                if (g[i] == 0) continue;
                const float c = blend_alpha(g[i]);
                if (opaque && g[i] == 255) {
                    p[0] = blue_of(colour);
                    p[1] = green_of(colour);
                    p[2] = red_of(colour);
                } else {
                    dib_blend_pixel(p, colour, opaque ? c : c * opacity);
                }
            }
        }
        return;
    }
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            const std::uint8_t g = coverage[std::size_t(j) * w + i];
            if (g == 0) continue;  // painting at 0 leaves every pixel as it is
            rgn_cell_word word;
            if (rgn_cell_at(region, x + i, y + j, &word) == 0) continue;
            rgn_plot_cell_clipped(dib, x + i, y + j, word, colour, blend_alpha(g) * opacity, false, region,
                                  CellDecoding::On);
        }
    }
}

void dib_draw_text(std::string_view text, const RECT& rect, const TextFont* font, packed_dib* dib,
                   TextPlacement placement, COLORREF colour, float opacity, COLORREF shadow_colour,
                   int shadow_offset, int outline_width) {
    if (text.empty() || dib_width(dib) <= 0) return;
    const int w = dib_text_width(text, font), h = dib_text_height(text, font);
    int xoff = 0, yoff = 0;
    if (placement == TextPlacement::Centred) {
        xoff = std::max(0, (rect.right - rect.left - shadow_offset - w) / 2);
        yoff = std::max(0, (rect.bottom - rect.top - shadow_offset - h) / 2);
    }
    if (shadow_offset != 0) {
        dib_draw_text_at(dib, rect.left + xoff + shadow_offset, rect.top + yoff + shadow_offset, nullptr,
                         text, font, shadow_colour, opacity * 0.25f, outline_width);
    }
    dib_draw_text_at(dib, rect.left + xoff, rect.top + yoff, nullptr, text, font, colour, opacity,
                     outline_width);
}

void dib_draw_text_blue(packed_dib* dib, std::string_view text) {
    dib_draw_text_at(dib, 0, 0, nullptr, text, nullptr, 0xFF0000, 1.0f, 0);
}

}  // namespace raster
