#include "toolkit/dialogs/dlg_msg.h"

#include "platform/debug_log.h"
#include "toolkit/shell/app_services.h"
#include "toolkit/shell/app_variant.h"
#include "wbkit/base/app_fonts.h"
#include "wbkit/base/app_state.h"
#include "wbkit/base/app_system.h"
#include "wbkit/base/app_text.h"
#include "wbkit/base/app_xml.h"

namespace {
constexpr const char* MESSAGE_KEYS[3] = {"del", "save", "exit"};
constexpr int BUTTON_X[2] = {103, 309};

struct picture_button {
    const char* picture;
    const char* mask;
    int x, y;
};
constexpr picture_button YES_BUTTON{"Rdlg\\msg\\yes.jpg", "Rdlg\\msg\\yesa.bmp", 336, 5};
constexpr picture_button NO_BUTTON{"Rdlg\\msg\\no.jpg", "Rdlg\\msg\\noa.bmp", 371, 5};
constexpr picture_button OK_BUTTON{"Rdlg\\msg\\ok.jpg", "Rdlg\\msg\\oka.bmp", 371, 5};
}  // namespace

int dlg_msg_class::setup(platform::wb::Window* parent, int type) {
    m_set_up = false;
    if (!set_default_skin(parent)) return 0;
    m_type = type < 0 || type > 2 ? 0 : type;
    char title[APP_DLG_TITLE_CHARS];
    app_text(title, sizeof title, "dlg", "msg");
    set_title(title, 8, 15, 260, 35);
    app_text(m_text, sizeof m_text, "msg", MESSAGE_KEYS[m_type]);
    m_text_rect = app_rect{18, 60, 390, 115};
    const char* caption_keys[2][2] = {{"hotspot", "dlg_msg_yes"}, {"hotspot", "dlg_msg_no"}};
    const char* exit_keys[2][2] = {{"msg", "add_exit_but0"}, {"msg", "add_exit_but1"}};
    const app_font* font = app_font_by_role("button");
    for (int i = 0; i < 2; ++i) {
        auto button = std::make_unique<app_common_button_move>();
        if (!button->load_caption_strip()) return 0;
        char caption[APP_XML_VALUE_CHARS];
        const char* const* key = m_type == DLG_MSG_EXIT ? exit_keys[i] : caption_keys[i];
        app_text(caption, sizeof caption, key[0], key[1]);
        button->draw_captions(font, caption);
        button->centre_at(BUTTON_X[i]);
        m_buttons[i] = std::move(button);
    }
    m_set_up = true;
    return 1;
}

int dlg_msg_class::setup_text(platform::wb::Window* parent, const char* text, bool question) {
    m_set_up = false;
    for (auto& b : m_buttons) b.reset();
    if (!text || !text[0] || !set_default_skin(parent)) return 0;
    m_type = DLG_MSG_TEXT;
    char title[APP_DLG_TITLE_CHARS];
    app_text(title, sizeof title, "dlg", "msg");
    set_title(title, 8, 15, 260, 35);
    app_copy_bounded(m_text, sizeof m_text, text);
    m_text_rect = app_rect{18, 60, 390, 170};
    const picture_button* pictures[2] = {question ? &YES_BUTTON : &OK_BUTTON,
                                         question ? &NO_BUTTON : nullptr};
    for (int i = 0; i < 2; ++i) {
        if (!pictures[i]) continue;
        auto button = std::make_unique<app_common_button_move>();
        if (!button->load_masked(4, 0, pictures[i]->picture, pictures[i]->mask, pictures[i]->x,
                                 pictures[i]->y))
            return 0;
        m_buttons[i] = std::move(button);
    }
    m_set_up = true;
    return 1;
}

void dlg_msg_class::set_hint_key(int i, const char* key) {
    if (i >= 0 && i < 2) app_copy_bounded(m_hint_keys[i], sizeof m_hint_keys[i], key ? key : "");
}

int dlg_msg_class::hint_at(int x, int y, app_hint& out) {
    for (int i = 0; i < 2; ++i) {
        if (!m_buttons[i] || !m_hint_keys[i][0]) continue;
        const app_rect r = m_buttons[i]->get_rect();
        if (!app_point_in_rect(r, x, y)) continue;
        const app_point p = app_hint_anchor(r);
        out.x = p.x;
        out.y = p.y;
        app_copy_bounded(out.text, sizeof out.text, m_hint_keys[i]);
        return 1;
    }
    return 0;
}

int dlg_msg_class::down(int x, int y) {
    for (auto& b : m_buttons) {
        if (!b || !b->press(x, y)) continue;
        const app_rect r = b->get_rect();
        invalidate(&r);
        return 1;
    }
    return 0;
}

int dlg_msg_class::move(int x, int y) {
    int changed = 0;
    for (auto& b : m_buttons) {
        if (!b || !b->hover(x, y, app_common_button_move::hover_blocked())) continue;
        const app_rect r = b->get_rect();
        invalidate(&r);
        changed = 1;
    }
    return changed;
}

int dlg_msg_class::up(int x, int y) {
    (void)x, (void)y;
    for (int i = 0; i < 2; ++i) {
        app_common_button_move* b = m_buttons[i].get();
        if (!b || b->state() != 4) continue;
        // The press counts wherever the pointer is let go.
        b->set_state(0);
        b->set_frame(0);
        const app_rect r = b->get_rect();
        invalidate(&r);
        command(i == 0 ? 1 : 2);
        return 1;
    }
    return 0;
}

int dlg_msg_class::timer() {
    int changed = 0;
    for (auto& b : m_buttons) {
        if (!b || !b->step()) continue;
        changed = 1;
        const app_rect r = b->get_rect();
        invalidate(&r);
    }
    return changed;
}

void dlg_msg_class::paint(raster::packed_dib* buffer, const app_rect& update) {
    for (auto& b : m_buttons)
        if (b) b->paint(&update, buffer);
    if (!m_text[0]) return;
    platform::wb::System* system = app_system();
    if (!system) return;
    const platform::wb::MutableRows rows{raster::dib_width(buffer), raster::dib_height(buffer),
                                         raster::dib_stride(buffer), raster::dib_bits(buffer)};
    const app_font* font = app_font_by_role("normal");
    system->fonts().draw_text(
        rows, platform::wb::Rect{m_text_rect.left, m_text_rect.top, m_text_rect.right, m_text_rect.bottom},
        m_text, font ? *font : platform::wb::FontSpec{}, 0x404040, platform::wb::TextAlign::Left);
}

int dlg_msg_ask(platform::wb::Window* parent, const char* text, bool question) {
    if (!text || !text[0]) return 0;
    dlg_msg_class dialog;
    if (!dialog.setup_text(parent, text, question)) {
        platform::debug_output("quillbox: the message dialog's skin is missing");
        return APP_DLG_NOT_SHOWN;
    }
    return app_dlg_run(dialog, parent);
}

int dlg_msg_run(platform::wb::Window* parent, int type) {
    if (app_var().text_message_dialog) {
        char text[DLG_MSG_TEXT_CHARS];
        app_text(text, sizeof text, "msg", MESSAGE_KEYS[type < 0 || type > 2 ? 0 : type]);
        // A question without its text cannot be asked: each caller has its answer for that.
        if (!text[0]) {
            platform::debug_output("quillbox: the message dialog's text is missing");
            return APP_DLG_NOT_SHOWN;
        }
        return dlg_msg_ask(parent, text, true);
    }
    dlg_msg_class dialog;
    if (!dialog.setup(parent, type)) {
        platform::debug_output("quillbox: the message dialog's skin is missing");
        return APP_DLG_NOT_SHOWN;
    }
    return app_dlg_run(dialog, parent);
}
