// The Qt back end's text offscreen: coverage lands inside the measured box, outlines cover less than
// filled text, and "Arial" resolves to an installed family.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "platform/gfx/qt_gfx.h"
#include "raster/tests/dib/dib_test_util.h"
#include "raster/text/text_draw.h"

namespace raster {
namespace {

int argc_ = 1;
char arg0_[] = "text_qt_test";
char* argv_[] = {arg0_, nullptr};

int dark_pixels(const packed_dib* d, RECT* box) {
    int n = 0;
    *box = RECT{dib_width(d), dib_height(d), -1, -1};
    for (int y = 0; y < dib_height(d); ++y) {
        for (int x = 0; x < dib_width(d); ++x) {
            if (dib_get_pixel(d, x, y) == 0xFFFFFFu) continue;
            ++n;
            box->left = std::min(box->left, x);
            box->top = std::min(box->top, y);
            box->right = std::max(box->right, x + 1);
            box->bottom = std::max(box->bottom, y + 1);
        }
    }
    return n;
}

TEST(TextQt, CoverageInsideTheMeasuredBox) {
    QGuiApplication app(argc_, argv_);
    platform::gfx::QtBackend backend;
    platform::gfx::ScopedBackend installed(&backend);
    TextFont font;
    font.family = "Arial";
    font.pixel_size = 24;
    const int w = dib_text_width("Hello", &font), h = dib_text_height("Hello", &font);
    ASSERT_GT(w, 20);
    ASSERT_GT(h, 15);
    test::DibPtr filled = test::make(200, 60, true, 0xFFFFFF);
    dib_draw_text_at(filled.get(), 30, 10, nullptr, "Hello", &font, 0, 1.0f, 0);
    RECT box;
    const int filled_count = dark_pixels(filled.get(), &box);
    ASSERT_GT(filled_count, 50);
    EXPECT_GE(box.left, 30);
    EXPECT_GE(box.top, 10);
    EXPECT_LE(box.right, 30 + w);
    EXPECT_LE(box.bottom, 10 + h);

    font.pixel_size = 48;
    test::DibPtr big = test::make(400, 100, true, 0xFFFFFF), outline = test::make(400, 100, true, 0xFFFFFF);
    dib_draw_text_at(big.get(), 0, 0, nullptr, "OHMS", &font, 0, 1.0f, 0);
    dib_draw_text_at(outline.get(), 0, 0, nullptr, "OHMS", &font, 0, 1.0f, 1);
    // In the middle of a thick stroke the outline leaves the inside white where the fill is dark.
    long fill_ink = 0, outline_ink = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 400; ++x) {
            fill_ink += 255 - red_of(dib_get_pixel(big.get(), x, y));
            outline_ink += 255 - red_of(dib_get_pixel(outline.get(), x, y));
        }
    }
    EXPECT_GT(outline_ink, 0);
    EXPECT_LT(outline_ink, fill_ink);
    EXPECT_TRUE(QFontInfo(platform::gfx::QtBackend::to_qfont(font)).family().contains("Liberation") ||
                QFontInfo(platform::gfx::QtBackend::to_qfont(font)).family().contains("Arial"));
}

}  // namespace
}  // namespace raster
