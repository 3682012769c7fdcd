#include "toolkit/pagepanel/kest_layer.h"

#include <algorithm>
#include <cstdio>

#include "board/desk/kest_copyscreen.h"
#include "board/document/kest_file.h"
#include "platform/debug_log.h"
#include "toolkit/dialogs/app_file_dialogs.h"
#include "toolkit/dialogs/app_save_flow.h"
#include "toolkit/dialogs/dlg_msg.h"
#include "toolkit/shell/app_services.h"
#include "toolkit/shell/app_variant.h"
#include "wbkit/base/app_fonts.h"
#include "wbkit/panels/kest_winbody.h"

namespace wb = platform::wb;

namespace {

struct button_place {
    const char* picture;
    int x, y;
    int command;
};
constexpr button_place BUTTONS[KEST_LAYER_BUTTONS] = {{"Rwin\\layer\\badd.jpg", 20, 455, KEST_LAYER_ADD},
                                                      {"Rwin\\layer\\bdel.jpg", 78, 455, KEST_LAYER_DELETE},
                                                      {"Rwin\\layer\\bclone.jpg", 136, 455, KEST_LAYER_CLONE},
                                                      {"Rwin\\layer\\bup.jpg", 20, 485, KEST_LAYER_UP},
                                                      {"Rwin\\layer\\bdown.jpg", 78, 485, KEST_LAYER_DOWN},
                                                      {"Rwin\\layer\\bload.jpg", 78, 34, KEST_LAYER_LOAD},
                                                      {"Rwin\\layer\\bsave.jpg", 136, 34, KEST_LAYER_SAVE},
                                                      {"Rwin\\layer\\bnew.jpg", 20, 34, KEST_LAYER_NEW}};
constexpr button_place OLDER_BUTTONS[KEST_LAYER_MAX_BUTTONS] = {
    {"Rwin\\layer\\badd.jpg", 20, 455, KEST_LAYER_ADD},
    {"Rwin\\layer\\bdel.jpg", 78, 455, KEST_LAYER_DELETE},
    {"Rwin\\layer\\bclear.jpg", 20, 485, KEST_LAYER_CLEAR},
    {"Rwin\\layer\\bclone.jpg", 136, 455, KEST_LAYER_CLONE},
    {"Rwin\\layer\\bup.jpg", 78, 485, KEST_LAYER_UP},
    {"Rwin\\layer\\bdown.jpg", 136, 485, KEST_LAYER_DOWN},
    {"Rwin\\layer\\bload.jpg", 78, 34, KEST_LAYER_LOAD},
    {"Rwin\\layer\\bsave.jpg", 136, 34, KEST_LAYER_SAVE},
    {"Rwin\\layer\\bnew.jpg", 20, 34, KEST_LAYER_NEW}};

bool older_list() {
    return app_var().older_page_list;
}
constexpr int SLOT_X = 65;
constexpr int SLOT_Y[KEST_LAYER_SLOTS] = {100, 167, 234, 301, 368};

board::kest_file* document() {
    return app_glb().document;
}
board::kest_file_data* pages() {
    return document() ? document()->pages() : nullptr;
}

app_rect moved(const app_rect& r, app_point by) {
    return app_rect{r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y};
}

app_rect intersect(const app_rect& a, const app_rect& b) {
    app_rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
    return r.empty() ? app_rect{} : r;
}

void fill(raster::packed_dib* dib, const app_rect& r, const app_rect& clip, app_colorref colour) {
    const app_rect c = intersect(r, clip);
    if (c.empty()) return;
    const raster::RECT rr{c.left, c.top, c.right, c.bottom};
    raster::dib_fill(dib, colour, &rr);
}

// A one-pixel frame just outside the rectangle.
void frame_around(raster::packed_dib* dib, const app_rect& r, const app_rect& clip, app_colorref colour) {
    fill(dib, {r.left - 1, r.top - 1, r.right + 1, r.top}, clip, colour);
    fill(dib, {r.left - 1, r.bottom, r.right + 1, r.bottom + 1}, clip, colour);
    fill(dib, {r.left - 1, r.top, r.left, r.bottom}, clip, colour);
    fill(dib, {r.right, r.top, r.right + 1, r.bottom}, clip, colour);
}

// The current page gets the screen capture as its background on the desktop board.
void capture_background() {
    board::kest_file_data* p = pages();
    if (!p || app_set().white_board != 0 || !app_glb().capture || !app_glb().capture->capture()) return;
    p->set_page_background(app_glb().capture->capture());
}

void invalidate_main(wb::Window* w) {
    if (w) w->invalidate(nullptr);
}

}  // namespace

kest_layer::~kest_layer() {
    app_mask_free(m_eye_mask);
}

int kest_layer::is_active() {
    return app_glb().ready && app_glb().board_sub_mode == 0 ? 1 : 0;
}

app_point kest_layer::offset() const {
    return app_owner_offset(m_frame);
}

void kest_layer::invalidate_panel() {
    if (m_frame) m_frame->invalidate();
}

int kest_layer::attach(app_win* panel, app_win_body* frame) {
    (void)panel;
    m_ready = false;
    m_frame = frame;
    auto roll = std::make_unique<app_common_roll>(frame);
    if (!roll->load(165, "Rwin\\layer\\roll.jpg", "Rwin\\layer\\rolla.bmp", 165, 95, 429, KEST_LAYER_SLOTS)) {
        platform::debug_output("quillbox: the page list's scroll bar is missing");
        return 0;
    }
    m_roll = std::move(roll);
    const bool older = older_list();
    const button_place* places = older ? OLDER_BUTTONS : BUTTONS;
    m_count = older ? KEST_LAYER_MAX_BUTTONS : KEST_LAYER_BUTTONS;
    for (int i = 0; i < m_count; ++i) {
        auto b = std::make_unique<app_common_button_simple>(frame);
        // A strip that does not load leaves its button out of sight and out of reach; the older list
        // refuses to start without it.
        if (!b->load_hbitmap3(places[i].picture, 0, places[i].x, places[i].y) && older) {
            platform::debug_output("quillbox: a page list button is missing");
            return 0;
        }
        m_buttons[i] = std::move(b);
        m_commands[i] = places[i].command;
    }
    auto eye = std::make_unique<app_common_moveobj>(frame);
    app_mask_free(m_eye_mask);
    m_eye_mask = app_load_mask("Rwin\\layer\\eyea.bmp", 1, 0);
    const int eye_loaded =
        older ? eye->load("Rwin\\layer\\eye.jpg", "Rwin\\layer\\eyea.bmp", 0, 1) : eye->load();
    if (!eye_loaded || !m_eye_mask) {
        platform::debug_output("quillbox: the page list's eye picture is missing");
        return 0;
    }
    m_eye = std::move(eye);
    m_eye_w = m_eye_mask->frame_width;
    m_eye_h = m_eye_mask->frame_height;
    for (int s = 0; s < KEST_LAYER_SLOTS; ++s) m_slots[s] = app_point{SLOT_X, SLOT_Y[s]};
    m_ready = true;
    update_buttons(true);
    return 1;
}

app_common_button_simple* kest_layer::button(int command) const {
    for (int i = 0; i < m_count; ++i)
        if (m_commands[i] == command) return m_buttons[i].get();
    return nullptr;
}

int kest_layer::slot_page(int slot) const {
    board::kest_file_data* p = pages();
    if (!m_ready || !p || slot < 0 || slot >= KEST_LAYER_SLOTS) return -1;
    const int visible = std::max(0, std::min(p->count() - m_roll->position(), KEST_LAYER_SLOTS));
    return slot < visible ? m_roll->position() + slot : -1;
}

app_rect kest_layer::slot_rect(int slot) const {
    if (slot < 0 || slot >= KEST_LAYER_SLOTS) return {};
    const app_point s = m_slots[slot];
    return moved(app_rect{s.x, s.y, s.x + KEST_LAYER_THUMB_W, s.y + KEST_LAYER_THUMB_H}, offset());
}

app_rect kest_layer::eye_rect(int slot) const {
    if (slot < 0 || slot >= KEST_LAYER_SLOTS) return {};
    const int x = m_slots[slot].x + m_eye_offset.x, y = m_slots[slot].y + m_eye_offset.y;
    return moved(app_rect{x, y, x + m_eye_w, y + m_eye_h}, offset());
}

void kest_layer::update_buttons(bool refresh, bool keep_press) {
    if (!m_ready) return;
    board::kest_file_data* p = pages();
    if (refresh) {
        const int count = p ? p->count() : 0;
        m_roll->set_item_count(count);
        m_roll->up();  // any drag ends
        m_roll->set_position(m_roll->position());
        m_roll->set_position(p && count > 0 ? p->current() : -1);
    }
    const bool enabled[KEST_LAYER_MAX_BUTTONS] = {p && p->count() <= 9,
                                                  p && p->can_delete_page() != 0,
                                                  p && p->can_add_page() != 0,
                                                  p && p->has_next_page() != 0,
                                                  p && p->has_prev_page() != 0,
                                                  true,
                                                  true,
                                                  true,
                                                  p && p->count() > 0};
    for (int i = 0; i < m_count; ++i) {
        app_common_button_simple* b = m_buttons[i].get();
        if (!b || !b->loaded()) continue;
        const bool on = enabled[m_commands[i]];
        // A refresh between its press and its release leaves a pressed button pressed.
        if (keep_press && on && b->state() == 1) continue;
        b->set_state(on ? 0 : 2);
        b->set_frame(on ? 0 : std::min(2, b->frame_count() - 1));
    }
}

int kest_layer::down(wb::Window* w, int x, int y, app_win* panel) {
    (void)panel;
    if (!m_ready) return 0;
    if (m_roll->down(x, y)) {
        invalidate_panel();
        return 1;
    }
    for (auto& b : m_buttons) {
        if (!b || !b->press(x, y)) continue;
        invalidate_panel();
        return 1;
    }
    board::kest_file_data* p = pages();
    if (!p) return 0;
    for (int s = 0; s < KEST_LAYER_SLOTS; ++s) {
        const int page = slot_page(s);
        if (page < 0 || page == p->current() || !app_point_in_rect(slot_rect(s), x, y)) continue;
        p->select_page(page);
        app_notify_post(NOTIFY_BUTTONS, 1);
        if (app_glb().ready) app_notify_post(NOTIFY_UNDO, 0);
        update_buttons(false);
        invalidate_panel();
        if (app_glb().ready && w) {
            raster::RECT r{0, 0, p->page_width(), p->page_height()};
            document()->page_rect_to_client(r);
            const app_rect ar{r.left, r.top, r.right, r.bottom};
            app_invalidate_view_rect(&ar);
        }
        return 1;
    }
    return 0;
}

int kest_layer::move(wb::Window* w, int x, int y, app_win* panel) {
    (void)w, (void)panel;
    if (!m_ready || !m_roll->move(x, y)) return 0;
    invalidate_panel();
    return 1;
}

int kest_layer::up(wb::Window* w, int x, int y, app_win* panel) {
    (void)x, (void)y, (void)panel;
    if (!m_ready) return 0;
    if (m_roll->dragging() && m_roll->item_count() > m_roll->page_size()) {
        m_roll->up();
        invalidate_panel();
        return 1;
    }
    for (int i = 0; i < m_count; ++i) {
        if (!m_buttons[i] || m_buttons[i]->state() != 1) continue;
        // A press runs its command wherever the pointer is let go.
        run_command(w, m_commands[i]);
        return 1;
    }
    return 0;
}

void kest_layer::run_command(wb::Window* w, int command) {
    board::kest_file* doc = document();
    board::kest_file_data* p = pages();
    if (!m_ready || !doc || !p) return;
    const bool older = older_list();
    bool refresh = false;
    switch (command) {
        case KEST_LAYER_ADD:
            if (p->count() < board::MAX_PAGES) {
                p->add_page(board::page_position::AfterCurrent);
                capture_background();
            }
            refresh = true;
            break;
        case KEST_LAYER_DELETE:
            // Only a "yes" deletes: a question that could not be shown keeps the page.
            if (dlg_msg_run(w, DLG_MSG_DELETE) == 1) {
                p->delete_page();
                refresh = true;
            }
            break;
        case KEST_LAYER_CLONE:
            p->clone_page();
            refresh = true;
            break;
        case KEST_LAYER_UP:
            p->next_page();
            refresh = true;
            break;
        case KEST_LAYER_DOWN:
            p->prev_page();
            refresh = true;
            break;
        case KEST_LAYER_CLEAR:
            doc->record_undo();
            p->clear_page_ink();
            break;
        case KEST_LAYER_LOAD: {
            // The board is kept in the temporary folder first; when that fails, the user is asked. The
            // older list cannot save, so it opens at once.
            const bool changed = doc->dirty();
            if (!older && changed && !app_save_temporary() && !app_ask_and_save(w)) break;
            char path[APP_PATH_CHARS];
            if (app_open_image_dialog(w, path, sizeof path) == 1) {
                doc->open(path);
                invalidate_main(w);
            }
            break;
        }
        case KEST_LAYER_SAVE:
            if (!older) app_save_as(w);
            break;
        case KEST_LAYER_NEW:
            if (!older && !app_ask_and_save(w)) break;  // a failed save keeps the board as it is
            doc->new_document();
            capture_background();
            invalidate_main(w);
            break;
        default:
            return;
    }
    // The document may be another one now.
    if (!m_ready || !pages()) return;
    update_buttons(refresh);
    invalidate_panel();
    invalidate_main(w);
}

int kest_layer::notify(wb::Window* w, int key, int value) {
    (void)w;
    if (!m_ready) return 0;
    const bool shown = m_frame && m_frame->state == APP_WIN_SHOWN;
    if (key == NOTIFY_BUTTONS && value == 0) {
        update_buttons(true, true);
        if (shown) invalidate_panel();
        return 1;
    }
    if (key == NOTIFY_PAGE && shown) {
        board::kest_file_data* p = pages();
        for (int s = 0; s < KEST_LAYER_SLOTS && p; ++s) {
            if (slot_page(s) != p->current()) continue;
            const app_rect r = slot_rect(s);
            if (m_frame->window()) {
                const wb::Rect wr{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
                m_frame->window()->invalidate(&wr);
            }
            return 1;
        }
    }
    return 0;
}

int kest_layer::hint(int x, int y, app_hint& out, app_win* panel) {
    (void)panel;
    if (!m_ready) return 0;
    for (int i = 0; i < m_count; ++i) {
        const app_common_button_simple* b = m_buttons[i].get();
        if (!b || !b->loaded() || !app_point_in_rect(b->get_rect(), x, y)) continue;
        const app_point at = app_hint_anchor(b->get_rect());
        out.x = at.x;
        out.y = at.y;
        std::snprintf(out.text, sizeof out.text, "layer_but%d", i);
        out.style = b->state() == 2 ? 1 : 0;  // a disabled button's hint is dimmed
        return 1;
    }
    board::kest_file_data* p = pages();
    for (int s = 0; s < KEST_LAYER_SLOTS && p; ++s) {
        const int page = slot_page(s);
        const app_rect r = eye_rect(s);
        if (page < 0 || !app_point_in_rect(r, x, y)) continue;
        if (!app_mask_alpha_at(m_eye_mask, x - r.left, y - r.top, nullptr)) continue;
        const board::page_node* node = p->page(page);
        const app_point at = app_hint_anchor(r);
        out.x = at.x;
        out.y = at.y;
        std::snprintf(out.text, sizeof out.text, "%s", node && node->shown ? "layer_hide" : "layer_show");
        return 1;
    }
    return 0;
}

void kest_layer::paint(raster::packed_dib* buffer, const app_rect& update, raster::packed_dib* window,
                       app_win* panel) {
    (void)buffer, (void)panel;
    if (!m_ready || !window) return;
    m_roll->paint(&update, window);
    for (auto& b : m_buttons)
        if (b) b->paint(&update, window);
    board::kest_file_data* p = pages();
    if (!p) return;
    const app_font* number_font = app_font_by_role("number");
    for (int s = 0; s < KEST_LAYER_SLOTS; ++s) {
        const int page = slot_page(s);
        if (page < 0) continue;
        const board::page_node* node = p->page(page);
        const app_rect r = slot_rect(s);
        const bool current = page == p->current();
        const raster::packed_dib* thumb = node && node->draw ? node->draw->thumb : nullptr;
        if (thumb && !intersect(r, update).empty()) {
            const int tx = r.left + (KEST_LAYER_THUMB_W - raster::dib_width(thumb)) / 2;
            const int ty = r.top + (KEST_LAYER_THUMB_H - raster::dib_height(thumb)) / 2;
            const app_rect clip =
                intersect(intersect(r, update),
                          app_rect{tx, ty, tx + raster::dib_width(thumb), ty + raster::dib_height(thumb)});
            if (!clip.empty())
                raster::dib_stretch_blit(window, clip.left, clip.top, clip.width(), clip.height(), thumb,
                                         clip.left - tx, clip.top - ty, clip.width(), clip.height(),
                                         raster::Sampling::Nearest);
        }
        frame_around(window, r, update, current ? KEST_LAYER_CURRENT : KEST_LAYER_OTHER);
        if (node && node->shown)
            m_eye->paint_at(m_slots[s].x + m_eye_offset.x, m_slots[s].y + m_eye_offset.y, window, &update);
        char number[16];
        std::snprintf(number, sizeof number, "%02d", page + 1);
        const app_rect nr = moved(
            app_rect{m_slots[s].x - 30, m_slots[s].y, m_slots[s].x - 8, m_slots[s].y + KEST_LAYER_THUMB_H},
            offset());
        if (!intersect(nr, update).empty())
            app_draw_text_centred(nr, number, window, number_font,
                                  current ? KEST_LAYER_CURRENT : KEST_LAYER_OTHER);
    }
}

int kest_attach_layer(app_win* panel) {
    return app_win_class::attach_to(panel, std::make_unique<kest_layer>());
}

kest_layer* kest_layer_of(app_win_manager* panels) {
    app_win_node* node = panels ? panels->find(KEST_PANEL_LAYER) : nullptr;
    if (!node || !node->panel) return nullptr;
    auto* layer = dynamic_cast<kest_layer*>(node->panel->content());
    return layer && layer->attached() && layer->ready() ? layer : nullptr;
}
