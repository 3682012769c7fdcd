#pragma once
// The presentation assistant: while a slide show runs and the assistant flag is set, a 66 x 522 bar
// stands at one screen edge and drives the show (previous, context menu, two tools, erase, desktop, pen
// or arrow, next); a 62 x 62 edge button at the opposite edge moves the bar to its own side.

#include <cstdint>
#include <filesystem>
#include <functional>

#include "devshell/assistant/assistant_ports.h"
#include "devshell/assistant/slide_show_programs.h"
#include "platform/clock.h"
#include "platform/message.h"
#include "platform/xinput/pointer_output.h"

namespace devshell {

constexpr int BAR_WIDTH = 66;
constexpr int BAR_HEIGHT = 522;
constexpr int EDGE_BUTTON_SIZE = 62;
constexpr int BAR_BANDS = 8;

constexpr std::uint32_t TIMER_FIND_SHOW = 1;
constexpr std::uint32_t TIMER_WATCH_SHOW = 4;
constexpr platform::TickMs FIND_FIRST_MS = 200;
constexpr platform::TickMs FIND_AGAIN_MS = 100;
constexpr platform::TickMs WATCH_MS = 200;
constexpr platform::TickMs SHOW_SETTLE_MS = 500;
constexpr platform::TickMs RIGHT_CLICK_HOLD_MS = 50;
constexpr platform::TickMs ACTION_PAUSE_MS = 100;

// The band of a bar of height h that holds y: band k holds y < h * (k + 1) / 8. -1 below the bar.
int bar_band(int y, int height);

struct AssistantPorts {
    platform::MessageLoop& loop;
    platform::Clock& clock;
    DesktopWindows& windows;
    platform::PointerOutput& input;
    ToolRunner& tools;
    LayeredView& bar;
    LayeredView& edge;
    std::function<ScreenSize()> screen;
};

class CPPTToolDlg;

class CPPTEdgeButtonDlg {
public:
    CPPTEdgeButtonDlg(CPPTToolDlg& owner, LayeredView& view, std::filesystem::path program_folder);

    void OnInitDialog(ScreenSize screen);
    void OnLButtonUp(int x, int y);
    void OnDisplayChange(ScreenSize screen);

    int side() const { return m_side; }  // 0 at the left edge, 1 at the right
    bool hidden() const { return m_hidden; }
    void set_hidden(bool hidden) { m_hidden = hidden; }
    int x() const { return m_x; }
    int y() const { return m_y; }

private:
    void place_and_paint();

    CPPTToolDlg& m_owner;
    LayeredView& m_view;
    std::filesystem::path m_left_picture;
    std::filesystem::path m_right_picture;
    ScreenSize m_screen;
    int m_side = 0;
    bool m_hidden = true;
    int m_x = 0;
    int m_y = 0;
};

class CPPTToolDlg final : public platform::MessageHandler {
public:
    CPPTToolDlg(std::filesystem::path program_folder, AssistantPorts ports);

    void set_window(platform::WindowId window) { m_window = window; }
    platform::WindowId window() const { return m_window; }
    // The main dialog's assistant flag; only new shows depend on it.
    std::function<bool()> assistant_flag;

    void OnInitDialog();
    void on_message(const platform::Message& m) override;
    void OnLButtonUp(int x, int y);
    void DestroyWindow();

    void ShowBar();
    void HideBar();
    void CheckForeground();
    void ApplyMode();
    void ToggleMode();
    void SendMouse(int x, int y, std::uint32_t flags);
    void RunTool(const std::filesystem::path& program);

    // Alt down and up for the slide pane, while the show is the active window (the edge button).
    void NudgeSlidePane();

    CPPTEdgeButtonDlg& edge_button() { return m_edge; }
    bool hidden() const { return m_hidden; }
    bool arrow_mode() const { return m_arrow_mode; }
    bool tool_running() const { return m_tool_running; }
    DesktopWindow slide_show() const { return m_show; }
    const SlideShowProgram* program() const { return m_program; }
    int bar_x() const { return m_x; }
    int bar_y() const { return m_y; }
    const std::filesystem::path& picture() const { return m_picture; }

private:
    void OnTimer(std::uint32_t id);
    void OnDisplayChange();
    // The running show of any known program; sets m_program.
    DesktopWindow find_show();
    DesktopWindow find_show_of(const SlideShowProgram& program);
    void press(std::uint32_t key);
    void press_with_control(std::uint32_t key);
    void paint(const std::filesystem::path& picture);
    void place_bar();

    std::filesystem::path m_folder;
    AssistantPorts m_ports;
    CPPTEdgeButtonDlg m_edge;
    platform::WindowId m_window = platform::NO_WINDOW;
    std::filesystem::path m_pen_picture;
    std::filesystem::path m_arrow_picture;
    std::filesystem::path m_picture;
    ScreenSize m_screen;
    int m_x = 0;
    int m_y = 0;
    bool m_hidden = true;
    bool m_arrow_mode = false;
    bool m_tool_running = false;
    bool m_destroyed = false;
    const SlideShowProgram* m_program = nullptr;
    DesktopWindow m_show = NO_DESKTOP_WINDOW;
    DesktopWindow m_pane = NO_DESKTOP_WINDOW;
};

}  // namespace devshell
