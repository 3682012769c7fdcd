#include "devshell/assistant/assistant_windows.h"

#include "platform/debug_log.h"
#include "platform/desktop/desktop_windows.h"
#include "platform/qt/overlay/layered_window.h"
#include "platform/qt/overlay/tool_process.h"
#include "platform/xinput/pointer_output.h"

namespace devshell {
namespace {

class WindowView final : public LayeredView {
public:
    void place(int x, int y, int width, int height) override { window.place(x, y, width, height); }
    void show() override { window.show(); }
    void hide() override { window.hide(); }
    bool paint(const std::filesystem::path& picture) override { return window.paint(picture.string()); }
    platform::qt::LayeredWindow window;
};

class ProcessTools final : public ToolRunner {
public:
    bool run(const std::filesystem::path& program, std::function<void()> ended) override {
        return process.start(program.string(), {}, std::move(ended));
    }
    platform::qt::ToolProcess process;
};

// Without a display connection the assistant sees no show and sends nothing.
class NoWindows final : public DesktopWindows {
public:
    DesktopWindow find(std::string_view) override { return NO_DESKTOP_WINDOW; }
    std::vector<DesktopWindow> find_all(std::string_view) override { return {}; }
    DesktopWindow find_child(DesktopWindow, std::string_view) override { return NO_DESKTOP_WINDOW; }
    DesktopWindow foreground() override { return NO_DESKTOP_WINDOW; }
    DesktopWindow owner(DesktopWindow) override { return NO_DESKTOP_WINDOW; }
    bool minimised(DesktopWindow) override { return false; }
    bool fullscreen(DesktopWindow) override { return false; }
    void activate(DesktopWindow) override {}
    void show_desktop() override {}
};

class NoInput final : public platform::PointerOutput {
public:
    bool send(const platform::PointerEvent&) override { return false; }
    bool send_key(std::uint32_t, bool) override { return false; }
};

}  // namespace

struct AssistantWindows::Impl {
    platform::qt::QtMessageLoop& loop;
    std::unique_ptr<DesktopWindows> windows;
    std::unique_ptr<platform::PointerOutput> input;
    WindowView bar_view;
    WindowView edge_view;
    ProcessTools tools;  // destroyed before the bar, so a tool's end never reaches it
    std::unique_ptr<CPPTToolDlg> bar;
    platform::WindowId window = platform::NO_WINDOW;

    explicit Impl(platform::qt::QtMessageLoop& l) : loop(l) {}
};

AssistantWindows::AssistantWindows(std::filesystem::path program_folder, platform::qt::QtMessageLoop& loop,
                                   platform::Clock& clock, std::function<bool()> assistant_flag)
    : m(std::make_unique<Impl>(loop)) {
    m->windows = platform::open_x11_desktop_windows();
    if (!m->windows) {
        platform::debug_output("touchhost: no X display: the presentation assistant stays inactive");
        m->windows = std::make_unique<NoWindows>();
    }
    m->input = platform::open_xtest_output();
    if (!m->input) {
        platform::debug_output("touchhost: no XTEST: the presentation assistant cannot send keys");
        m->input = std::make_unique<NoInput>();
    }
    m->bar = std::make_unique<CPPTToolDlg>(
        std::move(program_folder),
        AssistantPorts{loop, clock, *m->windows, *m->input, m->tools, m->bar_view, m->edge_view, [] {
                           const platform::qt::ScreenSize s = platform::qt::primary_screen_size();
                           return ScreenSize{s.width, s.height};
                       }});
    m->bar->assistant_flag = std::move(assistant_flag);
    m->window = loop.add_window(*m->bar);
    m->bar->set_window(m->window);
    CPPTToolDlg* bar = m->bar.get();
    m->bar_view.window.on_left_button_up([bar](int x, int y) { bar->OnLButtonUp(x, y); });
    m->edge_view.window.on_left_button_up([bar](int x, int y) { bar->edge_button().OnLButtonUp(x, y); });
    m->bar->OnInitDialog();
}

AssistantWindows::~AssistantWindows() {
    m->bar->DestroyWindow();
    m->loop.remove_window(m->window);
}

CPPTToolDlg& AssistantWindows::bar() {
    return *m->bar;
}
platform::WindowId AssistantWindows::window() const {
    return m->window;
}

}  // namespace devshell
