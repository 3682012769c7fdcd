// Scripted touch sequences through Qt into a real window: the window procedure must see each change as
// one WM_TOUCH batch (while registered) followed by the primary contact's mouse messages, and never a
// mouse message the window system made of the touch by itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/touch/touch_input.h"
#include "platform/whiteboard/wb_platform.h"

using namespace platform::touch;
namespace wb = platform::wb;

namespace {

std::unique_ptr<wb::System> g_system;
wb::System& qt() {
    static int argc = 1;
    static char name[] = "touch_qt_test";
    static char* argv[] = {name, nullptr};
    if (!g_system) g_system = wb::make_qt_system(argc, argv);
    return *g_system;
}

struct Seen {
    std::uint32_t msg;
    std::uintptr_t wparam;
    int x, y;  // mouse: client point
    std::vector<TouchInput> batch;
};

struct Recorder : wb::WindowProc {
    std::vector<Seen> seen;
    InputApi* api = nullptr;
    std::intptr_t on_message(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) override {
        if (msg == WM_TOUCH) {
            std::vector<TouchInput> in(wparam);
            if (api->get_touch_input_info(lparam, static_cast<unsigned>(wparam), in.data(),
                                          sizeof(TouchInput)))
                seen.push_back(Seen{msg, wparam, 0, 0, in});
            api->close_touch_input_handle(lparam);
        } else if (msg >= wb::WM_MOUSEMOVE && msg <= wb::WM_LBUTTONDBLCLK) {
            seen.push_back(Seen{msg, wparam, wb::point_x(lparam), wb::point_y(lparam), {}});
        }
        return 0;
    }
    void on_paint(const wb::Rect&) override {}
    std::vector<std::uint32_t> messages() const {
        std::vector<std::uint32_t> m;
        for (const Seen& s : seen) m.push_back(s.msg);
        return m;
    }
};

QPointingDevice* g_touch_screen = nullptr;
QPointingDevice* touch_screen() {
    if (!g_touch_screen) g_touch_screen = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    return g_touch_screen;
}

class TouchQt : public ::testing::Test {
protected:
    void SetUp() override {
        qt();
        touch_screen();
        api = qt().input_api();
        ASSERT_NE(api, nullptr);
        proc.api = api;
        wb::WindowOptions o;
        o.window_class = "touch-test";
        o.title = "touch-test-window";
        o.full_screen = false;
        o.geometry = wb::Rect{30, 40, 430, 340};
        window = qt().create_window(proc, o);
        window->show(wb::Show::Show);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowTitle() == "touch-test-window") widget = w;
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
        QCoreApplication::processEvents();
        proc.seen.clear();
    }
    void TearDown() override {
        window.reset();
        QCoreApplication::processEvents();
    }
    void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    Recorder proc;
    InputApi* api = nullptr;
    std::unique_ptr<wb::Window> window;
    QWidget* widget = nullptr;
};

TEST_F(TouchQt, CapabilitiesShowTheTouchScreen) {
    const TouchCaps caps = api->touch_caps();
    EXPECT_NE(caps.digitizer & NID_READY, 0u);
    EXPECT_NE(caps.digitizer & NID_MULTI_INPUT, 0u);
    EXPECT_GE(caps.max_touches, 2);
}

TEST_F(TouchQt, OneFingerStrokeIsBatchesThenMouseExactlyOnce) {
    ASSERT_TRUE(api->register_touch_window(window->id()));
    QTest::touchEvent(widget, touch_screen()).press(0, QPoint(50, 60), widget);
    QTest::touchEvent(widget, touch_screen()).move(0, QPoint(70, 65), widget);
    QTest::touchEvent(widget, touch_screen()).release(0, QPoint(70, 65), widget);
    settle();
    const std::vector<std::uint32_t> expected{WM_TOUCH,        wb::WM_MOUSEMOVE, wb::WM_LBUTTONDOWN,
                                              WM_TOUCH,        wb::WM_MOUSEMOVE, WM_TOUCH,
                                              wb::WM_LBUTTONUP};
    ASSERT_EQ(proc.messages(), expected);
    int ox = 0, oy = 0;
    api->client_origin(window->id(), &ox, &oy);
    const TouchInput& down = proc.seen[0].batch.at(0);
    EXPECT_EQ(down.flags, TOUCHEVENTF_DOWN | TOUCHEVENTF_PRIMARY);
    EXPECT_EQ(down.x, (ox + 50) * 100);
    EXPECT_EQ(down.y, (oy + 60) * 100);
    EXPECT_EQ(proc.seen[2].x, 50);
    EXPECT_EQ(proc.seen[2].y, 60);
    EXPECT_EQ(proc.seen[3].batch.at(0).flags, TOUCHEVENTF_MOVE | TOUCHEVENTF_PRIMARY);
    EXPECT_EQ(proc.seen[4].x, 70);
    EXPECT_EQ(proc.seen[4].wparam, 1u);
    EXPECT_EQ(proc.seen[5].batch.at(0).flags, TOUCHEVENTF_UP | TOUCHEVENTF_PRIMARY);
    EXPECT_EQ(proc.seen[6].x, 70);
    api->unregister_touch_window(window->id());
}

TEST_F(TouchQt, TwoFingersShareBatchesAndOnlyTheFirstIsMouse) {
    ASSERT_TRUE(api->register_touch_window(window->id()));
    QTest::touchEvent(widget, touch_screen())
        .press(0, QPoint(20, 20), widget)
        .press(1, QPoint(200, 150), widget);
    QTest::touchEvent(widget, touch_screen())
        .move(0, QPoint(25, 20), widget)
        .move(1, QPoint(210, 150), widget);
    QTest::touchEvent(widget, touch_screen()).stationary(0).release(1, QPoint(210, 150), widget);
    QTest::touchEvent(widget, touch_screen()).release(0, QPoint(25, 20), widget);
    settle();
    const std::vector<std::uint32_t> expected{WM_TOUCH, wb::WM_MOUSEMOVE, wb::WM_LBUTTONDOWN,
                                              WM_TOUCH, wb::WM_MOUSEMOVE, WM_TOUCH,
                                              WM_TOUCH, wb::WM_LBUTTONUP};
    ASSERT_EQ(proc.messages(), expected);
    ASSERT_EQ(proc.seen[0].batch.size(), 2u);
    EXPECT_EQ(proc.seen[0].batch[0].flags, TOUCHEVENTF_DOWN | TOUCHEVENTF_PRIMARY);
    EXPECT_EQ(proc.seen[0].batch[1].flags, TOUCHEVENTF_DOWN);
    EXPECT_NE(proc.seen[0].batch[0].id, proc.seen[0].batch[1].id);
    ASSERT_EQ(proc.seen[3].batch.size(), 2u);
    ASSERT_EQ(proc.seen[5].batch.size(), 1u);  // the resting finger is left out
    EXPECT_EQ(proc.seen[5].batch[0].flags, TOUCHEVENTF_UP);
    EXPECT_EQ(proc.seen[5].batch[0].id, proc.seen[0].batch[1].id);
    EXPECT_EQ(proc.seen[6].batch.at(0).flags, TOUCHEVENTF_UP | TOUCHEVENTF_PRIMARY);
    for (const Seen& s : proc.seen) {
        if (s.msg == WM_TOUCH) continue;
        EXPECT_LT(s.x, 100) << "the second finger reached the mouse";
    }
    api->unregister_touch_window(window->id());
}

TEST_F(TouchQt, UnregisteredWindowStillGetsThePrimaryAsMouse) {
    api->unregister_touch_window(window->id());
    QTest::touchEvent(widget, touch_screen()).press(3, QPoint(100, 100), widget);
    QTest::touchEvent(widget, touch_screen()).move(3, QPoint(110, 100), widget);
    QTest::touchEvent(widget, touch_screen()).release(3, QPoint(110, 100), widget);
    settle();
    const std::vector<std::uint32_t> expected{wb::WM_MOUSEMOVE, wb::WM_LBUTTONDOWN, wb::WM_MOUSEMOVE,
                                              wb::WM_LBUTTONUP};
    EXPECT_EQ(proc.messages(), expected);
}

TEST_F(TouchQt, OrdinaryMouseStillArrives) {
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    settle();
    const std::vector<std::uint32_t> m = proc.messages();
    EXPECT_EQ(std::count(m.begin(), m.end(), wb::WM_LBUTTONDOWN), 1);
    EXPECT_EQ(std::count(m.begin(), m.end(), wb::WM_LBUTTONUP), 1);
}

}  // namespace

// The application ends before the program does: its input devices need parts of the library that are
// gone once static objects are being destroyed.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    delete g_touch_screen;
    g_touch_screen = nullptr;
    g_system.reset();
    return result;
}
