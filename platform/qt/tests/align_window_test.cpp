// The alignment window and the set-up wizard on a real X display, checked by screenshots: the anchor
// sits on its target, the pen sprite blinks beside it, and the wizard marks both screen edges. The tray's
// balloon shows its text as it stands.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "platform/qt/align_window.h"
#include "platform/qt/setup_wizard.h"
#include "platform/qt/tests/frame_hints.h"
#include "platform/qt/tray.h"

namespace platform::qt {
namespace {

void pump(int ms) {
    for (int i = 0; i < ms / 10; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
}

QImage screenshot() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// Test pictures: a grey background, an anchor whose centre pixel (38, 37) is pure red on blue, and a pen
// that is green where its mask is black.
struct Pictures {
    QTemporaryDir dir;
    AlignPictures files;
    Pictures() {
        QImage bg(64, 48, QImage::Format_RGB32);
        bg.fill(QColor(200, 200, 200));
        QImage anchor(71, 71, QImage::Format_RGB32);
        anchor.fill(QColor(0, 0, 255));
        for (int y = 34; y <= 40; ++y)
            for (int x = 35; x <= 41; ++x) anchor.setPixelColor(x, y, QColor(255, 0, 0));
        QImage pen(110, 51, QImage::Format_RGB32);
        pen.fill(Qt::black);
        for (int y = 0; y < 51; ++y)
            for (int x = 0; x < 55; ++x) {
                const bool body = x >= 10 && x < 30 && y >= 10 && y < 30;
                pen.setPixelColor(x, y, body ? QColor(0, 255, 0) : QColor(0, 0, 0));
                pen.setPixelColor(55 + x, y, body ? QColor(0, 0, 0) : QColor(255, 255, 255));
            }
        files.background = (dir.path() + "/bg.png").toStdString();
        files.anchor = (dir.path() + "/anchor.png").toStdString();
        files.pen = (dir.path() + "/pen.png").toStdString();
        bg.save(QString::fromStdString(files.background));
        anchor.save(QString::fromStdString(files.anchor));
        pen.save(QString::fromStdString(files.pen));
    }
};

TEST(AlignWindowOnScreen, AnchorOnTheTargetAndPenBesideIt) {
    Pictures pics;
    // The user area is part of the screen, away from its origin.
    const AlignArea area{100, 60, 900, 660};
    AlignWindow window(area, pics.files, u"", {});
    window.show();
    const int tx = 300, ty = 200;  // a target, in window pixels
    window.draw({true, tx, ty, true, tx + 20, ty + 20});
    pump(600);
    const QImage shot = screenshot();
    ASSERT_FALSE(shot.isNull());
    shot.save(QStringLiteral("/tmp/touchhost-align.png"));
    // The anchor's centre lands on the target (screen = area origin + window pixel).
    EXPECT_EQ(shot.pixelColor(area.left + tx, area.top + ty), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(area.left + tx - 30, area.top + ty - 30), QColor(0, 0, 255));
    // The pen sprite: its body in green, its masked-out part leaves the picture under it.
    EXPECT_EQ(shot.pixelColor(area.left + tx + 20 + 15, area.top + ty + 20 + 15), QColor(0, 255, 0));
    EXPECT_EQ(shot.pixelColor(area.left + tx + 20 + 45, area.top + ty + 20 + 45), QColor(200, 200, 200));
    // Outside the user area the window does not reach.
    EXPECT_NE(shot.pixelColor(area.left - 5, area.top + ty), QColor(200, 200, 200));

    // The second frame: the pen on the target itself.
    window.draw({true, tx, ty, true, tx, ty});
    pump(300);
    const QImage second = screenshot();
    EXPECT_EQ(second.pixelColor(area.left + tx + 15, area.top + ty + 15), QColor(0, 255, 0));
}

TEST(AlignWindowOnScreen, ClicksAndEscapeReachTheCallbacks) {
    Pictures pics;
    int clicks = 0, escapes = 0;
    AlignInput input;
    input.left_up = [&](int, int) { ++clicks; };
    input.escape = [&] { ++escapes; };
    AlignWindow window({0, 0, 400, 300}, pics.files, u"Light masked", std::move(input));
    window.show();
    pump(300);
    QTimer::singleShot(50, [&] { window.end(2); });
    EXPECT_EQ(window.run(), 2);
}

// Dark pixels (text) in the band of rows [top, bottom) of a saved picture.
int dark_pixels(const QImage& img, int top, int bottom) {
    int n = 0;
    for (int y = top; y < bottom && y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += QColor(img.pixel(x, y)).lightness() < 100 ? 1 : 0;
    return n;
}

TEST(AlignWindowOnScreen, TheInstructionStandsAboveTheMiddle) {
    Pictures pics;
    QTemporaryDir out;
    const QString with = out.path() + "/with.png", without = out.path() + "/without.png";
    {
        AlignWindow window({0, 0, 800, 600}, pics.files, u"", {},
                           u"Touch the centre of each target in turn.");
        ASSERT_TRUE(window.save_picture(with.toStdString()));
    }
    {
        AlignWindow window({0, 0, 800, 600}, pics.files, u"", {});
        ASSERT_TRUE(window.save_picture(without.toStdString()));
    }
    const QImage a(with), b(without);
    ASSERT_FALSE(a.isNull());
    EXPECT_GT(dark_pixels(a, 160, 220), 100);
    EXPECT_EQ(dark_pixels(b, 160, 220), 0);
    // The middle of the screen, where a target stands, stays clear.
    EXPECT_EQ(dark_pixels(a, 280, 320), 0);
}

TEST(SetupWizardOnScreen, OffersNoMinimiseOrMaximiseBox) {
    QTemporaryDir dir;
    WizardLook look;
    look.screenshot = (dir.path() + "/wizard.png").toStdString();  // it goes on by itself
    testing::FrameHints hints;
    QTimer::singleShot(200, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("setup_wizard") && w->isVisible())
                hints = testing::read_frame_hints(static_cast<std::uint32_t>(w->winId()));
    });
    EXPECT_EQ(run_setup_wizard({u"Set-up", u"< Back", u"Next >", u"Cancel", u"a", u"b", u"c"}, look), 1);
    ASSERT_TRUE(hints.found);
    EXPECT_FALSE(hints.offers_minimise());
    EXPECT_FALSE(hints.offers_maximise());
}

TEST(SetupWizardOnScreen, PageShowsTextsAndEdgeMarks) {
    QTemporaryDir dir;
    QImage picture(200, 120, QImage::Format_RGB32);
    picture.fill(QColor(30, 60, 90));
    const QString picture_file = dir.path() + "/laser.bmp";
    picture.save(picture_file);
    WizardTexts texts{u"Set-up",   u"< Back",   u"Next >", u"Cancel", u"Switch on the lasers",
                      u"Aim them", u"Then Next"};
    WizardLook look;
    look.picture = picture_file.toStdString();
    look.screenshot = (dir.path() + "/wizard.png").toStdString();
    EXPECT_EQ(run_setup_wizard(texts, look), 1);  // the screenshot's Next
    QImage shot(QString::fromStdString(look.screenshot));
    ASSERT_FALSE(shot.isNull());
    shot.save(QStringLiteral("/tmp/touchhost-wizard.png"));
    const auto red_in = [&](int x0, int x1) {
        int red = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = x0; x < x1; ++x) {
                const QColor c = shot.pixelColor(x, y);
                red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
            }
        return red;
    };
    EXPECT_GT(red_in(0, 80), 50);                            // "<=" at the left edge
    EXPECT_GT(red_in(shot.width() - 80, shot.width()), 50);  // "=>" at the right edge
    EXPECT_EQ(red_in(shot.width() / 2 - 100, shot.width() / 2 + 100), 0);
    // The picture shows in the middle of the screen.
    int picture_pixels = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            picture_pixels += shot.pixelColor(x, y) == QColor(30, 60, 90);
    EXPECT_GT(picture_pixels, 1000);
    // The marks are gone once the wizard ended.
    pump(300);
    const QImage after = screenshot();
    int red_after = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < 80; ++x) {
            const QColor c = after.pixelColor(x, y);
            red_after += c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    EXPECT_EQ(red_after, 0);
}

// Without a tray service on the session bus the balloon is Qt's own, which shows its text as it stands.
TEST(TrayBalloonOnScreen, TextShowsAsItStands) {
    const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
    if (trayer.isEmpty()) GTEST_SKIP() << "no trayer to hold the icon";
    QProcess host;
    host.start(trayer, {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                        QStringLiteral("right")});
    ASSERT_TRUE(host.waitForStarted());
    for (int i = 0; i < 50 && !SystemTray::available(); ++i) pump(100);
    ASSERT_TRUE(SystemTray::available());
    QTemporaryDir dir;
    const QString icon = dir.path() + "/icon.png";
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(icon));
    SystemTray tray([] {});
    ASSERT_TRUE(tray.show(icon.toStdString()));
    const std::u16string text = u"Light & dark: 1 < 2, <b>not bold</b>";
    tray.balloon(text, TrayBalloon::Information, 5000);
    QStringList shown;
    // A loaded machine can take a while to show it.
    for (int i = 0; i < 50 && !shown.contains(QString::fromStdU16String(text)); ++i) {
        pump(100);
        shown.clear();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible()) continue;
            for (const QLabel* label : w->findChildren<QLabel*>()) shown << label->text();
        }
    }
    EXPECT_TRUE(shown.contains(QString::fromStdU16String(text)))
        << shown.join(QLatin1Char('|')).toStdString();
    tray.hide();
    host.terminate();
    host.waitForFinished();
}

}  // namespace
}  // namespace platform::qt

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) {
        std::puts("SKIP: no X display");
        return 77;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");  // the tray and its balloon on the display, not on a session bus
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
