#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <Qt>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/whiteboard/wb_keys.h"
#include "platform/whiteboard/wb_platform.h"

using namespace platform::wb;

namespace {

System& qt() {
    static int argc = 1;
    static char name[] = "wb_qt_test";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<System> system = make_qt_system(argc, argv);
    return *system;
}

// Processes events until the condition holds or the time runs out.
template <typename F>
bool spin_until(F done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

struct Recorder : WindowProc {
    std::vector<std::pair<std::uint32_t, std::uintptr_t>> messages;
    std::vector<Rect> paints;
    Window* window = nullptr;
    std::thread::id ui_thread = std::this_thread::get_id();
    std::atomic<int> off_thread_calls{0};
    std::vector<std::uint8_t> buffer;

    void attach(Window* w) override { window = w; }
    std::intptr_t on_message(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) override {
        if (std::this_thread::get_id() != ui_thread) ++off_thread_calls;
        messages.emplace_back(msg, wparam);
        if (msg == WM_TIMER && wparam == 7 && window) window->kill_timer(7);  // a one-shot
        if (msg == WM_USER + 1) return lparam * 2;
        return 0;
    }
    void on_paint(const Rect& update) override { paints.push_back(update); }
    int count(std::uint32_t msg, std::uintptr_t wparam) const {
        int n = 0;
        for (auto& m : messages) n += m.first == msg && m.second == wparam;
        return n;
    }
};

WindowOptions small_window() {
    WindowOptions o;
    o.window_class = "WB_TEST";
    o.title = "test";
    o.full_screen = false;
    o.geometry = Rect{0, 0, 64, 48};
    return o;
}

}  // namespace

TEST(QtWindow, CreatesPresentsTheBackBufferAndDestroys) {
    Recorder rec;
    auto window = qt().create_window(rec, small_window());
    ASSERT_EQ(rec.window, window.get());
    EXPECT_EQ(rec.messages.front().first, WM_CREATE);
    EXPECT_EQ(window->client_rect(), (Rect{0, 0, 64, 48}));

    // 24-bit bottom-up rows: the top half red, the bottom half blue.
    const int stride = (64 * 3 + 3) & ~3;
    rec.buffer.assign(std::size_t(stride) * 48, 0);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* p = rec.buffer.data() + std::size_t(stride) * (47 - y) + 3 * x;
            p[0] = y < 24 ? 0 : 255;  // blue
            p[2] = y < 24 ? 255 : 0;  // red
        }
    }
    window->set_back_buffer(PixelRows{64, 48, stride, rec.buffer.data()});
    window->show(Show::Show);
    EXPECT_EQ(presented_pixel(*window, 5, 5), 0xFF0000u);
    EXPECT_EQ(presented_pixel(*window, 5, 40), 0x0000FFu);
    EXPECT_FALSE(rec.paints.empty());

    window->destroy();
    EXPECT_FALSE(window->is_alive());
    EXPECT_EQ(rec.messages.back().first, WM_DESTROY);
    EXPECT_EQ(rec.window, nullptr);
    EXPECT_FALSE(window->post(WM_USER, 0, 0));
}

// Restoring a minimised window brings it back as it was; a plain show leaves it minimised, as the
// system's does. Without a window manager minimised means off the screen.
TEST(QtWindow, RestoreBringsAMinimisedWindowBackAsItWas) {
    Recorder rec;
    auto window = qt().create_window(rec, small_window());
    for (const Show before : {Show::Show, Show::Maximize}) {
        window->show(before);
        const int shown = window->show_state();
        ASSERT_NE(shown, SHOW_STATE_MINIMIZED);
        window->show(Show::Minimize);
        ASSERT_TRUE(spin_until([&] { return window->show_state() == SHOW_STATE_MINIMIZED; }));
        window->show(Show::Show);
        EXPECT_EQ(window->show_state(), SHOW_STATE_MINIMIZED);
        window->show(Show::Restore);
        EXPECT_TRUE(spin_until([&] { return window->show_state() == shown; })) << window->show_state();
    }
    window->destroy();
}

TEST(QtWindow, TimersFireByIdAndAKilledOneStaysSilent) {
    Recorder rec;
    auto window = qt().create_window(rec, small_window());
    window->set_timer(1, 20);
    window->set_timer(7, 10);
    window->set_timer(3, 15);
    window->kill_timer(3);
    ASSERT_TRUE(spin_until([&] { return rec.count(WM_TIMER, 1) >= 3; }));
    spin_until([] { return false; }, 60);
    EXPECT_EQ(rec.count(WM_TIMER, 7), 1);
    EXPECT_EQ(rec.count(WM_TIMER, 3), 0);
    window->kill_timer(1);
}

TEST(QtWindow, PostedMessagesKeepTheirOrderAndSendRunsOnTheUiThread) {
    Recorder rec;
    auto window = qt().create_window(rec, small_window());
    for (std::uintptr_t i = 0; i < 5; ++i) ASSERT_TRUE(window->post(WM_USER + 2, i, 0));
    std::intptr_t sent = 0;
    std::thread reader([&] {
        for (std::uintptr_t i = 5; i < 8; ++i) window->post(WM_USER + 2, i, 0);
        sent = window->send(WM_USER + 1, 0, 21);
    });
    ASSERT_TRUE(spin_until([&] { return sent != 0; }));
    reader.join();
    EXPECT_EQ(sent, 42);
    EXPECT_EQ(rec.off_thread_calls.load(), 0);
    spin_until([&] { return rec.count(WM_USER + 2, 7) == 1; });
    std::vector<std::uintptr_t> order;
    for (auto& m : rec.messages)
        if (m.first == WM_USER + 2) order.push_back(m.second);
    EXPECT_EQ(order, (std::vector<std::uintptr_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(QtWindow, ClosingSendsReleasesABlockedThread) {
    Recorder rec;
    auto window = qt().create_window(rec, small_window());
    std::atomic<bool> returned{false};
    std::intptr_t result = -1;
    std::thread reader([&] {
        result = window->send(WM_USER + 1, 0, 21);
        returned = true;
    });
    // The UI thread does not run events here: the reader stays blocked until the sends are closed.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(returned.load());
    window->close_sends();
    reader.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(window->send(WM_USER + 1, 0, 1), 2);  // the UI thread itself still calls directly
    QCoreApplication::processEvents();
    EXPECT_EQ(rec.count(WM_USER + 1, 0), 1);
}

TEST(QtSystem, SingleInstanceRefusesASecondClaimAndForwardsRequests) {
    // Other builds run this test at the same time: the class names are this run's alone.
    const std::string run = std::to_string(std::random_device{}());
    auto first = qt().single_instance("WB_TEST_INSTANCE_" + run);
    auto second = qt().single_instance("WB_TEST_INSTANCE_" + run);
    std::vector<InstanceRequest> got;
    ASSERT_TRUE(first->claim());
    first->on_request([&](const InstanceRequest& r) { got.push_back(r); });
    EXPECT_FALSE(second->claim());
    std::atomic<bool> sent{false};
    std::thread starter([&] { sent = second->send_to_running({WM_CLOSE, 0, 0}); });
    ASSERT_TRUE(spin_until([&] { return !got.empty(); }));
    starter.join();
    EXPECT_TRUE(sent.load());
    EXPECT_EQ(got[0].msg, WM_CLOSE);
    auto unrelated = qt().single_instance("WB_TEST_OTHER_" + run);
    EXPECT_FALSE(unrelated->send_to_running({0, 0, 0}));
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        if (const char* v = std::getenv(name)) m_saved = v;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_saved)
            setenv(m_name, m_saved->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_saved;
};

TEST(QtSystem, SingleInstanceIsPerDisplayInTheRuntimeFolder) {
    System& system = qt();  // opened on the real display before DISPLAY names others
    const std::string run = std::to_string(std::random_device{}());
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("wb-runtime-" + run);
    std::filesystem::create_directories(folder);
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", folder.string());
        std::unique_ptr<SingleInstance> first, other, same;
        {
            ScopedEnv display("DISPLAY", ":71");
            first = system.single_instance("WB_TEST_DISPLAY");
        }
        {
            ScopedEnv display("DISPLAY", ":72.0");
            other = system.single_instance("WB_TEST_DISPLAY");
        }
        ScopedEnv display("DISPLAY", ":71.1");
        same = system.single_instance("WB_TEST_DISPLAY");
        ASSERT_TRUE(first->claim());
        EXPECT_TRUE(other->claim());  // another display's copy does not stop this one
        EXPECT_FALSE(same->claim());  // another screen of the same display does
        int locks = 0;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            locks += e.path().extension() == ".lock";
        EXPECT_EQ(locks, 2);

        std::vector<InstanceRequest> got;
        first->on_request([&](const InstanceRequest& r) { got.push_back(r); });
        ::testing::internal::CaptureStdout();
        std::thread starter([&] { EXPECT_TRUE(same->send_to_running({0, 0, 0})); });
        EXPECT_TRUE(spin_until([&] { return !got.empty(); }));
        starter.join();
        const std::string said = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(said.find("handed over to the copy already running on display :71"), std::string::npos)
            << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
    }
    std::filesystem::remove_all(folder);
}

TEST(QtSystem, ACallToTheRunningInstanceReturnsOnceItsRequestRanWithTheAnswer) {
    const std::string run = std::to_string(std::random_device{}());
    auto first = qt().single_instance("WB_TEST_CALL_" + run);
    auto second = qt().single_instance("WB_TEST_CALL_" + run);
    ASSERT_TRUE(first->claim());
    EXPECT_FALSE(first->running());  // the owner does not see itself
    EXPECT_TRUE(second->running());
    std::vector<InstanceRequest> posted;
    std::atomic<int> handled{0};
    first->on_request([&](const InstanceRequest& r) { posted.push_back(r); });
    first->on_call([&](const InstanceRequest& r) {
        ++handled;
        return static_cast<std::intptr_t>(r.wparam) + 40;
    });
    std::atomic<bool> done{false};
    std::atomic<bool> called{false};
    std::intptr_t answer = 0;
    std::atomic<int> handled_at_return{-1};
    std::thread starter([&] {
        called = second->call_running({WM_CLOSE, 2, 0}, &answer);
        handled_at_return = handled.load();
        done = true;
    });
    ASSERT_TRUE(spin_until([&] { return done.load(); }));
    starter.join();
    EXPECT_TRUE(called.load());
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(handled_at_return.load(), 1);
    EXPECT_TRUE(posted.empty());
    // A request without an answer still goes to the other handler.
    std::thread poster([&] { second->send_to_running({0, 0, 0}); });
    ASSERT_TRUE(spin_until([&] { return !posted.empty(); }));
    poster.join();
    // Nobody runs under another name.
    auto unrelated = qt().single_instance("WB_TEST_CALL_OTHER_" + run);
    EXPECT_FALSE(unrelated->running());
    std::intptr_t none = 7;
    EXPECT_FALSE(unrelated->call_running({0, 0, 0}, &none));
    EXPECT_EQ(none, 0);
}

TEST(QtSystem, CursorCountStaysBalanced) {
    EXPECT_EQ(qt().show_cursor(false), -1);
    EXPECT_EQ(qt().show_cursor(false), -2);
    EXPECT_EQ(qt().show_cursor(true), -1);
    EXPECT_EQ(qt().show_cursor(true), 0);
}

TEST(QtSystem, FontsMeasureAndDraw) {
    Fonts& fonts = qt().fonts();
    EXPECT_FALSE(fonts.families().empty());
    const FontSpec normal{"", 16, 400};
    const TextSize a = fonts.text_extent(normal, "ab");
    const TextSize b = fonts.text_extent(normal, "abcdef");
    EXPECT_GT(b.width, a.width);
    EXPECT_GE(a.height, 14);
    EXPECT_GT(fonts.text_extent(FontSpec{"", 24, 700}, "ab").height, a.height);

    const int w = 80, h = 30, stride = (w * 3 + 3) & ~3;
    std::vector<std::uint8_t> rows(std::size_t(stride) * h, 255);
    fonts.draw_text(MutableRows{w, h, stride, rows.data()}, Rect{0, 0, w, h}, "Hg", normal, 0x000000,
                    TextAlign::CentreBoth);
    int dark = 0;
    for (std::uint8_t v : rows) dark += v < 128;
    EXPECT_GT(dark, 10);
    // Nothing outside the rectangle changes.
    std::vector<std::uint8_t> clean(std::size_t(stride) * h, 255);
    fonts.draw_text(MutableRows{w, h, stride, clean.data()}, Rect{100, 100, 140, 120}, "Hg", normal, 0,
                    TextAlign::Left);
    for (std::uint8_t v : clean) ASSERT_EQ(v, 255);
}

TEST(QtKeys, MapToVirtualKeyCodes) {
    EXPECT_EQ(vk_from_qt_key(Qt::Key_A), 0x41u);
    EXPECT_EQ(vk_from_qt_key(Qt::Key_Z), 0x5Au);
    EXPECT_EQ(vk_from_qt_key(Qt::Key_7), 0x37u);
    EXPECT_EQ(vk_from_qt_key(Qt::Key_Escape), vk::ESCAPE);
    EXPECT_EQ(vk_from_qt_key(Qt::Key_PageDown), vk::NEXT);
    EXPECT_EQ(vk_from_qt_key(Qt::Key_F5), vk::F1 + 4);
    EXPECT_EQ(vk_from_qt_key(Qt::Key_Enter), vk::RETURN);
    EXPECT_EQ(vk_from_qt_key(Qt::Key_unknown), 0u);
}

TEST(PointParameters, CarrySignedSixteenBitCoordinates) {
    const std::intptr_t l = make_point_lparam(-3, 1080);
    EXPECT_EQ(point_x(l), -3);
    EXPECT_EQ(point_y(l), 1080);
}
