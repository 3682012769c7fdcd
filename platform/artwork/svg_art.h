#pragma once
// Renders SVG symbols and one-line texts into straight-alpha RGBA pictures, for the programs that
// generate the installed artwork at build time. No toolkit type shows here.

#include <cstdint>
#include <string>
#include <vector>

namespace platform::art {

struct rgba_image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // rows top-down, 4 bytes a pixel, alpha not premultiplied

    std::uint8_t alpha_at(int x, int y) const { return rgba[(std::size_t(y) * width + x) * 4 + 3]; }
};

// The document scaled to fill width x height (aspect kept, centred). Fails with a reason for text that
// is no SVG, a broken document, or one that leaves every pixel transparent.
bool render_svg(const std::string& svg_text, int width, int height, rgba_image& out, std::string& reason);

struct text_style {
    std::string family = "Liberation Sans";
    double pixel_size = 14;
    bool bold = true;
    std::uint32_t rgb = 0x000000;  // 0xRRGGBB
};

// One line of UTF-8 text centred in width x height. Fails for an empty text or one that draws nothing.
bool render_text(const std::string& utf8, const text_style& style, int width, int height, rgba_image& out,
                 std::string& reason);

}  // namespace platform::art
