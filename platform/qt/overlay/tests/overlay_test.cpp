#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <fstream>

#include "platform/qt/application.h"
#include "platform/qt/overlay/about_window.h"
#include "platform/qt/overlay/layered_window.h"
#include "platform/qt/overlay/tool_process.h"
#include "platform/qt/tests/qt_test_app.h"

namespace platform::qt {
namespace {

using test_support::app;
using test_support::pump_until;

class OverlayTest : public ::testing::Test {
protected:
    OverlayTest() {
        (void)app();
        // 4 x 2: opaque red, half-transparent green, fully transparent, opaque blue; second row clear.
        QImage img(4, 2, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        img.setPixel(0, 0, qRgba(255, 0, 0, 255));
        img.setPixel(1, 0, qRgba(0, 255, 0, 128));
        img.setPixel(3, 0, qRgba(0, 0, 255, 255));
        picture = dir.filePath("p.png").toStdString();
        EXPECT_TRUE(img.save(QString::fromStdString(picture)));
    }
    QTemporaryDir dir;
    std::string picture;
};

TEST_F(OverlayTest, PictureIsDrawnAtTheConstantAlphaOverItsOwn) {
    const std::vector<std::uint32_t> px = compose_layered_picture(picture, 4, 2, LAYERED_PAINT_ALPHA);
    ASSERT_EQ(px.size(), 8u);
    EXPECT_NEAR(qAlpha(px[0]), 160, 1);
    EXPECT_NEAR(qRed(px[0]), 255, 2);
    EXPECT_NEAR(qAlpha(px[1]), 128 * 160 / 255, 1);
    EXPECT_NEAR(qGreen(px[1]), 255, 3);
    EXPECT_EQ(qAlpha(px[2]), 0);
    EXPECT_NEAR(qAlpha(px[3]), 160, 1);
    EXPECT_NEAR(qBlue(px[3]), 255, 2);
    for (int x = 4; x < 8; ++x) EXPECT_EQ(qAlpha(px[x]), 0);
    // Full alpha leaves the picture as it is; the window's size scales it.
    EXPECT_EQ(qAlpha(compose_layered_picture(picture, 4, 2, 255)[0]), 255);
    const std::vector<std::uint32_t> big = compose_layered_picture(picture, 8, 4, 255);
    ASSERT_EQ(big.size(), 32u);
    EXPECT_GT(qRed(big[0]), 200);
    EXPECT_GT(qBlue(big[7]), 200);
}

TEST_F(OverlayTest, UnreadablePicturesGiveNothing) {
    EXPECT_TRUE(compose_layered_picture(dir.filePath("none.png").toStdString(), 4, 2, 160).empty());
    const std::string junk = dir.filePath("junk.png").toStdString();
    std::ofstream(junk, std::ios::binary) << "\x89PNG\r\n\x1a\nnot really";
    EXPECT_TRUE(compose_layered_picture(junk, 4, 2, 160).empty());
    EXPECT_TRUE(compose_layered_picture(picture, 0, 2, 160).empty());
}

TEST_F(OverlayTest, WindowShapeFollowsTheVisiblePixels) {
    LayeredWindow w;
    w.place(10, 20, 4, 2);
    ASSERT_TRUE(w.paint(picture));
    w.show();
    EXPECT_TRUE(w.visible());
    EXPECT_EQ(w.x(), 10);
    EXPECT_EQ(w.width(), 4);
    EXPECT_TRUE(w.in_shape(0, 0));
    EXPECT_TRUE(w.in_shape(1, 0));
    EXPECT_FALSE(w.in_shape(2, 0));  // clicks fall through here
    EXPECT_TRUE(w.in_shape(3, 0));
    EXPECT_FALSE(w.in_shape(0, 1));
    EXPECT_NEAR(qAlpha(w.shown_pixels()[0]), 160, 1);
    w.hide();
    EXPECT_FALSE(w.visible());
}

TEST_F(OverlayTest, AFailedPictureHidesTheWindow) {
    LayeredWindow w;
    w.place(0, 0, 4, 2);
    ASSERT_TRUE(w.paint(picture));
    w.show();
    ASSERT_TRUE(w.visible());
    EXPECT_FALSE(w.paint(dir.filePath("missing.png").toStdString()));
    EXPECT_FALSE(w.visible());
    w.show();  // still nothing to show
    EXPECT_FALSE(w.visible());
    EXPECT_TRUE(w.shown_pixels().empty());
    // A good picture again brings it back, as it was asked to be shown.
    ASSERT_TRUE(w.paint(picture));
    EXPECT_TRUE(w.visible());
}

TEST_F(OverlayTest, AboutWindowShowsPlainTexts) {
    AboutWindowTexts texts{u"About", u"Touch <b>host</b>", u"Line two",
                           u"O&K",   u"V4.3.4.5",          u"Device Version : 0000"};
    AboutWindow w(texts);
    int created = 0, fades = 0;
    w.on_created = [&] { ++created; };
    w.on_fade_out = [&] { ++fades; };
    EXPECT_EQ(w.opacity(), 0.0);
    w.show();
    EXPECT_EQ(created, 1);
    EXPECT_EQ(w.title(), u"About");
    EXPECT_EQ(w.text(1018), u"Touch <b>host</b>");
    EXPECT_EQ(w.text(1019), u"Line two");
    EXPECT_EQ(w.text(1020), u"V4.3.4.5");
    EXPECT_EQ(w.text(1039), u"Device Version : 0000");
    EXPECT_EQ(w.text(1), u"O&K");
    EXPECT_TRUE(w.text(77).empty());
    EXPECT_FALSE(w.rich_text_anywhere());
    w.set_alpha(229);
    EXPECT_NEAR(w.opacity(), 0.898, 0.005);
    w.click(1044);
    EXPECT_EQ(fades, 1);
    EXPECT_TRUE(w.visible());
    w.click(1);
    EXPECT_FALSE(w.visible());
    EXPECT_EQ(created, 1);
}

TEST_F(OverlayTest, ToolRunsWithoutWaitingAndReportsItsEnd) {
    ToolProcess tool;
    bool ended = false;
    ASSERT_TRUE(tool.start("/bin/sh", {"-c", "sleep 0.2"}, [&] { ended = true; }));
    EXPECT_TRUE(tool.running());
    EXPECT_FALSE(tool.start("/bin/sh", {"-c", "true"}, [] {}));  // one at a time
    EXPECT_FALSE(ended);
    pump_until([&] { return ended; }, 5000);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(tool.running());

    bool never = false;
    EXPECT_FALSE(tool.start(dir.filePath("no-such-tool").toStdString(), {}, [&] { never = true; }));
    pump_until([] { return false; }, 50);
    EXPECT_FALSE(never);
}

}  // namespace
}  // namespace platform::qt
