#include "platform/whiteboard/wb_fake.h"

#include <algorithm>
#include <cstring>

namespace platform::wb {

namespace {

void unite(Rect& acc, const Rect& r) {
    if (r.empty()) return;
    if (acc.empty()) {
        acc = r;
        return;
    }
    acc.left = std::min(acc.left, r.left);
    acc.top = std::min(acc.top, r.top);
    acc.right = std::max(acc.right, r.right);
    acc.bottom = std::max(acc.bottom, r.bottom);
}

}  // namespace

FakeWindow::FakeWindow(WindowProc& proc, const WindowOptions& options, platform::ManualMessageLoop& loop,
                       Rect screen)
    : m_proc(proc),
      m_loop(loop),
      m_title(options.title),
      m_geometry(options.full_screen ? screen : options.geometry) {
    m_id = m_loop.add_window(*this);
}

FakeWindow::~FakeWindow() {
    destroy();
}

void FakeWindow::show(Show command) {
    m_shows.push_back(command);
    switch (command) {
        case Show::Hide:
            m_show_state = SHOW_STATE_HIDDEN;
            break;
        case Show::Minimize:
            if (m_show_state != SHOW_STATE_MINIMIZED)
                m_before_minimised =
                    m_show_state == SHOW_STATE_MAXIMIZED ? SHOW_STATE_MAXIMIZED : SHOW_STATE_NORMAL;
            m_show_state = SHOW_STATE_MINIMIZED;
            break;
        case Show::Maximize:
            m_show_state = SHOW_STATE_MAXIMIZED;
            break;
        case Show::Restore:
            // As the systems do: from minimised back to what it was, otherwise to normal.
            m_show_state = m_show_state == SHOW_STATE_MINIMIZED ? m_before_minimised : SHOW_STATE_NORMAL;
            break;
        case Show::Normal:
            m_show_state = SHOW_STATE_NORMAL;
            break;
        case Show::Show:
            // Shows a hidden window; a minimised or maximised one keeps its state.
            if (m_show_state == SHOW_STATE_HIDDEN) m_show_state = SHOW_STATE_NORMAL;
            break;
    }
}

void FakeWindow::invalidate(const Rect* rect) {
    const Rect client = client_rect();
    Rect r = rect ? *rect : client;
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, client.right);
    r.bottom = std::min(r.bottom, client.bottom);
    unite(m_dirty, r);
}

void FakeWindow::update_now() {
    if (m_dirty.empty() || !m_alive) return;
    const Rect r = m_dirty;
    m_dirty = Rect{};
    ++m_paints;
    m_proc.on_paint(r);
}

void FakeWindow::destroy() {
    if (!m_alive) return;
    m_sends_closed = true;
    m_proc.on_message(WM_DESTROY, 0, 0);
    m_alive = false;
    m_proc.attach(nullptr);
    m_loop.remove_window(m_id);
}

std::intptr_t FakeWindow::send(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) {
    if (m_sends_closed || !m_alive) return 0;
    return m_proc.on_message(msg, wparam, lparam);
}

bool FakeWindow::post(WindowId window, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) {
    return m_loop.post(window, msg, wparam, lparam);
}

void FakeWindow::set_timer(WindowId window, std::uint32_t id, TickMs period_ms) {
    if (window == m_id && m_alive) m_loop.set_timer(window, id, period_ms);
}

void FakeWindow::kill_timer(WindowId window, std::uint32_t id) {
    if (window == m_id) m_loop.kill_timer(window, id);
}

std::intptr_t FakeWindow::deliver(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) {
    if (!m_alive) return 0;
    return m_proc.on_message(msg, wparam, lparam);
}

void FakeWindow::on_message(const platform::Message& m) {
    if (m.msg == WM_PAINT) {
        update_now();
        return;
    }
    deliver(m.msg, m.wparam, m.lparam);
}

// ---- fonts

TextSize FakeFonts::text_extent(const FontSpec& font, const std::string& text) const {
    int lines = text.empty() ? 0 : 1;
    int longest = 0, current = 0;
    for (char c : text) {
        if (c == '\n') {
            ++lines;
            current = 0;
        } else if (c != '\r') {
            longest = std::max(longest, ++current);
        }
    }
    return TextSize{longest * (font.height / 2), std::max(lines, 1) * font.height};
}

void FakeFonts::draw_text(const MutableRows& target, const Rect& rect, const std::string& text,
                          const FontSpec& font, std::uint32_t colour, TextAlign align) {
    if (!target.rows) return;
    const TextSize size = text_extent(font, text);
    int x = rect.left;
    int y = rect.top;
    if (align != TextAlign::Left) x = rect.left + ((rect.right - rect.left) - size.width) / 2;
    if (align == TextAlign::CentreBoth) y = rect.top + ((rect.bottom - rect.top) - size.height) / 2;
    const Rect box{x, y, x + size.width, y + size.height};
    for (int py = std::max({box.top, rect.top, 0}); py < std::min({box.bottom, rect.bottom, target.height});
         ++py) {
        for (int px = std::max({box.left, rect.left, 0});
             px < std::min({box.right, rect.right, target.width}); ++px) {
            std::uint8_t* p =
                target.rows + std::int64_t(target.stride) * (target.height - 1 - py) + 3 * std::int64_t(px);
            p[0] = std::uint8_t(colour >> 16);
            p[1] = std::uint8_t(colour >> 8);
            p[2] = std::uint8_t(colour);
        }
    }
}

// ---- system

class FakeSingleInstance final : public SingleInstance {
public:
    FakeSingleInstance(FakeSystem& system, std::string name) : m_system(system), m_name(std::move(name)) {}
    // The owner's end frees the class for a later start, as a process's exit does.
    ~FakeSingleInstance() override {
        if (!m_owner) return;
        m_system.m_claimed[m_name] = false;
        m_system.m_handlers.erase(m_name);
        m_system.m_call_handlers.erase(m_name);
    }
    bool claim() override {
        bool& claimed = m_system.m_claimed[m_name];
        if (claimed && !m_owner) return false;
        claimed = true;
        m_owner = true;
        return true;
    }
    bool send_to_running(const InstanceRequest& request) override {
        if (!m_system.m_claimed[m_name]) return false;
        m_system.m_requests[m_name].push_back(request);
        auto it = m_system.m_handlers.find(m_name);
        if (it != m_system.m_handlers.end() && it->second) it->second(request);
        return true;
    }
    void on_request(std::function<void(const InstanceRequest&)> handler) override {
        m_system.m_handlers[m_name] = std::move(handler);
    }
    bool call_running(const InstanceRequest& request, std::intptr_t* result) override {
        if (result) *result = 0;
        auto it = m_system.m_call_handlers.find(m_name);
        if (it == m_system.m_call_handlers.end() || !it->second) return send_to_running(request);
        if (!m_system.m_claimed[m_name]) return false;
        m_system.m_requests[m_name].push_back(request);
        // The handler may end the owner and with it this entry: it runs from a copy.
        const auto handler = it->second;
        const std::intptr_t answer = handler(request);
        if (result) *result = answer;
        return true;
    }
    void on_call(std::function<std::intptr_t(const InstanceRequest&)> handler) override {
        m_system.m_call_handlers[m_name] = handler;
        on_request([handler](const InstanceRequest& r) { handler(r); });
    }

private:
    FakeSystem& m_system;
    std::string m_name;
    bool m_owner = false;
};

FakeSystem::FakeSystem(const platform::Clock& clock, Rect screen)
    : m_clock(clock), m_loop(clock), m_screen(screen) {}

std::unique_ptr<Window> FakeSystem::create_window(WindowProc& proc, const WindowOptions& options) {
    auto window = std::make_unique<FakeWindow>(proc, options, m_loop, m_screen);
    proc.attach(window.get());
    window->deliver(WM_CREATE, 0, 0);
    return window;
}

std::unique_ptr<SingleInstance> FakeSystem::single_instance(const std::string& window_class) {
    return std::make_unique<FakeSingleInstance>(*this, window_class);
}

int FakeSystem::run() {
    m_quit = false;
    for (int guard = 0; !m_quit && guard < 100000; ++guard) {
        if (m_loop.pump() == 0 && !m_quit) break;
    }
    return m_exit_code;
}

bool FakeSystem::start_program(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> line{program};
    line.insert(line.end(), arguments.begin(), arguments.end());
    m_started.push_back(std::move(line));
    return true;
}

bool FakeSystem::find_window(const std::string& window_class, std::uint32_t* handle, int* shown_state) {
    auto it = m_foreign.find(window_class);
    if (it == m_foreign.end()) return false;
    if (handle) *handle = it->second.handle;
    if (shown_state) *shown_state = it->second.shown_state;
    return true;
}

}  // namespace platform::wb
