#include "devshell/assistant/ppt_tool_dlg.h"

#include <system_error>

#include "devshell/shell_messages.h"
#include "platform/debug_log.h"

namespace devshell {

int bar_band(int y, int height) {
    if (y < 0) return -1;
    for (int k = 0; k < BAR_BANDS; ++k)
        if (y < height * (k + 1) / BAR_BANDS) return k;
    return -1;
}

// ---- edge button

CPPTEdgeButtonDlg::CPPTEdgeButtonDlg(CPPTToolDlg& owner, LayeredView& view, std::filesystem::path folder)
    : m_owner(owner),
      m_view(view),
      m_left_picture(folder / "res" / "ppt_leftdirection_l.png"),
      m_right_picture(folder / "res" / "ppt_rightdirection_r.png") {}

void CPPTEdgeButtonDlg::OnInitDialog(ScreenSize screen) {
    m_screen = screen;
    m_side = 0;
    m_hidden = true;
    m_x = 0;
    m_y = (m_screen.height - EDGE_BUTTON_SIZE) / 2;
    place_and_paint();
}

void CPPTEdgeButtonDlg::OnLButtonUp(int x, int y) {
    m_owner.NudgeSlidePane();
    if (x < 0 || y < 0 || x >= EDGE_BUTTON_SIZE || y >= EDGE_BUTTON_SIZE) return;
    if (m_side == 1) {
        m_x = 0;
        m_side = 0;
    } else {
        m_x = m_screen.width - EDGE_BUTTON_SIZE;
        m_side = 1;
    }
    place_and_paint();
}

void CPPTEdgeButtonDlg::OnDisplayChange(ScreenSize screen) {
    m_screen = screen;
    m_x = m_side == 1 ? m_screen.width - EDGE_BUTTON_SIZE : 0;
    m_y = (m_screen.height - EDGE_BUTTON_SIZE) / 2;
    place_and_paint();
}

void CPPTEdgeButtonDlg::place_and_paint() {
    m_view.place(m_x, m_y, EDGE_BUTTON_SIZE, EDGE_BUTTON_SIZE);
    (void)m_view.paint(m_side == 1 ? m_right_picture : m_left_picture);
}

// ---- bar

CPPTToolDlg::CPPTToolDlg(std::filesystem::path program_folder, AssistantPorts ports)
    : m_folder(std::move(program_folder)),
      m_ports(ports),
      m_edge(*this, ports.edge, m_folder),
      m_pen_picture(m_folder / "res" / "ppt_tool-pen.png"),
      m_arrow_picture(m_folder / "res" / "ppt_tool-mouse.png") {}

void CPPTToolDlg::OnInitDialog() {
    m_edge.OnInitDialog(m_ports.screen());
    m_screen = m_ports.screen();
    // Placed at the right edge but hidden until a show is found.
    m_x = m_screen.width - BAR_WIDTH;
    m_y = (m_screen.height - BAR_HEIGHT) / 2;
    m_ports.bar.place(m_x, m_y, BAR_WIDTH, BAR_HEIGHT);
    m_hidden = true;
    m_arrow_mode = false;
    m_ports.loop.set_timer(m_window, TIMER_FIND_SHOW, FIND_FIRST_MS);
    paint(m_pen_picture);
}

void CPPTToolDlg::on_message(const platform::Message& m) {
    if (m_destroyed) return;
    if (m.msg == platform::WM_TIMER)
        OnTimer(static_cast<std::uint32_t>(m.wparam));
    else if (m.msg == WM_DISPLAYCHANGE || (m.msg == WM_POWERBROADCAST && m.wparam == PBT_APMRESUMESUSPEND))
        OnDisplayChange();
}

DesktopWindow CPPTToolDlg::find_show_of(const SlideShowProgram& program) {
    if (!program.fullscreen_only) return m_ports.windows.find(program.show_class);
    for (const DesktopWindow w : m_ports.windows.find_all(program.show_class))
        if (m_ports.windows.fullscreen(w)) return w;
    return NO_DESKTOP_WINDOW;
}

DesktopWindow CPPTToolDlg::find_show() {
    for (const SlideShowProgram& program : slide_show_programs()) {
        if (const DesktopWindow w = find_show_of(program)) {
            m_program = &program;
            return w;
        }
    }
    return NO_DESKTOP_WINDOW;
}

void CPPTToolDlg::OnTimer(std::uint32_t id) {
    if (id == TIMER_FIND_SHOW) {
        if (!assistant_flag || !assistant_flag()) return;
        const DesktopWindow show = find_show();
        if (!show) return;
        m_show = show;
        ShowBar();
        m_ports.clock.sleep_ms(SHOW_SETTLE_MS);
        ApplyMode();
        m_ports.loop.kill_timer(m_window, TIMER_FIND_SHOW);
        m_ports.loop.set_timer(m_window, TIMER_WATCH_SHOW, WATCH_MS);
    } else if (id == TIMER_WATCH_SHOW) {
        const DesktopWindow front = m_ports.windows.foreground();
        m_show = m_program ? find_show_of(*m_program) : NO_DESKTOP_WINDOW;
        if (!m_show) {
            HideBar();
            m_ports.loop.kill_timer(m_window, TIMER_WATCH_SHOW);
            m_ports.loop.set_timer(m_window, TIMER_FIND_SHOW, FIND_AGAIN_MS);
            m_arrow_mode = false;
            m_pane = NO_DESKTOP_WINDOW;
            return;
        }
        if (front != m_show || m_ports.windows.minimised(m_show)) {
            // A dialog of the show (up to its great-grandparent) keeps the bar.
            DesktopWindow up = front;
            for (int level = 0; level < 3 && up; ++level) {
                up = m_ports.windows.owner(up);
                if (up && up == m_show) {
                    ShowBar();
                    return;
                }
            }
            CheckForeground();
            return;
        }
        m_hidden = false;
        ShowBar();
        if (m_program && !m_program->pane_class.empty())
            m_pane = m_ports.windows.find_child(m_show, m_program->pane_class);
    }
}

void CPPTToolDlg::ShowBar() {
    m_screen = m_ports.screen();
    m_ports.bar.show();
    m_ports.edge.show();
    m_edge.set_hidden(false);
    place_bar();
}

void CPPTToolDlg::place_bar() {
    m_x = m_edge.side() == 0 ? m_screen.width - BAR_WIDTH : 0;
    m_y = (m_screen.height - BAR_HEIGHT) / 2;
    m_ports.bar.place(m_x, m_y, BAR_WIDTH, BAR_HEIGHT);
}

void CPPTToolDlg::HideBar() {
    m_ports.bar.hide();
    m_ports.edge.hide();
    m_hidden = true;
    m_edge.set_hidden(true);
}

void CPPTToolDlg::CheckForeground() {
    if (m_show && m_ports.windows.foreground() == m_show)
        ShowBar();
    else
        HideBar();
}

void CPPTToolDlg::press(std::uint32_t key) {
    if (!key) return;
    bool ok = m_ports.input.send_key(key, true);
    ok = m_ports.input.send_key(key, false) && ok;
    if (!ok) platform::debug_output("touchhost: a key for the slide show was not delivered");
}

void CPPTToolDlg::press_with_control(std::uint32_t key) {
    if (!key) return;
    bool ok = m_ports.input.send_key(keysym::CONTROL_L, true);
    ok = m_ports.input.send_key(key, true) && ok;
    ok = m_ports.input.send_key(key, false) && ok;
    ok = m_ports.input.send_key(keysym::CONTROL_L, false) && ok;
    if (!ok) platform::debug_output("touchhost: a key for the slide show was not delivered");
}

void CPPTToolDlg::paint(const std::filesystem::path& picture) {
    m_picture = picture;
    if (!m_ports.bar.paint(picture))
        platform::debug_output("touchhost: the assistant picture could not be read: " + picture.string());
}

void CPPTToolDlg::ApplyMode() {
    const SlideShowProgram* p = m_program;
    if (m_arrow_mode) {
        if (p) press_with_control(p->arrow);
        paint(m_arrow_picture);
    } else {
        if (p) press_with_control(p->pen);
        paint(m_pen_picture);
    }
}

void CPPTToolDlg::ToggleMode() {
    const SlideShowProgram* p = m_program;
    if (m_arrow_mode) {
        if (p) press_with_control(p->pen);
        paint(m_pen_picture);
        m_arrow_mode = false;
    } else {
        if (p) press_with_control(p->arrow);
        paint(m_arrow_picture);
        m_arrow_mode = true;
    }
}

void CPPTToolDlg::SendMouse(int x, int y, std::uint32_t flags) {
    if (!m_ports.input.send({x, y, flags | platform::MOUSE_MOVE}))
        platform::debug_output("touchhost: a click for the slide show was not delivered");
}

void CPPTToolDlg::RunTool(const std::filesystem::path& program) {
    if (m_tool_running) return;
    // The program goes on while the tool runs; only the assistant waits, with the bar hidden.
    m_ports.loop.kill_timer(m_window, TIMER_FIND_SHOW);
    m_ports.loop.kill_timer(m_window, TIMER_WATCH_SHOW);
    std::error_code ec;
    const bool exists = std::filesystem::is_regular_file(program, ec);
    m_tool_running = exists && m_ports.tools.run(program, [this] {
        if (m_destroyed) return;
        m_tool_running = false;
        m_ports.loop.set_timer(m_window, TIMER_WATCH_SHOW, WATCH_MS);
    });
    if (!m_tool_running) {
        platform::debug_output("touchhost: the tool could not be started: " + program.string());
        m_ports.loop.set_timer(m_window, TIMER_WATCH_SHOW, WATCH_MS);
    }
}

void CPPTToolDlg::NudgeSlidePane() {
    // The key goes to the active window; sent only while that is the show the pane belongs to.
    if (!m_pane || !m_show || m_ports.windows.foreground() != m_show) return;
    press(keysym::ALT_L);
    m_ports.clock.sleep_ms(ACTION_PAUSE_MS);
}

void CPPTToolDlg::OnLButtonUp(int x, int y) {
    if (m_show) m_ports.windows.activate(m_show);
    if (x < 0 || y < 0 || x >= BAR_WIDTH || y >= BAR_HEIGHT) return;
    if (m_program) {
        m_show = find_show_of(*m_program);
        if (m_show && !m_program->pane_class.empty())
            m_pane = m_ports.windows.find_child(m_show, m_program->pane_class);
    }
    const SlideShowProgram* p = m_program;
    switch (bar_band(y, BAR_HEIGHT)) {
        case 0:
            if (p) press(p->previous);
            break;
        case 1: {
            const ScreenSize desk = m_ports.screen();
            int cx;
            if (m_x < desk.width / 2)
                cx = BAR_WIDTH + 5;
            else if (p && !p->frame_class.empty() && m_ports.windows.find(p->frame_class))
                cx = desk.width - BAR_WIDTH - 150;
            else
                cx = desk.width - BAR_WIDTH - 5;
            const int cy = m_y + y;
            SendMouse(cx, cy, platform::MOUSE_RIGHT_DOWN);
            m_ports.clock.sleep_ms(RIGHT_CLICK_HOLD_MS);
            SendMouse(cx, cy, platform::MOUSE_RIGHT_UP);
            break;
        }
        case 2:
            HideBar();
            RunTool(m_folder / "Tools" / "dize");
            break;
        case 3:
            HideBar();
            RunTool(m_folder / "Tools" / "spotlight");
            break;
        case 4:
            if (p) press(p->erase);
            break;
        case 5:
            m_ports.windows.show_desktop();
            m_ports.clock.sleep_ms(ACTION_PAUSE_MS);
            HideBar();
            break;
        case 6:
            // A program without pointer keys has no modes to switch.
            if (!p || (!p->pen && !p->arrow)) break;
            m_ports.clock.sleep_ms(ACTION_PAUSE_MS);
            ToggleMode();
            break;
        case 7:
            if (p) press(p->next);
            break;
        default:
            break;
    }
}

void CPPTToolDlg::OnDisplayChange() {
    m_screen = m_ports.screen();
    // The pen picture even in arrow mode, as the show is left as it was.
    paint(m_pen_picture);
    place_bar();
    m_edge.OnDisplayChange(m_screen);
}

void CPPTToolDlg::DestroyWindow() {
    m_ports.loop.kill_timer(m_window, TIMER_FIND_SHOW);
    m_ports.loop.kill_timer(m_window, TIMER_WATCH_SHOW);
    m_destroyed = true;
}

}  // namespace devshell
