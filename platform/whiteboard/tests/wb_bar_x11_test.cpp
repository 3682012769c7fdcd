// The bar window on a real X display with a window manager: its shape, that it stays above a window
// activated after it, that it never takes the focus, and its drag.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QPalette>
#include <QProcess>
#include <QScreen>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/tests/own_window_manager.h"
#include "platform/whiteboard/wb_bar.h"

namespace wb = platform::wb;

namespace {

void pump_for(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

QColor screen_pixel(int x, int y) {
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0, x, y, 1, 1).toImage();
    return QColor(image.pixel(0, 0));
}

bool xdotool(const QStringList& args) {
    return QProcess::execute("xdotool", args) == 0;
}

struct Proc : wb::BarProc {
    wb::BarWindow* window = nullptr;
    std::vector<QPoint> presses;
    void on_press(int x, int y) override {
        presses.emplace_back(x, y);
        // The left half of the bar drags it.
        if (window && x < 50) window->begin_drag(x, y, wb::Rect{0, 0, 1 << 15, 1 << 15});
    }
};

}  // namespace

TEST(BarWindowX11, ShapedAboveOthersWithoutFocusAndDragged) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display";
    if (QProcess::execute("xdotool", {"version"}) != 0) GTEST_SKIP() << "no xdotool";
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    int argc = 1;
    char name[] = "wb_bar_x11_test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    // A window manager of our own when the display has none (openbox leaves at once otherwise).
    const test_support::OwnWindowManager wm;
    pump_for(500);

    // The bar: red, 100 x 100 at (200, 200), shaped to its left half and a strip along its bottom.
    Proc proc;
    std::unique_ptr<wb::BarWindow> bar = wb::make_qt_bar_window(proc);
    ASSERT_NE(bar, nullptr);
    proc.window = bar.get();
    std::vector<std::uint8_t> rows(100 * 300);
    for (std::size_t i = 0; i < rows.size(); i += 3) {
        rows[i] = 0;
        rows[i + 1] = 0;
        rows[i + 2] = 255;
    }
    bar->set_picture(wb::PixelRows{100, 100, 300, rows.data()});
    bar->place(wb::Rect{200, 200, 300, 300});
    bar->set_shape({wb::Rect{0, 0, 50, 100}, wb::Rect{50, 90, 100, 100}});
    bar->show(true);
    pump_for(500);

    // Another program's window over the same place, shown and activated after the bar.
    QWidget other;
    other.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    QPalette pal;
    pal.setColor(QPalette::Window, QColor(0, 255, 0));
    other.setPalette(pal);
    other.setAutoFillBackground(true);
    other.setGeometry(150, 150, 300, 300);
    other.show();
    other.activateWindow();
    pump_for(700);

    EXPECT_EQ(screen_pixel(220, 250), QColor(255, 0, 0)) << "the bar stays above";
    EXPECT_EQ(screen_pixel(280, 250), QColor(0, 255, 0)) << "outside the shape the window below shows";
    EXPECT_EQ(screen_pixel(280, 295), QColor(255, 0, 0)) << "the bottom strip belongs to the bar";

    // A click on the bar reaches it in its own coordinates and leaves the focus where it was.
    ASSERT_TRUE(xdotool({"mousemove", "270", "295", "click", "1"}));
    pump_for(400);
    ASSERT_EQ(proc.presses.size(), 1u);
    EXPECT_EQ(proc.presses[0], QPoint(70, 95));
    QWindow* focus = QGuiApplication::focusWindow();
    EXPECT_TRUE(focus == nullptr || focus == other.windowHandle()) << "the bar took the focus";

    // A drag from the left half moves the bar with the pointer.
    ASSERT_TRUE(xdotool({"mousemove", "210", "210", "mousedown", "1"}));
    pump_for(200);
    ASSERT_TRUE(xdotool({"mousemove", "310", "260"}));
    pump_for(200);
    ASSERT_TRUE(xdotool({"mousemove", "410", "310", "mouseup", "1"}));
    pump_for(500);
    const wb::Rect moved = bar->screen_rect();
    EXPECT_EQ(moved.left, 400);
    EXPECT_EQ(moved.top, 300);
    EXPECT_EQ(screen_pixel(420, 350), QColor(255, 0, 0)) << "the bar shows at its new place";
    focus = QGuiApplication::focusWindow();
    EXPECT_TRUE(focus == nullptr || focus == other.windowHandle()) << "the drag gave the bar the focus";

    bar->show(false);
    bar.reset();
    other.close();
}
