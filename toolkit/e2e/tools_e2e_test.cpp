// The pen, the coloured pens and the eraser end to end in the whiteboard's real Qt window (offscreen
// platform): Qt mouse and touch events and the pen reader's messages go through the window system, the
// touch adapter, the shell and the board's function panel to the tools, and the ink is read back from the
// page's drawing layer and the window's back buffer; undo steps through the document.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "board/board_services.h"
#include "board/document/kest_file.h"
#include "board/frame/kest_fun_class.h"
#include "board/tools/pen_tool_classes.h"
#include "platform/gfx/qt_gfx.h"
#include "platform/whiteboard/wb_platform.h"
#include "platform/whiteboard/wb_qt_present.h"
#include "toolkit/funpanels/kest_fun_panels.h"
#include "toolkit/input/app_input.h"
#include "toolkit/panelwidgets/tests/widget_fixture.h"
#include "tools/simpen/sim_pen_device.h"
// Last: its message number is a macro, which the shell names as a constant.
#include "hueprobe/exports_internal.h"
#include "hueprobe/hueprobe.h"

namespace wb = platform::wb;

namespace {

std::unique_ptr<wb::System> g_system;
QPointingDevice* g_touch_screen = nullptr;

wb::System& qt() {
    static int argc = 1;
    static char name[] = "tools_e2e_test";
    static char* argv[] = {name, nullptr};
    if (!g_system) g_system = wb::make_qt_system(argc, argv);
    return *g_system;
}

QPointingDevice* touch_screen() {
    if (!g_touch_screen) g_touch_screen = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    return g_touch_screen;
}

// COLORREFs (0x00BBGGRR) the pens draw with.
constexpr raster::COLORREF PEN_BLUE = 0x00C04020;
constexpr raster::COLORREF PEN_RED = 0x002010D0;

// The blends truncate: a channel may come out one or two below the pen's.
bool near(raster::COLORREF a, raster::COLORREF b) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2) return false;
    return true;
}

struct Ink {
    int alpha = 0;
    raster::COLORREF colour = 0;
};

class ToolsE2E : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        qt();
        touch_screen();
        app_set_board_maker(&kest_make_board);
    }
    void TearDown() override {
        if (m_reading) {
            HPRStopReadData();
            std::lock_guard lock(hueprobe::api_mutex());
            hueprobe::process_reader().set_environment(hueprobe::default_environment());
        }
        WidgetFixture::TearDown();
        // The board remembers the last tool of each panel for the rest of the process.
        board::board_app().remembered_tool[0] = board::board_app().remembered_tool[1] = 0;
        app_set_pen_reader(app_pen_reader{});
        app_set_board_maker(nullptr);
        m_widget = nullptr;
        settle();
    }

    // Starts the board in the real window with the pen colours set; `conf` replaces the settings file.
    bool start_board(const char* conf = nullptr) {
        if (conf) std::ofstream(m_root / "zr_conf.ini", std::ios::binary) << "[CONFIG]\n" << conf;
        if (app_start(qt(), "") != 1 || !app_cfg().window) return false;
        m_widget = wb::window_widget(*app_cfg().window);
        if (!m_widget || !QTest::qWaitForWindowExposed(m_widget)) return false;
        app_set().pen_sets[0].words[5] = static_cast<std::int32_t>(PEN_BLUE);
        app_set().pen_sets[1].words[5] = static_cast<std::int32_t>(PEN_RED);
        settle();
        return app_ui().ready && doc() && doc()->current_drawing_layer();
    }
    void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    board::kest_file* doc() { return app_glb().document; }
    board::kest_fun_class* panel() {
        app_win_node* node = app_glb().panels ? app_glb().panels->find(KEST_PANEL_FUN) : nullptr;
        return node ? dynamic_cast<board::kest_fun_class*>(node->panel->content()) : nullptr;
    }
    board::kest_enum_class* tool() { return panel() ? panel()->current_tool() : nullptr; }

    // The drawing layer of the current page under client point (x, y).
    Ink ink(int x, int y) {
        const board::draw_layer* layer = doc()->current_drawing_layer();
        const int px = doc()->client_to_page_x(x, y), py = doc()->client_to_page_y(x, y);
        if (!layer || px < 0 || py < 0 || px >= layer->width || py >= layer->height) return {};
        const std::uint8_t* c = layer->colour_at(px, py);
        const std::uint8_t* a = layer->alpha_at(px, py);
        return {a ? a[0] : 255, raster::COLORREF(c[0]) << 16 | raster::COLORREF(c[1]) << 8 | c[2]};
    }
    // The strongest ink within `reach` pixels across a point of a horizontal line.
    Ink peak(int x, int y, int reach = 3) {
        Ink best;
        for (int dy = -reach; dy <= reach; ++dy)
            if (Ink i = ink(x, y + dy); i.alpha > best.alpha) best = i;
        return best;
    }
    bool blank_between(int x0, int x1, int y0, int y1) {
        for (int y = y0; y < y1; y += 2)
            for (int x = x0; x < x1; x += 2) {
                if (ink(x, y).alpha != 0) return false;
            }
        return true;
    }
    // Every point of the horizontal line y from x0 to x1 has ink of `colour`; the highest alpha seen.
    int line_alpha(int x0, int x1, int y, raster::COLORREF colour) {
        int top = 0;
        for (int x = x0; x <= x1; x += 4) {
            const Ink i = peak(x, y);
            EXPECT_GT(i.alpha, 0) << "no ink at " << x << "," << y;
            if (i.alpha > 0) {
                EXPECT_TRUE(near(i.colour, colour))
                    << std::hex << i.colour << " at " << std::dec << x << "," << y;
            }
            top = std::max(top, i.alpha);
        }
        return top;
    }
    // The ink of the line at y from x0 to x1: its alpha summed across the line.
    int mass(int x0, int x1, int y) {
        int sum = 0;
        for (int x = x0; x <= x1; ++x)
            for (int dy = -10; dy <= 10; ++dy) sum += ink(x, y + dy).alpha;
        return sum;
    }
    // The colour the window shows at (x, y), as 0x00RRGGBB.
    std::uint32_t shown(int x, int y) { return wb::presented_pixel(*app_cfg().window, x, y); }
    // Whether the window shows the ink at (x, y) over the white page.
    bool shows_ink(int x, int y) {
        const Ink i = ink(x, y);
        raster::COLORREF want = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const int c = int((i.colour >> shift) & 0xFF);
            want |= raster::COLORREF(255 - (255 - c) * i.alpha / 255) << shift;
        }
        const std::uint32_t rgb = shown(x, y);
        const raster::COLORREF got = (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
        EXPECT_TRUE(near(got, want)) << std::hex << "shown " << rgb << " for ink " << i.colour << " at alpha "
                                     << std::dec << i.alpha;
        return i.alpha > 0 && near(got, want);
    }

    void mouse_stroke(int x0, int y0, int x1, int y1, int steps = 12) {
        QTest::mousePress(m_widget, Qt::LeftButton, Qt::NoModifier, QPoint(x0, y0));
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(m_widget, QPoint(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps));
        QTest::mouseRelease(m_widget, Qt::LeftButton, Qt::NoModifier, QPoint(x1, y1));
        settle();
    }
    void click(int x, int y) {
        QTest::mouseClick(m_widget, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        settle();
    }
    // Presses the function panel's button of tool `index`.
    void pick_tool(int index) {
        const board::kest_tool_row* r = panel() && panel()->page() ? panel()->page()->row(index) : nullptr;
        ASSERT_NE(r, nullptr);
        ASSERT_NE(r->button, nullptr);
        const app_rect b = r->button->get_rect();
        click((b.left + b.right) / 2, (b.top + b.bottom) / 2);
        ASSERT_EQ(panel()->current_tool_index(), index);
    }

    // The coloured-pen reader of the program, reading the simulated two-pen device.
    void read_simulated_pens() {
        hueprobe::Environment env;
        env.hid = &m_pen_backend;
        env.screen = [] {
            const wb::Rect s = qt().primary_screen();
            return hueprobe::ScreenExtent{s.right - s.left, s.bottom - s.top};
        };
        env.may_start_thread = [](hueprobe::ThreadRole) { return true; };
        {
            std::lock_guard lock(hueprobe::api_mutex());
            hueprobe::process_reader().set_environment(env);
        }
        app_set_pen_reader(app_pen_reader{&HPRIsDeviceExist, &HPRStartReadData, &HPRStopReadData});
        m_reading = true;
    }
    // The device position of a screen point.
    static std::uint16_t pen_x(int x) {
        const wb::Rect s = qt().primary_screen();
        return static_cast<std::uint16_t>((x * 1280 + s.right - 1) / s.right);
    }
    static std::uint16_t pen_y(int y) {
        const wb::Rect s = qt().primary_screen();
        return static_cast<std::uint16_t>((y * 768 + s.bottom - 1) / s.bottom);
    }
    // Delivers what the reader posts until the device has nothing left and `done` holds.
    template <typename F>
    bool pump_until(F done, int ms = 5000) {
        QElapsedTimer t;
        t.start();
        while (!(m_pen_device->wait_drained(0) && done()) && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        settle();
        return done();
    }

    QWidget* m_widget = nullptr;
    std::shared_ptr<sim::SimPenDevice> m_pen_device = std::make_shared<sim::SimPenDevice>();
    sim::SimPenBackend m_pen_backend{m_pen_device};
    bool m_reading = false;
    platform::gfx::QtBackend m_qt_graphics;
    platform::gfx::ScopedBackend m_qt_installed{&m_qt_graphics};
};

TEST_F(ToolsE2E, AMouseStrokeInksItsPathInThePenColourAsOneUndoStep) {
    ASSERT_TRUE(start_board());
    ASSERT_NE(dynamic_cast<board::kest_fun_pentouch*>(tool()), nullptr);
    ASSERT_EQ(doc()->can_undo(), 0);
    mouse_stroke(300, 300, 600, 300);
    EXPECT_GT(line_alpha(300, 600, 300, PEN_BLUE), 0);
    EXPECT_TRUE(blank_between(300, 600, 320, 400));
    EXPECT_TRUE(shows_ink(450, 300));
    EXPECT_EQ(shown(450, 360), 0xFFFFFFu);

    ASSERT_EQ(doc()->can_undo(), 1);
    ASSERT_EQ(doc()->undo(), 1);
    EXPECT_EQ(doc()->can_undo(), 0) << "the stroke took more than one step";
    EXPECT_TRUE(blank_between(290, 610, 290, 310));
    settle();
    EXPECT_EQ(shown(450, 300), 0xFFFFFFu);
    ASSERT_EQ(doc()->redo(), 1);
    EXPECT_GT(line_alpha(300, 600, 300, PEN_BLUE), 0);
    EXPECT_EQ(doc()->can_redo(), 0);
}

// Two fingers draw along y = 200 (the primary) and y = 420 from x = 300 to 600; the parameter names the
// finger that lifts half-way (-1: both go to the end). Neither loses ink when the other lifts.
class TwoFingers : public ToolsE2E, public ::testing::WithParamInterface<int> {};

TEST_P(TwoFingers, DrawTwoLinesAndThePrimaryInksOnce) {
    ASSERT_TRUE(start_board());
    ASSERT_NE(dynamic_cast<board::kest_fun_pentouch*>(tool()), nullptr);
    ASSERT_TRUE(app_input().touch_registered);
    const int lifts = GetParam(), half = 460;
    const int rows[2] = {200, 420};
    int end[2] = {600, 600};
    if (lifts >= 0) end[lifts] = half;
    QTest::touchEvent(m_widget, touch_screen())
        .press(0, QPoint(300, rows[0]), m_widget)
        .press(1, QPoint(300, rows[1]), m_widget);
    for (int x = 320; x <= 600; x += 20) {
        QTest::QTouchEventWidgetSequence moves = QTest::touchEvent(m_widget, touch_screen());
        for (int f = 0; f < 2; ++f) {
            if (x < end[f]) moves.move(f, QPoint(x, rows[f]), m_widget);
            if (x == end[f]) moves.release(f, QPoint(x, rows[f]), m_widget);
        }
    }
    settle();

    for (int f = 0; f < 2; ++f) {
        EXPECT_GT(line_alpha(300, end[f], rows[f], PEN_BLUE), 0);
        if (end[f] < 600) {
            EXPECT_TRUE(blank_between(end[f] + 12, 610, rows[f] - 10, rows[f] + 10));
        }
        EXPECT_TRUE(shows_ink(400, rows[f]));
    }
    // Drawn twice, the primary's line would carry about a sixth more ink than the second finger's.
    const int primary = mass(300, 440, rows[0]), second = mass(300, 440, rows[1]);
    EXPECT_NEAR(primary, second, second / 30) << "the primary contact was drawn twice or in part";
    EXPECT_TRUE(blank_between(280, 620, 215, 405)) << "the two lines are not separate";

    // The primary's touch and its mouse, and the second finger, share one step.
    ASSERT_EQ(doc()->undo(), 1);
    EXPECT_EQ(doc()->can_undo(), 0);
    EXPECT_TRUE(blank_between(280, 620, 190, 430));
    ASSERT_EQ(doc()->redo(), 1);
    EXPECT_EQ(mass(300, 440, rows[0]), primary);
    EXPECT_EQ(mass(300, 440, rows[1]), second);
}

INSTANTIATE_TEST_SUITE_P(LiftOrder, TwoFingers, ::testing::Values(-1, 0, 1));

TEST_F(ToolsE2E, EachColouredPenDrawsInItsOwnColour) {
    read_simulated_pens();
    ASSERT_TRUE(start_board("INI=QuillBoxToolsE2E\nWHITE=1\nPPT_HIDE=0\nCOLOR_SAME=0\n"));
    ASSERT_TRUE(app_input().reader_running);
    ASSERT_NE(dynamic_cast<board::kest_fun_pentrel*>(tool()), nullptr);
    const int steps = 15;
    for (int i = 0; i <= steps; ++i) {
        const std::uint16_t x = pen_x(300 + 300 * i / steps);
        m_pen_device->push(sim::pen_report({3, x, pen_y(200)}, {3, x, pen_y(420)}));
    }
    m_pen_device->push(sim::pen_report({0, pen_x(600), pen_y(200)}, {0, pen_x(600), pen_y(420)}));
    ASSERT_TRUE(pump_until([&] { return peak(600, 200).alpha > 0 && peak(600, 420).alpha > 0; }));

    EXPECT_GT(line_alpha(306, 600, 200, PEN_BLUE), 0);
    EXPECT_GT(line_alpha(306, 600, 420, PEN_RED), 0);
    EXPECT_TRUE(blank_between(280, 620, 215, 405));
    EXPECT_TRUE(shows_ink(450, 200));
    EXPECT_TRUE(shows_ink(450, 420));
    EXPECT_EQ(QCursor::pos(), QPoint(600, 200)) << "pen 0 does not lead the cursor";
    // Each pen's down is a step of its own.
    ASSERT_EQ(doc()->undo(), 1);
    ASSERT_EQ(doc()->undo(), 1);
    EXPECT_EQ(doc()->can_undo(), 0);
    EXPECT_TRUE(blank_between(280, 620, 190, 430));
}

TEST_F(ToolsE2E, AnEraseAcrossInkRemovesItAsOneUndoStep) {
    ASSERT_TRUE(start_board());
    mouse_stroke(300, 300, 600, 300);
    ASSERT_GT(line_alpha(300, 600, 300, PEN_BLUE), 0);
    pick_tool(3);
    ASSERT_NE(dynamic_cast<board::kest_fun_rub*>(tool()), nullptr);
    mouse_stroke(450, 240, 450, 360);
    EXPECT_EQ(peak(450, 300, 4).alpha, 0) << "the crossing was not erased";
    EXPECT_GT(peak(320, 300).alpha, 0) << "ink away from the eraser went";
    EXPECT_GT(peak(580, 300).alpha, 0);
    EXPECT_EQ(shown(450, 300), 0xFFFFFFu);

    // One step for the erase, one for the stroke.
    ASSERT_EQ(doc()->undo(), 1);
    EXPECT_GT(line_alpha(300, 600, 300, PEN_BLUE), 0);
    ASSERT_EQ(doc()->can_undo(), 1);
    ASSERT_EQ(doc()->undo(), 1);
    EXPECT_EQ(doc()->can_undo(), 0);
    EXPECT_TRUE(blank_between(290, 610, 290, 310));
    ASSERT_EQ(doc()->redo(), 1);
    ASSERT_EQ(doc()->redo(), 1);
    EXPECT_EQ(peak(450, 300, 4).alpha, 0);
    EXPECT_GT(peak(320, 300).alpha, 0);
}

}  // namespace

// The application and its input devices end before the program does: they need parts of the library that
// are gone once static objects are being destroyed. The single-instance lock lives in this run's folder,
// so that another suite's board on the same display does not take this one's start.
int main(int argc, char** argv) {
    char folder[] = "/tmp/qb_tools_e2e_XXXXXX";
    if (!::mkdtemp(folder)) return 1;
    ::setenv("TMPDIR", folder, 1);
    ::setenv("XDG_RUNTIME_DIR", folder, 1);
    ::testing::InitGoogleTest(&argc, argv);
    qt();  // before the fixtures, whose graphics back end needs the application
    const int result = RUN_ALL_TESTS();
    delete g_touch_screen;
    g_touch_screen = nullptr;
    g_system.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return result;
}
