#include "platform/whiteboard/wb_dialogs_fake.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

namespace platform::wb {

class FakeDialogSurface final : public DialogSurface {
public:
    FakeDialogSurface(FakeDialogHost& host, const Rect& rect) : m_host(host), m_rect(rect) {}

    Rect client_rect() const override {
        return Rect{0, 0, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top};
    }
    void set_geometry(const Rect& rect) override { m_rect = rect; }
    void set_back_buffer(const PixelRows& rows) override { m_rows = rows; }
    void invalidate(const Rect* rect) override {
        (void)rect;
        m_invalid = true;
    }
    void update_now() override {
        if (m_invalid) paint();
    }
    void post(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) override {
        m_posted.push_back(FakeDialogHost::Step{msg, wparam, lparam, {}, 0, {}, 0});
    }
    void set_timer(std::uint32_t id, TickMs period_ms) override { m_timers[id] = period_ms; }
    void kill_timer(std::uint32_t id) override { m_timers.erase(id); }
    void end(int result) override {
        if (m_ended) return;
        m_ended = true;
        m_result = result;
    }

    bool create_edit(const EditSpec& spec) override {
        if (m_host.refuse_edits) return false;
        auto it = m_host.m_edits.find(spec.id);
        if (it != m_host.m_edits.end() && it->second.alive) return false;
        m_host.m_edits[spec.id] = FakeDialogHost::Edit{spec, {}, true, false};
        m_host.m_edit_order.push_back(spec.id);
        return true;
    }
    void destroy_edit(int id) override {
        FakeDialogHost::Edit* e = live(id);
        if (!e) return;
        e->alive = false;
        if (m_host.m_focus == id) m_host.m_focus = 0;
    }
    std::string edit_text(int id) const override {
        auto it = m_host.m_edits.find(id);
        return it != m_host.m_edits.end() && it->second.alive ? it->second.text : std::string();
    }
    void set_edit_text(int id, const std::string& text) override {
        FakeDialogHost::Edit* e = live(id);
        if (!e) return;
        e->text = e->spec.max_chars > 0 ? text.substr(0, std::size_t(e->spec.max_chars)) : text;
        e->selected = false;
        changed(id);
    }
    void focus_edit(int id) override {
        FakeDialogHost::Edit* e = live(id);
        if (!e) return;
        m_host.m_focus = id;
        e->selected = true;
    }

    // What the user does in a box.
    void user_edit(const FakeDialogHost::Step& s) {
        FakeDialogHost::Edit* e = live(s.edit);
        if (!e) return;
        const std::size_t limit = e->spec.max_chars > 0 ? std::size_t(e->spec.max_chars) : std::string::npos;
        if (s.kind == 2) {
            e->text = s.text.substr(0, limit);
            e->selected = false;
            changed(s.edit);
            return;
        }
        for (const char c : s.text) {
            if (m_ended) return;
            e = live(s.edit);
            if (!e) return;
            if (e->selected) e->text.clear();
            e->selected = false;
            if (e->text.size() >= limit) continue;  // the box takes no more
            e->text += c;
            changed(s.edit);
        }
    }

    void paint() {
        m_invalid = false;
        if (!m_proc) return;
        m_proc->on_paint(client_rect());
        // The host keeps what was presented, top row first.
        m_host.m_width = m_rows.rows ? m_rows.width : 0;
        m_host.m_height = m_rows.rows ? m_rows.height : 0;
        m_host.m_pixels.assign(std::size_t(m_host.m_width) * m_host.m_height * 3, 0);
        for (int y = 0; y < m_host.m_height; ++y)
            std::memcpy(&m_host.m_pixels[std::size_t(y) * m_host.m_width * 3],
                        m_rows.rows + std::size_t(m_rows.stride) * (m_rows.height - 1 - y),
                        std::size_t(m_host.m_width) * 3);
    }

    // Posted messages run until none is left or the dialog has ended.
    void drain() {
        while (!m_ended && !m_posted.empty()) {
            const FakeDialogHost::Step s = m_posted.front();
            m_posted.pop_front();
            m_proc->on_message(s.msg, s.wparam, s.lparam);
        }
        if (m_invalid) paint();
    }

    DialogProc* m_proc = nullptr;
    bool m_ended = false;
    int m_result = 0;

private:
    FakeDialogHost::Edit* live(int id) {
        auto it = m_host.m_edits.find(id);
        return it != m_host.m_edits.end() && it->second.alive ? &it->second : nullptr;
    }
    void changed(int id) {
        ++m_host.m_edit_changes;
        if (m_proc)
            m_proc->on_message(WM_COMMAND, (std::uintptr_t(EN_UPDATE) << 16) | std::uintptr_t(id & 0xFFFF),
                               0);
    }

    FakeDialogHost& m_host;
    Rect m_rect;
    PixelRows m_rows;
    bool m_invalid = true;
    std::deque<FakeDialogHost::Step> m_posted;
    std::map<std::uint32_t, TickMs> m_timers;
};

FakeDialogHost::Step FakeDialogHost::key(std::uint32_t vk) {
    return message(WM_KEYDOWN, vk, 0);
}

FakeDialogHost::Step FakeDialogHost::mouse(std::uint32_t msg, int x, int y) {
    return message(msg, msg == WM_LBUTTONDOWN ? 1 : 0, make_point_lparam(x, y));
}

int FakeDialogHost::run(Window& parent, const Rect& rect, DialogProc& proc) {
    (void)parent;
    if (refuse || rect.empty()) return DIALOG_NOT_SHOWN;
    ++m_runs;
    ++m_depth;
    m_rects.push_back(rect);
    std::vector<Step> steps;
    if (!m_scripts.empty()) {
        steps = std::move(m_scripts.front());
        m_scripts.pop_front();
    }
    m_edits.clear();
    m_edit_order.clear();
    m_focus = 0;
    m_edit_changes = 0;
    FakeDialogSurface surface(*this, rect);
    surface.m_proc = &proc;
    proc.attach(&surface);
    proc.on_message(WM_CREATE, 0, 0);
    surface.drain();
    surface.paint();
    for (const Step& s : steps) {
        if (surface.m_ended) break;
        if (s.action)
            s.action();
        else if (s.kind != 0)
            surface.user_edit(s);
        else if (s.msg == WM_KEYDOWN && s.wparam == vk::TAB && m_focus != 0)
            tab(surface);
        else
            proc.on_message(s.msg, s.wparam, s.lparam);
        surface.drain();
    }
    if (!surface.m_ended) {
        ++m_ran_out;
        surface.end(ran_out_result);
    }
    proc.on_message(WM_DESTROY, 0, 0);
    proc.attach(nullptr);
    --m_depth;
    return surface.m_result;
}

void FakeDialogHost::tab(DialogSurface& surface) {
    // Tab goes round the boxes in the order they were made, as the real one does.
    std::vector<int> alive;
    for (int id : m_edit_order)
        if (m_edits[id].alive && std::find(alive.begin(), alive.end(), id) == alive.end())
            alive.push_back(id);
    auto it = std::find(alive.begin(), alive.end(), m_focus);
    if (it == alive.end()) return;
    ++it;
    surface.focus_edit(it == alive.end() ? alive.front() : *it);
}

const FakeDialogHost::Edit* FakeDialogHost::edit(int id) const {
    auto it = m_edits.find(id);
    return it == m_edits.end() ? nullptr : &it->second;
}

std::uint32_t FakeDialogHost::presented(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0xFFFFFFFF;
    const std::uint8_t* p = &m_pixels[(std::size_t(y) * m_width + x) * 3];
    return (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
}

int FakeFileChooser::choose(Window* parent, const FileRequest& request, FileAnswer& answer) {
    (void)parent;
    if (refuse) return DIALOG_NOT_SHOWN;
    m_requests.push_back(request);
    if (on_open) on_open(request);
    while (!m_answers.empty()) {
        const Answer a = m_answers.front();
        m_answers.pop_front();
        if (a.cancel) return 0;
        const std::string final_path = request.accept ? request.accept(a.typed, a.filter_index) : a.typed;
        if (final_path.empty()) {
            ++m_refused;
            continue;  // the chooser stays open for the next answer
        }
        std::error_code ec;
        if (request.save && std::filesystem::exists(final_path, ec)) {
            ++m_replace_questions;
            if (!a.replace) continue;
        }
        answer.path = final_path;
        answer.filter_index = a.filter_index;
        return 1;
    }
    return 0;
}

}  // namespace platform::wb
