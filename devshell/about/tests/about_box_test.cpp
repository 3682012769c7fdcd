#include "devshell/about/about_box.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "platform/qt/application.h"
#include "platform/qt/overlay/about_window.h"

namespace devshell {
namespace {

int g_argc = 1;
char g_name[] = "devshell_about_box_test";
char* g_argv[] = {g_name, nullptr};

platform::qt::Application& app() {
    static platform::qt::Application application(g_argc, g_argv);
    return application;
}

class AboutBoxTest : public ::testing::Test {
protected:
    AboutBoxTest() {
        (void)app();
        char pattern[] = "/tmp/aboutbox-XXXXXX";
        folder = mkdtemp(pattern);
        std::ofstream(folder / "ENU.xml", std::ios::binary)
            << "<Lang><Dialog><IDD_ABOUTBOX><CAPTION>About touchhost</CAPTION>"
               "<IDC_STATIC_PROGRAM>touchhost</IDC_STATIC_PROGRAM><IDC_STATIC_COPYRIGHT>Second "
               "line</IDC_STATIC_COPYRIGHT><IDC_STATIC_OK>OK</IDC_STATIC_OK></IDD_ABOUTBOX></Dialog></Lang>";
        lang.set_file(folder / "ENU.xml");
    }
    ~AboutBoxTest() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    platform::qt::QtMessageLoop loop;
    LangLookup lang{""};
};

// Looks at the shown box on every tick of a fast timer until `step` says it is done, so the test
// follows the fade however slowly a loaded machine runs it.
struct Poll final : platform::MessageHandler {
    static constexpr std::uint32_t ID = 7;
    std::function<bool(platform::qt::AboutWindow&)> step;
    platform::qt::QtMessageLoop* loop = nullptr;
    platform::WindowId window = platform::NO_WINDOW;
    void on_message(const platform::Message& m) override {
        if (m.msg != platform::WM_TIMER || m.wparam != ID) return;
        // A box not yet faded in has not finished starting; clicks would go nowhere.
        platform::qt::AboutWindow* box = platform::qt::AboutWindow::shown();
        if (box && box->opacity() > 0 && step(*box)) loop->kill_timer(window, ID);
    }
};

TEST_F(AboutBoxTest, FadesInThenTheHiddenButtonFadesItOutAndClosesAsOk) {
    bool window_open = false;
    double first = -1, settled = -1;
    int rises = 0;
    bool held = false;
    std::u16string device, title;
    Poll poll;
    poll.loop = &loop;
    poll.window = loop.add_window(poll);
    const platform::TickMs start = platform::SteadyClock::instance().now_ms();
    poll.step = [&](platform::qt::AboutWindow& box) {
        const double now = box.opacity();
        if (first < 0) {
            first = settled = now;
            held = window_open;
            title = box.title();
            device = box.text(1039);
        } else if (now > settled) {
            ++rises;
            settled = now;
        }
        // Once the fade-in has stopped (or, failing that, after a long while) the hidden button ends it.
        const bool full = settled >= 229 / 255.0 - 0.005;
        if (!full && platform::ticks_between(start, platform::SteadyClock::instance().now_ms()) < 20000)
            return false;
        box.click(1044);
        return true;
    };
    loop.set_timer(poll.window, Poll::ID, 5);
    const int code = run_about_box(loop, platform::SteadyClock::instance(),
                                   AboutBoxInput{lang, "V4.3.4.5", std::uint16_t{0x1A2B}}, window_open);
    loop.remove_window(poll.window);
    EXPECT_EQ(code, 1);
    // It begins faint and rises in steps to its resting opacity.
    EXPECT_LT(first, 0.85);
    EXPECT_GT(rises, 3);
    EXPECT_NEAR(settled, 229 / 255.0, 0.01);
    EXPECT_TRUE(held);
    EXPECT_FALSE(window_open);
    EXPECT_EQ(title, u"About touchhost");
    EXPECT_EQ(device, u"Device Version : 1a2b");
    EXPECT_EQ(platform::qt::AboutWindow::shown(), nullptr);
}

TEST_F(AboutBoxTest, OkClosesAtOnce) {
    bool window_open = false;
    std::u16string version, device;
    Poll poll;
    poll.loop = &loop;
    poll.window = loop.add_window(poll);
    poll.step = [&](platform::qt::AboutWindow& box) {
        version = box.text(1020);
        device = box.text(1039);
        box.click(1);
        return true;
    };
    loop.set_timer(poll.window, Poll::ID, 5);
    EXPECT_EQ(run_about_box(loop, platform::SteadyClock::instance(), AboutBoxInput{lang, "", std::nullopt},
                            window_open),
              1);
    loop.remove_window(poll.window);
    EXPECT_EQ(version, u"");
    EXPECT_EQ(device, u"Device Version : 0000");
    EXPECT_FALSE(window_open);
}

TEST_F(AboutBoxTest, EndsAtOnceWhileAnotherWindowIsOpen) {
    bool window_open = true;
    EXPECT_EQ(run_about_box(loop, platform::SteadyClock::instance(), AboutBoxInput{lang, "", std::nullopt},
                            window_open),
              0);
    EXPECT_TRUE(window_open);
    EXPECT_EQ(platform::qt::AboutWindow::shown(), nullptr);
}

}  // namespace
}  // namespace devshell
