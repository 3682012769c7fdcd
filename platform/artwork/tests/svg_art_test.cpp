#include "platform/artwork/svg_art.h"

#include <gtest/gtest.h>

namespace {

using platform::art::render_svg;
using platform::art::render_text;
using platform::art::rgba_image;

const char* const SQUARE =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">"
    "<rect x=\"0\" y=\"0\" width=\"5\" height=\"10\" fill=\"#ff0000\"/></svg>";

TEST(SvgArt, RendersScaledIntoTheBox) {
    rgba_image img;
    std::string reason;
    ASSERT_TRUE(render_svg(SQUARE, 20, 20, img, reason)) << reason;
    ASSERT_EQ(img.width, 20);
    ASSERT_EQ(img.rgba.size(), 20u * 20 * 4);
    const std::uint8_t* left = &img.rgba[(10 * 20 + 2) * 4];
    EXPECT_EQ(left[0], 255);
    EXPECT_EQ(left[1], 0);
    EXPECT_EQ(left[3], 255);
    EXPECT_EQ(img.alpha_at(17, 10), 0);  // the right half stays clear
}

TEST(SvgArt, BrokenOrEmptyDocumentsFailWithAReason) {
    const char* const cases[] = {
        "",
        "not svg at all",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><rect width=\"5\"",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"></svg>",
    };
    for (const char* text : cases) {
        rgba_image img;
        std::string reason;
        EXPECT_FALSE(render_svg(text, 16, 16, img, reason)) << text;
        EXPECT_FALSE(reason.empty()) << text;
    }
}

TEST(SvgArt, RejectsSillySizes) {
    rgba_image img;
    std::string reason;
    EXPECT_FALSE(render_svg(SQUARE, 0, 16, img, reason));
    EXPECT_FALSE(render_svg(SQUARE, 16, 100000, img, reason));
}

TEST(SvgArt, TextIsDrawnNearTheMiddle) {
    rgba_image img;
    std::string reason;
    ASSERT_TRUE(render_text("R", {}, 20, 20, img, reason)) << reason;
    int inked = 0, sum_x = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (img.alpha_at(x, y) > 128) ++inked, sum_x += x;
    ASSERT_GT(inked, 10);
    EXPECT_NEAR(double(sum_x) / inked, 10.0, 3.0);
    EXPECT_FALSE(render_text("", {}, 20, 20, img, reason));
}

}  // namespace
