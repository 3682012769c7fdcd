// The capture on a real X display (the test run's Xvfb) with a window manager: a "slide" window lies
// below the board; the capture hides the board, sends Page Down to the slide, waits and reads the
// screen, so the page background shows the next slide and none of the board.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <thread>

#include "board/desk/kest_copyscreen.h"
#include "board/document/kest_file.h"
#include "board/tests/notify_recorder.h"
#include "platform/gfx/qt_gfx.h"
#include "platform/tests/own_window_manager.h"
#include "platform/xinput/pointer_output.h"

namespace board {
namespace {

constexpr std::uint32_t VK_NEXT = 0x22;
constexpr std::uint32_t XK_NEXT = 0xFF56;

void pump_for(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Slide 1 is red on the left and blue on the right; Page Down shows slide 2, all yellow.
class Slides : public QWidget {
public:
    int slide = 1;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (slide == 1) {
            p.fillRect(0, 0, width() / 2, height(), QColor(255, 0, 0));
            p.fillRect(width() / 2, 0, width() - width() / 2, height(), QColor(0, 0, 255));
        } else {
            p.fillRect(rect(), QColor(255, 255, 0));
        }
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_PageDown) {
            slide = 2;
            update();
        }
    }
};

class Board : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 255, 0)); }
};

class QtCaptureHost : public capture_host {
public:
    explicit QtCaptureHost(QWidget& board) : m_board(board), m_keys(platform::open_xtest_output()) {}
    bool has_main_window() const override { return true; }
    void show_main_window(bool shown) override {
        m_board.setVisible(shown);
        pump_for(50);
    }
    void send_key(std::uint32_t vk) override {
        if (vk != VK_NEXT || !m_keys) return;
        keys_sent = m_keys->send_key(XK_NEXT, true) && m_keys->send_key(XK_NEXT, false);
    }
    void wait_ms(int ms) override { pump_for(ms); }
    void invalidate_main_window() override { m_board.update(); }
    int screen_width() const override { return QGuiApplication::primaryScreen()->geometry().width(); }
    int screen_height() const override { return QGuiApplication::primaryScreen()->geometry().height(); }

    bool keys_sent = false;

private:
    QWidget& m_board;
    std::unique_ptr<platform::PointerOutput> m_keys;
};

TEST(KestCopyscreenX11, TheSlideBelowTheBoardBecomesThePageBackground) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display";
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int argc = 1;
    char name[] = "kest_copyscreen_x11_test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    // A window manager of our own when the display has none (openbox leaves at once otherwise).
    const test_support::OwnWindowManager wm;
    pump_for(500);

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    Slides slides;
    slides.setGeometry(0, 0, 400, 300);
    slides.show();
    slides.activateWindow();
    pump_for(400);
    Board board;
    board.setGeometry(0, 0, 400, 300);
    board.show();
    pump_for(400);
    // The board covers the slide before the capture.
    const QImage before = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    ASSERT_EQ(QColor(before.pixel(100, 150)), QColor(0, 255, 0));

    testing::NotifyRecorder notify;
    document_setup setup;
    setup.notify = &notify;
    setup.screen_width = screen.width();
    setup.screen_height = screen.height();
    kest_file doc(setup);
    doc.init();
    platform::gfx::QtBackend backend;
    platform::gfx::ScopedBackend scope(&backend);
    QtCaptureHost host(board);
    kest_copyscreen copy(host, &doc);
    copy.init();

    ASSERT_EQ(copy.capture_to_page(capture_background::Replace, VK_NEXT), 1);
    EXPECT_TRUE(board.isVisible());
    const page_node& page = *doc.pages()->current_page();
    ASSERT_NE(page.back->picture, nullptr);
    const raster::COLORREF left = raster::dib_get_pixel(page.back->picture, 100, 150);
    const raster::COLORREF right = raster::dib_get_pixel(page.back->picture, 300, 150);
    EXPECT_NE(left, raster::rgb(0, 255, 0));  // none of the board
    ASSERT_TRUE(host.keys_sent);
    // The key reached the slide while the board was hidden, and the grab waited for its repaint.
    EXPECT_EQ(slides.slide, 2);
    EXPECT_EQ(left, raster::rgb(255, 255, 0));
    EXPECT_EQ(right, raster::rgb(255, 255, 0));
    // Outside the slide the desktop was read, not the board.
    EXPECT_NE(raster::dib_get_pixel(page.back->picture, 100, 400), raster::rgb(0, 255, 0));

    slides.hide();
    board.hide();
}

}  // namespace
}  // namespace board
