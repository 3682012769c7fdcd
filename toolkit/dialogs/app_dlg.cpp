#include "toolkit/dialogs/app_dlg.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/debug_log.h"
#include "toolkit/hints/kest_hotspot.h"
#include "toolkit/shell/app_services.h"
#include "wbkit/base/app_fonts.h"
#include "wbkit/base/app_state.h"
#include "wbkit/base/app_system.h"
#include "wbkit/base/app_text.h"

namespace wb = platform::wb;

namespace {
wb::DialogHost* g_host = nullptr;
wb::FileChooser* g_chooser = nullptr;

app_rect to_app(const wb::Rect& r) {
    return app_rect{r.left, r.top, r.right, r.bottom};
}

// Left-aligned text in the rectangle, clipped to it.
void draw_left(raster::packed_dib* dib, const char* text, const app_rect& rect, const app_font* font,
               app_colorref colour) {
    wb::System* system = app_system();
    if (!system || !dib || !text || !*text) return;
    const wb::MutableRows rows{raster::dib_width(dib), raster::dib_height(dib), raster::dib_stride(dib),
                               raster::dib_bits(dib)};
    system->fonts().draw_text(rows, wb::Rect{rect.left, rect.top, rect.right, rect.bottom}, text,
                              font ? *font : wb::FontSpec{}, colour, wb::TextAlign::Left);
}
}  // namespace

void app_set_dialog_host(wb::DialogHost* host) {
    g_host = host;
}
wb::DialogHost* app_dialog_host() {
    return g_host;
}
void app_set_file_chooser(wb::FileChooser* chooser) {
    g_chooser = chooser;
}
wb::FileChooser* app_file_chooser() {
    return g_chooser;
}

// ---- app_dlg_class

app_dlg_class::~app_dlg_class() {
    free_skin();
    raster::dib_free(m_backdrop);
    raster::dib_free(m_buffer);
}

void app_dlg_class::free_skin() {
    if (m_owns_skin) {
        raster::dib_free(m_picture);
        app_mask_free(m_sprite);
    }
    m_picture = nullptr;
    m_sprite = nullptr;
    m_owns_skin = false;
    m_ready = false;
}

int app_dlg_class::set_default_skin(wb::Window* parent) {
    free_skin();
    raster::packed_dib* picture = app_load_image("Rdlg\\msg\\back.jpg", 0);
    app_mask* sprite = picture ? app_load_mask("Rdlg\\msg\\backa.bmp", 1, 0) : nullptr;
    if (!picture || !sprite) {
        raster::dib_free(picture);
        return 0;
    }
    m_picture = picture;
    m_sprite = sprite;
    m_owns_skin = true;
    m_width = raster::dib_width(picture);
    m_height = raster::dib_height(picture);
    m_parent = parent;
    m_centre_x = m_centre_y = true;
    m_ready = true;
    m_dialog_id = APP_DLG_MSG;
    return 1;
}

int app_dlg_class::set_skin(raster::packed_dib* picture, app_mask* sprite, wb::Window* parent) {
    free_skin();
    if (!picture || !sprite) return 0;
    m_picture = picture;
    m_sprite = sprite;
    m_width = raster::dib_width(picture);
    m_height = raster::dib_height(picture);
    m_parent = parent;
    m_centre_x = m_centre_y = true;
    m_ready = true;
    m_dialog_id = APP_DLG_COLOR;
    return 1;
}

void app_dlg_class::set_title(const char* text, int left, int top, int right, int bottom) {
    app_copy_bounded(m_title, sizeof m_title, text ? text : "");
    m_title_rect = app_rect{left, top, right, bottom};
}

app_rect app_dlg_class::get_rect() const {
    if (!m_ready) return {};
    app_size client = app_screen_size();
    if (m_parent) {
        const wb::Rect c = m_parent->client_rect();
        client = app_size{c.right - c.left, c.bottom - c.top};
    }
    const int x = m_centre_x ? (client.width - m_width) / 2 : app_anchor_x(m_anchor_x, &client);
    const int y = m_centre_y ? (client.height - m_height) / 2 : app_anchor_y(m_anchor_y, &client);
    return app_rect{x, y, x + m_width, y + m_height};
}

void app_dlg_class::place() {
    if (!m_ready || !m_surface) return;
    const app_rect r = get_rect();
    m_surface->set_geometry(wb::Rect{r.left, r.top, r.right, r.bottom});
    m_surface->invalidate(nullptr);
}

const raster::packed_dib* app_dlg_class::backdrop_dc() {
    return app_back_buffer();
}

void app_dlg_class::rebuild_backdrop() {
    if (!m_rebuild) return;
    m_rebuild = false;
    raster::dib_free(m_backdrop);
    raster::dib_free(m_buffer);
    m_backdrop = m_buffer = nullptr;
    if (!m_ready || m_width <= 0 || m_height <= 0) return;
    raster::packed_dib* backdrop = raster::dib_create(m_width, m_height, true, 0xFFFFFF);
    if (!backdrop) return;
    // What lies behind the dialog on the board shows where the skin's mask leaves it out.
    const app_rect r = get_rect();
    if (const raster::packed_dib* behind = backdrop_dc())
        raster::dib_paste(backdrop, behind, -r.left, -r.top);
    app_mask_draw_frame(m_picture, backdrop, 0, 0, m_sprite, 0);
    if (m_title[0]) {
        const app_font* font = app_font_by_role("title");
        app_rect tr = m_title_rect;
        tr.top = tr.bottom - app_text_height(m_title, font) - 2;
        draw_left(backdrop, m_title, tr, font, 0x606060);
    }
    m_backdrop = backdrop;
}

void app_dlg_class::invalidate(const app_rect* rect) {
    if (!m_surface) return;
    if (!rect) {
        m_surface->invalidate(nullptr);
        return;
    }
    const wb::Rect r{rect->left, rect->top, rect->right, rect->bottom};
    m_surface->invalidate(&r);
}

int app_dlg_class::on_down(int x, int y) {
    if (!m_ready || !m_surface) return 0;
    app_ui().button_down = true;
    const int hidden = app_hotspot().hide();
    return down(x, y) | hidden;
}

int app_dlg_class::on_move(int x, int y) {
    if (!m_ready || !m_surface) return 0;
    const int bubble = app_hotspot().on_move(m_dialog_id, m_parent, x, y);
    return move(x, y) | bubble;
}

int app_dlg_class::on_up(int x, int y) {
    if (!m_ready || !m_surface) return 0;
    app_ui().button_down = false;
    return up(x, y);
}

int app_dlg_class::on_timer() {
    if (!m_ready || !m_surface) return 0;
    return timer();
}

int app_dlg_class::on_paint(const app_rect& update) {
    if (!m_ready || !m_surface || update.empty()) return 0;
    rebuild_backdrop();
    if (!m_buffer) {
        m_buffer = raster::dib_create(m_width, m_height, true, 0xFFFFFF);
        if (!m_buffer) return 0;
        m_surface->set_back_buffer(
            wb::PixelRows{m_width, m_height, raster::dib_stride(m_buffer), raster::dib_bits(m_buffer)});
    }
    if (m_backdrop) raster::dib_copy_same(m_buffer, m_backdrop);
    paint(m_buffer, update);
    app_hotspot().paint(m_buffer, m_dialog_id, 0, &update);
    return 1;
}

void app_dlg_class::command(int id) {
    if (m_surface) m_surface->end(id == 1 ? 1 : 0);
}

void app_dlg_class::close_request(int yes) {
    if (set_up()) command(yes ? 1 : 2);
}

void app_dlg_class::attach(wb::DialogSurface* surface) {
    m_surface = surface;
}

std::intptr_t app_dlg_class::on_message(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) {
    const int x = wb::point_x(lparam), y = wb::point_y(lparam);
    int changed = 0;
    switch (msg) {
        case wb::WM_CREATE:
            app_ui().button_down = false;
            if (m_surface) m_surface->set_timer(APP_DLG_TIMER, 50);
            if (m_ready) {
                m_rebuild = true;
                place();
            }
            return 1;
        case wb::WM_DESTROY:
            if (m_surface) m_surface->kill_timer(APP_DLG_TIMER);
            app_ui().button_down = false;
            if (app_hotspot().source() == m_dialog_id) app_hotspot().hide();
            return 0;
        case wb::WM_TIMER:
            if ((wparam & 0xFFFF) == APP_DLG_TIMER) changed = on_timer();
            break;
        case wb::WM_MOUSEMOVE:
            changed = on_move(x, y);
            break;
        case wb::WM_LBUTTONDOWN:
            changed = on_down(x, y);
            break;
        case wb::WM_LBUTTONUP:
            changed = on_up(x, y);
            break;
        case wb::WM_KEYDOWN:
            // Enter and Escape travel as a close request, behind whatever is already waiting.
            if (m_surface && (wparam == wb::vk::RETURN || wparam == wb::vk::ESCAPE))
                m_surface->post(WMU_DLG_CLOSE, wparam == wb::vk::RETURN ? 1 : 0, 0);
            return 0;
        case WMU_DLG_CLOSE:
            close_request(wparam == 1 ? 1 : 0);
            invalidate(nullptr);
            return 0;
        default:
            return 0;
    }
    if (changed && m_surface) m_surface->update_now();
    return changed;
}

void app_dlg_class::on_paint(const wb::Rect& update) {
    on_paint(to_app(update));
}

// ---- app_dlg_manager

app_dlg_class* app_dlg_manager::find(int id, int* index) const {
    for (int i = 0; i < m_list.count(); ++i) {
        auto* d = *static_cast<app_dlg_class**>(m_list.item_at(i));
        if (d && d->dialog_id() == id) {
            if (index) *index = i;
            return d;
        }
    }
    return nullptr;
}

int app_dlg_manager::add(app_dlg_class* dialog) {
    return dialog ? m_list.append(&dialog) : 0;
}

void app_dlg_manager::remove(int id) {
    int index = -1;
    if (!find(id, &index)) return;
    m_list.remove_at(index);
    app_leave_modal();
}

void app_dlg_manager::reattach(wb::Window* window) {
    for (int i = 0; i < m_list.count(); ++i) {
        auto* d = *static_cast<app_dlg_class**>(m_list.item_at(i));
        if (!d || !d->ready() || !d->surface()) continue;
        if (d->parent() != window) d->set_parent(window);
        d->set_rebuild();
        d->place();
    }
}

int app_dlg_manager::hint_at(int id, int x, int y, app_hint& out) const {
    app_dlg_class* d = find(id);
    if (!d || !d->ready() || !d->surface()) return 0;
    return d->hint_at(x, y, out) ? 1 : 0;
}

app_dlg_manager& app_dialogs() {
    static app_dlg_manager manager;
    return manager;
}

int app_dlg_run(app_dlg_class& dialog, wb::Window* parent) {
    wb::DialogHost* host = app_dialog_host();
    if (!host || !parent || !dialog.ready()) {
        platform::debug_output("quillbox: a dialog cannot be shown (no dialog host, window or skin)");
        return APP_DLG_NOT_SHOWN;
    }
    // A second dialog of a listed id would be found as the first one by everything that looks it up.
    if (app_dialogs().find(dialog.dialog_id())) {
        platform::debug_output("quillbox: dialog " + std::to_string(dialog.dialog_id()) + " already runs");
        return APP_DLG_NOT_SHOWN;
    }
    dialog.set_parent(parent);
    const app_rect r = dialog.get_rect();
    if (!app_dialogs().add(&dialog)) return APP_DLG_NOT_SHOWN;
    app_enter_modal();
    const int result = host->run(*parent, wb::Rect{r.left, r.top, r.right, r.bottom}, dialog);
    app_dialogs().remove(dialog.dialog_id());
    if (result == APP_DLG_NOT_SHOWN)
        platform::debug_output("quillbox: the dialog host could not show dialog " +
                               std::to_string(dialog.dialog_id()));
    return result;
}
