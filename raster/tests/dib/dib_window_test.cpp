// A DIB drawn into a window on the X display (scripts/test provides Xvfb), then read back from the screen.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRasterWindow>
#include <QThread>
#include <cstdlib>

#include "platform/gfx/qt_gfx.h"
#include "raster/dib/dib_gdi.h"
#include "raster/tests/dib/dib_test_util.h"

namespace raster {
namespace {

using platform::gfx::QtBackend;
using platform::gfx::ScopedBackend;
using test::DibPtr;
using test::make;

int argc_ = 1;
char arg0_[] = "dib_window_test";
char* argv_[] = {arg0_, nullptr};

class DibWindow : public QRasterWindow {
public:
    explicit DibWindow(const packed_dib* dib) : m_dib(dib) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRect(0, 0, width(), height()), Qt::white);
        platform::gfx::PainterSurface surface(p, width(), height());
        drawn = dib_draw(m_dib, &surface, 10, 10) == 1;
    }

public:
    bool drawn = false;

private:
    const packed_dib* m_dib;
};

// Needs a display: scripts/test provides Xvfb. On the offscreen platform the grab is skipped.
TEST(DibQt, DrawIntoAWindowAndGrabTheScreen) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc_, argv_);
    QtBackend backend;
    ScopedBackend installed(&backend);
    DibPtr d = make(40, 30, true, rgb(250, 20, 10));
    DibWindow w(d.get());
    w.setFlag(Qt::FramelessWindowHint);
    w.setGeometry(0, 0, 100, 80);
    w.show();
    for (int i = 0; i < 50 && !w.drawn; ++i) {
        QGuiApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    QGuiApplication::processEvents();
    QThread::msleep(200);
    QGuiApplication::processEvents();
    ASSERT_TRUE(w.drawn);
    const QPoint origin = w.mapToGlobal(QPoint(0, 0));
    DibPtr grab(dib_from_dc_rect(nullptr, backend.screen(), origin.x(), origin.y(), 100, 80));
    ASSERT_TRUE(grab);
    EXPECT_EQ(dib_get_pixel(grab.get(), 30, 20), rgb(250, 20, 10));
    EXPECT_EQ(dib_get_pixel(grab.get(), 5, 5), rgb(255, 255, 255));
}

}  // namespace
}  // namespace raster
