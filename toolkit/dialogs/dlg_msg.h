#pragma once
// The message dialog: a question with two caption buttons, asked before a page is deleted (type 0),
// before unsaved changes are discarded (type 1) and before the whiteboard closes (type 2).

#include <memory>

#include "toolkit/dialogs/app_dlg.h"
#include "wbkit/widgets/app_widgets.h"

constexpr int DLG_MSG_DELETE = 0;
constexpr int DLG_MSG_SAVE = 1;
constexpr int DLG_MSG_EXIT = 2;
constexpr int DLG_MSG_TEXT = 3;  // the caller's text (the older program's dialog)
constexpr std::size_t DLG_MSG_TEXT_CHARS = 512;

class dlg_msg_class : public app_dlg_class {
public:
    // Skin, title, text and both buttons; 0 when a skin or button image is missing.
    int setup(platform::wb::Window* parent, int type);
    // The older program's dialog: the caller's text, and picture buttons without captions: yes and
    // no for a question, else one close button. 0 for an empty text or a missing image.
    int setup_text(platform::wb::Window* parent, const char* text, bool question);

    int hint_at(int x, int y, app_hint& out) override;
    int down(int x, int y) override;
    int move(int x, int y) override;
    int up(int x, int y) override;
    int timer() override;
    void paint(raster::packed_dib* buffer, const app_rect& update) override;

    int type() const { return m_type; }
    const char* text() const { return m_text; }
    app_common_button_move* button(int i) const { return i >= 0 && i < 2 ? m_buttons[i].get() : nullptr; }
    void set_hint_key(int i, const char* key);

private:
    bool m_set_up = false;
    int m_type = 0;
    char m_text[DLG_MSG_TEXT_CHARS] = {};
    app_rect m_text_rect;
    std::unique_ptr<app_common_button_move> m_buttons[2];
    char m_hint_keys[2][APP_HINT_CHARS] = {};
};

// 1 when the first button (or Enter) closed it, 0 for the second (or Escape), APP_DLG_NOT_SHOWN when
// it could not be shown. With the older program's dialog the question is the text of its type, and a
// missing text counts as not shown.
int dlg_msg_run(platform::wb::Window* parent, int type);
// The older program's runner: nothing (0) for an empty text; otherwise 1 for yes or close (or Enter),
// 0 for no (or Escape), APP_DLG_NOT_SHOWN when it could not be shown.
int dlg_msg_ask(platform::wb::Window* parent, const char* text, bool question);
