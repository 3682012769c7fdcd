// The Qt back end offscreen: exact conversions and stretched drawing.
#include <gtest/gtest.h>

#include <cstring>

#include <QGuiApplication>

#include "platform/gfx/qt_gfx.h"
#include "raster/dib/dib_gdi.h"
#include "raster/tests/dib/dib_test_util.h"

namespace raster {
namespace {

using platform::gfx::QtBackend;
using platform::gfx::ScopedBackend;
using test::DibPtr;
using test::make;
using test::pattern;

int argc_ = 1;
char arg0_[] = "dib_qt_test";
char* argv_[] = {arg0_, nullptr};

TEST(DibQt, BitmapRoundTripAndDraw) {
    QGuiApplication app(argc_, argv_);
    QtBackend backend;
    ScopedBackend installed(&backend);
    DibPtr d = make(5, 3, true);
    test::paint_pattern(d.get());
    auto bitmap = dib_to_hbitmap(d.get());
    ASSERT_TRUE(bitmap);
    DibPtr back(dib_from_hbitmap(bitmap.get()));
    ASSERT_TRUE(back);
    EXPECT_EQ(std::memcmp(back.get(), d.get(), dib_total_size(d.get())), 0);

    platform::gfx::ImageSurface target(10, 10);
    ASSERT_EQ(dib_draw_part(d.get(), &target, 2, 2, 4, 2, 1, 1, 2, 1), 1);
    const QRgb want =
        0xFF000000u | (red_of(pattern(1, 1)) << 16) | (green_of(pattern(1, 1)) << 8) | blue_of(pattern(1, 1));
    EXPECT_EQ(target.image().pixel(2, 2), want);
    EXPECT_EQ(target.image().pixel(3, 3), want);
}

}  // namespace
}  // namespace raster
