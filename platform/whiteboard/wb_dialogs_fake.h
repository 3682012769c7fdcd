#pragma once
// Drawn dialogs and the file chooser in memory, for tests: a dialog runs a script of messages (and
// test actions and typing into its edit boxes) against the dialog and returns its result; the chooser
// gives scripted answers and puts each through the request's accept step as the real one does.

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/whiteboard/wb_dialogs.h"

namespace platform::wb {

class FakeDialogHost final : public DialogHost {
public:
    struct Step {
        std::uint32_t msg = 0;
        std::uintptr_t wparam = 0;
        std::intptr_t lparam = 0;
        std::function<void()> action;  // when set, runs instead of a message
        int edit = 0;                  // with `kind`: the box typed into
        std::string text;              // what is typed, or the box's new text
        int kind = 0;                  // 1 typed a character at a time, 2 the whole text replaced (a paste)
    };
    static Step message(std::uint32_t msg, std::uintptr_t wparam = 0, std::intptr_t lparam = 0) {
        return Step{msg, wparam, lparam, {}, 0, {}, 0};
    }
    static Step key(std::uint32_t vk);
    static Step mouse(std::uint32_t msg, int x, int y);
    static Step timer(std::uint32_t id = 1) { return message(0x0113, id, 0); }
    static Step act(std::function<void()> f) { return Step{0, 0, 0, std::move(f), 0, {}, 0}; }
    // The user types into box `id` at its end (over its text when that is all selected), within its
    // limit; each character is one change.
    static Step type(int id, std::string chars) { return Step{0, 0, 0, {}, id, std::move(chars), 1}; }
    // The user replaces the box's whole text at once (cut to the limit); one change.
    static Step replace(int id, std::string text) { return Step{0, 0, 0, {}, id, std::move(text), 2}; }
    // The dialog itself gets the keyboard focus (a click on it, or the first focus).
    static Step focus() { return message(0x0007); }

    // The boxes of the last run, kept after it ended.
    struct Edit {
        EditSpec spec;
        std::string text;
        bool alive = false;     // made and not destroyed yet
        bool selected = false;  // all its text is selected
    };
    const Edit* edit(int id) const;
    int focused_edit() const { return m_focus; }  // 0: none
    int edit_changes() const { return m_edit_changes; }

    // One script per run, taken in order; a run without a script, or whose script ends before the
    // dialog does, ends with `ran_out_result`.
    void add_script(std::vector<Step> steps) { m_scripts.push_back(std::move(steps)); }
    bool refuse = false;        // every run is "not shown"
    bool refuse_edits = false;  // no edit box can be made
    int ran_out_result = 0;

    int run(Window& parent, const Rect& rect, DialogProc& proc) override;

    int runs() const { return m_runs; }
    int ran_out() const { return m_ran_out; }
    const std::vector<Rect>& rects() const { return m_rects; }
    int depth() const { return m_depth; }
    // What the last dialog presented after its last paint (0x00RRGGBB; 0xFFFFFFFF outside).
    std::uint32_t presented(int x, int y) const;
    int presented_width() const { return m_width; }
    int presented_height() const { return m_height; }

private:
    void tab(DialogSurface& surface);
    std::deque<std::vector<Step>> m_scripts;
    int m_runs = 0;
    int m_ran_out = 0;
    int m_depth = 0;
    std::vector<Rect> m_rects;
    std::vector<std::uint8_t> m_pixels;  // top-down BGR copy of the last paint
    int m_width = 0, m_height = 0;
    std::map<int, Edit> m_edits;
    std::vector<int> m_edit_order;
    int m_focus = 0;
    int m_edit_changes = 0;
    friend class FakeDialogSurface;
};

class FakeFileChooser final : public FileChooser {
public:
    struct Answer {
        bool cancel = false;
        std::string typed;
        int filter_index = 1;
        bool replace = true;  // the answer to "replace the existing file?"
    };
    static Answer pick(std::string typed, int filter_index = 1, bool replace = true) {
        return Answer{false, std::move(typed), filter_index, replace};
    }
    static Answer cancelled() { return Answer{true, {}, 1, true}; }

    void add_answer(Answer a) { m_answers.push_back(std::move(a)); }
    bool refuse = false;
    // Runs inside choose() before the first answer (a test's look at the state meanwhile).
    std::function<void(const FileRequest&)> on_open;

    int choose(Window* parent, const FileRequest& request, FileAnswer& answer) override;

    const std::vector<FileRequest>& requests() const { return m_requests; }
    int refused_answers() const { return m_refused; }
    int replace_questions() const { return m_replace_questions; }

private:
    std::deque<Answer> m_answers;
    std::vector<FileRequest> m_requests;
    int m_refused = 0;
    int m_replace_questions = 0;
};

}  // namespace platform::wb
