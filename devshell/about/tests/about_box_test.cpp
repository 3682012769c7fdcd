#include "devshell/about/about_box.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>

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

// Runs steps while the modal box runs its own loop, each at its time after the box first shows, so a
// start slowed by a busy machine moves them along. A box still open long after the last step is closed
// with OK: a step that failed ends the test instead of leaving it waiting forever.
struct Steps final : platform::MessageHandler {
    static constexpr std::uint32_t TICK = 1;
    static constexpr platform::TickMs GIVE_UP_MS = 10000;
    std::map<platform::TickMs, std::function<void()>> at;
    platform::qt::QtMessageLoop* loop = nullptr;
    platform::WindowId window = platform::NO_WINDOW;
    platform::TickMs shown_at = 0;
    bool seen = false;
    void on_message(const platform::Message& m) override {
        if (m.msg != platform::WM_TIMER || m.wparam != TICK) return;
        platform::qt::AboutWindow* box = platform::qt::AboutWindow::shown();
        const platform::TickMs now = platform::SteadyClock::instance().now_ms();
        if (!seen) {
            if (!box) return;
            seen = true;
            shown_at = now;
        }
        while (!at.empty() && now - shown_at >= at.begin()->first) {
            const auto step = at.begin()->second;
            at.erase(at.begin());
            step();
        }
        box = platform::qt::AboutWindow::shown();
        if (!box) {
            loop->kill_timer(window, TICK);
        } else if (now - shown_at > GIVE_UP_MS) {
            loop->kill_timer(window, TICK);
            ADD_FAILURE() << "the box was still open after every step";
            box->click(1);
        }
    }
    void arm() { loop->set_timer(window, TICK, 10); }
};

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
        steps.loop = &loop;
        steps.window = loop.add_window(steps);
    }
    ~AboutBoxTest() override {
        loop.remove_window(steps.window);
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path folder;
    platform::qt::QtMessageLoop loop;
    LangLookup lang{""};
    Steps steps;
};

TEST_F(AboutBoxTest, FadesInThenTheHiddenButtonFadesItOutAndClosesAsOk) {
    bool window_open = false;
    double early = -1, settled = -1;
    bool held = false;
    std::u16string device, title;
    steps.at[300] = [&] {
        platform::qt::AboutWindow* box = platform::qt::AboutWindow::shown();
        ASSERT_TRUE(box);
        early = box->opacity();
        held = window_open;
        title = box->title();
        device = box->text(1039);
    };
    steps.at[1500] = [&] {
        platform::qt::AboutWindow* box = platform::qt::AboutWindow::shown();
        ASSERT_TRUE(box);
        settled = box->opacity();
        box->click(1044);
    };
    steps.arm();
    const int code = run_about_box(loop, platform::SteadyClock::instance(),
                                   AboutBoxInput{lang, "V4.3.4.5", std::uint16_t{0x1A2B}}, window_open);
    EXPECT_EQ(code, 1);
    EXPECT_GT(early, 0.05);
    EXPECT_LT(early, 0.85);
    EXPECT_NEAR(settled, 229 / 255.0, 0.01);
    EXPECT_TRUE(held);
    EXPECT_FALSE(window_open);
    EXPECT_EQ(title, u"About touchhost");
    EXPECT_EQ(device, u"Device Version : 1a2b");
    EXPECT_EQ(platform::qt::AboutWindow::shown(), nullptr);
}

TEST_F(AboutBoxTest, OkClosesAtOnce) {
    bool window_open = false;
    steps.at[100] = [&] {
        platform::qt::AboutWindow* box = platform::qt::AboutWindow::shown();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(1020), u"");
        EXPECT_EQ(box->text(1039), u"Device Version : 0000");
        box->click(1);
    };
    steps.arm();
    EXPECT_EQ(run_about_box(loop, platform::SteadyClock::instance(), AboutBoxInput{lang, "", std::nullopt},
                            window_open),
              1);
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
