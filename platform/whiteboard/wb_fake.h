#pragma once
// The whiteboard's window system in memory, for tests: a window over a manual message loop that
// records what was asked of it, fixed-advance fonts, and a system with a preset screen.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/message.h"
#include "platform/whiteboard/wb_platform.h"

namespace platform::wb {

class FakeWindow final : public Window, private platform::MessageHandler {
public:
    FakeWindow(WindowProc& proc, const WindowOptions& options, platform::ManualMessageLoop& loop,
               Rect screen);
    ~FakeWindow() override;

    WindowId id() const override { return m_id; }
    void show(Show command) override;
    int show_state() const override { return m_show_state; }
    void bring_to_top() override { ++m_raised; }
    void set_geometry(const Rect& rect) override { m_geometry = rect; }
    Rect client_rect() const override {
        return Rect{0, 0, m_geometry.right - m_geometry.left, m_geometry.bottom - m_geometry.top};
    }
    void set_title(const std::string& title) override { m_title = title; }
    void set_back_buffer(const PixelRows& rows) override { m_rows = rows; }
    void invalidate(const Rect* rect) override;
    // Paints the invalidated area at once (the owner's on_paint), as a synchronous update does.
    void update_now() override;
    void destroy() override;
    bool is_alive() const override { return m_alive; }
    std::intptr_t send(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) override;
    void close_sends() override { m_sends_closed = true; }
    bool post(WindowId window, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) override;
    void set_timer(WindowId window, std::uint32_t id, TickMs period_ms) override;
    void kill_timer(WindowId window, std::uint32_t id) override;
    using Window::kill_timer;
    using Window::post;
    using Window::set_timer;

    // Test side.
    const std::string& title() const { return m_title; }
    const Rect& geometry() const { return m_geometry; }
    const Rect& dirty() const { return m_dirty; }  // union of what is invalidated and not yet painted
    const PixelRows& back_buffer() const { return m_rows; }
    int raised() const { return m_raised; }
    const std::vector<Show>& shows() const { return m_shows; }  // every show command, in order
    int paints() const { return m_paints; }
    bool timer_running(std::uint32_t id) const { return m_loop.timer_running(m_id, id); }
    // Delivers a message as the system would (input, activation).
    std::intptr_t deliver(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam);

private:
    void on_message(const platform::Message& m) override;

    WindowProc& m_proc;
    platform::ManualMessageLoop& m_loop;
    WindowId m_id;
    std::string m_title;
    Rect m_geometry;
    Rect m_dirty;
    PixelRows m_rows;
    int m_show_state = SHOW_STATE_HIDDEN;
    int m_before_minimised = SHOW_STATE_NORMAL;
    std::vector<Show> m_shows;
    int m_raised = 0;
    int m_paints = 0;
    bool m_alive = true;
    bool m_sends_closed = false;
};

// Every character advances height / 2 pixels; a text is one line of the font's height per line.
class FakeFonts final : public Fonts {
public:
    std::vector<std::string> families() const override { return m_families; }
    TextSize text_extent(const FontSpec& font, const std::string& text) const override;
    // Fills each character's cell with the colour, so tests can see where text went.
    void draw_text(const MutableRows& target, const Rect& rect, const std::string& text, const FontSpec& font,
                   std::uint32_t colour, TextAlign align) override;
    void set_families(std::vector<std::string> families) { m_families = std::move(families); }

private:
    std::vector<std::string> m_families{"Liberation Sans", "DejaVu Sans"};
};

class FakeSystem final : public System {
public:
    explicit FakeSystem(const platform::Clock& clock, Rect screen = Rect{0, 0, 1024, 768});

    std::unique_ptr<Window> create_window(WindowProc& proc, const WindowOptions& options) override;
    std::unique_ptr<SingleInstance> single_instance(const std::string& window_class) override;
    Fonts& fonts() override { return m_fonts; }
    int run() override;  // pumps until quit()
    void quit(int code) override {
        m_quit = true;
        m_exit_code = code;
    }
    int show_cursor(bool show) override { return m_cursor_count += show ? 1 : -1; }
    void message_box(const std::string& text, const std::string& title) override {
        m_boxes.push_back({title, text});
    }
    void balloon(const std::string& text) override { m_balloons.push_back(text); }
    const std::vector<std::string>& balloons() const { return m_balloons; }
    Rect primary_screen() const override { return m_screen; }
    void set_primary_screen(Rect screen) { m_screen = screen; }  // a change of resolution
    TickMs tick_count() const override { return m_clock.now_ms(); }
    bool start_program(const std::string& program, const std::vector<std::string>& arguments) override;
    void wait_ms(int milliseconds) override { m_waited_ms += milliseconds; }
    bool find_window(const std::string& window_class, std::uint32_t* handle, int* shown_state) override;
    void raise_window(std::uint32_t handle) override { m_raised_foreign.push_back(handle); }
    void close_window(std::uint32_t handle) override { m_closed_foreign.push_back(handle); }
    std::string find_program(const std::string& name) override {
        auto it = m_programs.find(name);
        return it == m_programs.end() ? std::string() : it->second;
    }

    platform::ManualMessageLoop& loop() { return m_loop; }
    FakeFonts& fake_fonts() { return m_fonts; }
    int cursor_count() const { return m_cursor_count; }
    bool quit_asked() const { return m_quit; }
    struct Box {
        std::string title, text;
    };
    const std::vector<Box>& boxes() const { return m_boxes; }
    const std::vector<std::vector<std::string>>& started() const { return m_started; }
    int waited_ms() const { return m_waited_ms; }
    // Other programs' windows: class -> (handle, show state).
    struct ForeignWindow {
        std::uint32_t handle = 0;
        int shown_state = SHOW_STATE_NORMAL;
    };
    std::map<std::string, ForeignWindow>& foreign_windows() { return m_foreign; }
    const std::vector<std::uint32_t>& raised_foreign() const { return m_raised_foreign; }
    const std::vector<std::uint32_t>& closed_foreign() const { return m_closed_foreign; }
    // Installed programs: name -> path.
    std::map<std::string, std::string>& programs() { return m_programs; }
    // Instances by class: a claim succeeds once per class; requests are kept for the test.
    std::map<std::string, std::vector<InstanceRequest>>& instance_requests() { return m_requests; }

private:
    const platform::Clock& m_clock;
    platform::ManualMessageLoop m_loop;
    FakeFonts m_fonts;
    Rect m_screen;
    int m_cursor_count = 0;
    bool m_quit = false;
    int m_exit_code = 0;
    std::vector<Box> m_boxes;
    std::vector<std::string> m_balloons;
    std::vector<std::vector<std::string>> m_started;
    int m_waited_ms = 0;
    std::map<std::string, ForeignWindow> m_foreign;
    std::vector<std::uint32_t> m_raised_foreign;
    std::vector<std::uint32_t> m_closed_foreign;
    std::map<std::string, std::string> m_programs;
    std::map<std::string, bool> m_claimed;
    std::map<std::string, std::vector<InstanceRequest>> m_requests;
    std::map<std::string, std::function<void(const InstanceRequest&)>> m_handlers;
    std::map<std::string, std::function<std::intptr_t(const InstanceRequest&)>> m_call_handlers;
    friend class FakeSingleInstance;
};

}  // namespace platform::wb
