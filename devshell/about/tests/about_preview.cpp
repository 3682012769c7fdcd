// Shows the About box on the display for a screenshot, then fades it out.
// Usage: about_preview <language file> <ms before the fade-out>

#include <cstdio>
#include <cstdlib>

#include "devshell/about/about_box.h"
#include "platform/qt/application.h"
#include "platform/qt/overlay/about_window.h"

namespace {

struct FadeLater final : platform::MessageHandler {
    platform::qt::QtMessageLoop* loop = nullptr;
    platform::WindowId window = platform::NO_WINDOW;
    void on_message(const platform::Message& m) override {
        if (m.msg != platform::WM_TIMER) return;
        loop->kill_timer(window, 1);
        if (platform::qt::AboutWindow* box = platform::qt::AboutWindow::shown()) box->click(1044);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: about_preview <language file> <ms>\n");
        return 2;
    }
    platform::qt::Application app(argc, argv);
    platform::qt::QtMessageLoop loop;
    FadeLater later;
    later.loop = &loop;
    later.window = loop.add_window(later);
    loop.set_timer(later.window, 1, static_cast<platform::TickMs>(std::atoi(argv[2])));
    devshell::LangLookup lang(argv[1]);
    bool window_open = false;
    const int code = devshell::run_about_box(loop, platform::SteadyClock::instance(),
                                             {lang, "V4.3.4.5", std::uint16_t{0x1A2B}}, window_open);
    loop.remove_window(later.window);
    std::printf("closed %d\n", code);
    return code == 1 ? 0 : 1;
}
