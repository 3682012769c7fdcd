#include "board/document/kest_file.h"

#include <cstring>

namespace board {

std::string zoom_text(const std::string& pattern, int value) {
    std::string out;
    bool substituted = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            if (pattern[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (pattern[i + 1] == 'd' && !substituted) {
                out += std::to_string(value);
                substituted = true;
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

void kest_file::post(std::uint32_t key) {
    if (m_setup.notify) m_setup.notify->post(key, 0);
}

void kest_file::post_replaced() {
    post(NOTIFY_VIEW);
    post(NOTIFY_UNDO);
    post(NOTIFY_DOCUMENT);
    post(NOTIFY_BUTTONS);
    post(NOTIFY_PAGE);
}

int kest_file::init() {
    m_live = false;
    m_view.reset();
    m_pages.reset();
    m_undo.reset();
    if (m_setup.make_view) m_view = m_setup.make_view();
    m_pages = std::make_unique<kest_file_data>(this, m_setup.screen_width, m_setup.screen_height);
    m_pages->set_codecs(m_setup.codecs);
    if (m_view) m_view->set_page_size(m_setup.screen_width, m_setup.screen_height);
    m_undo = std::make_unique<undo_manager>(m_setup.undo_total_limit, m_setup.undo_capacity);
    m_live = true;
    new_document();
    return 1;
}

void kest_file::attach_window(platform::WindowId window) {
    if (m_view) m_view->attach(window);
    if (!m_live) return;
    check_selection();
    m_undo = std::make_unique<undo_manager>(m_setup.undo_total_limit, m_setup.undo_capacity);
    m_pages->fit_screen();
    m_dirty = true;
}

void kest_file::new_document() {
    if (!m_live) return;
    check_selection();
    m_undo = std::make_unique<undo_manager>(m_setup.undo_total_limit, m_setup.undo_capacity);
    m_pages->new_document();
    m_dirty = false;
    post_replaced();
}

int kest_file::open(const char* path) {
    if (!m_live) return 0;
    check_selection();
    m_undo = std::make_unique<undo_manager>(m_setup.undo_total_limit, m_setup.undo_capacity);
    // A file that does not exist or does not load leaves the pages as they were, and with them their
    // unsaved state.
    const int result = m_pages->open_file(path);
    if (result) m_dirty = false;
    post_replaced();
    return result;
}

int kest_file::save(const char* path) {
    if (!m_setup.writer || !has_pages()) return 0;
    const int result = m_pages->save_file(path);
    // Only a save that succeeded makes the document clean: the close prompt relies on the flag.
    if (result) m_dirty = false;
    return result;
}

int kest_file::save_copy(const char* path) const {
    if (!m_setup.writer || !has_pages()) return 0;
    return m_pages->save_file(path);
}

draw_layer* kest_file::current_drawing_layer() const {
    if (!has_pages()) return nullptr;
    page_node* page = m_pages->current_page();
    return page ? page->draw.get() : nullptr;
}

undo_page_ref kest_file::page_ref() const {
    return {0, m_pages->current_page_id(), m_pages.get()};
}

int kest_file::can_undo() const {
    return has_pages() && m_undo && m_undo->can_undo(m_pages->current_page_id());
}

int kest_file::can_redo() const {
    return has_pages() && m_undo && m_undo->can_redo(m_pages->current_page_id());
}

void kest_file::after_undo_step() {
    m_pages->refresh_page_thumbnail(m_pages->current());
    m_pages->invalidate_page(-1);
    if (ready()) {
        m_dirty = true;
        post(NOTIFY_UNDO);
        post(NOTIFY_BUTTONS);
        post(NOTIFY_PAGE);
    }
}

int kest_file::undo() {
    if (!can_undo()) return 0;
    if (!m_undo->undo(page_ref())) return 0;
    after_undo_step();
    return 1;
}

int kest_file::redo() {
    if (!can_redo()) return 0;
    if (!m_undo->redo(page_ref())) return 0;
    after_undo_step();
    return 1;
}

int kest_file::record_undo() {
    if (!has_pages() || !m_undo) return 0;
    if (!m_undo->record(page_ref())) return 0;
    post(NOTIFY_UNDO);
    return 1;
}

void kest_file::zoom_label(char* buffer, std::size_t size) const {
    if (!buffer || size == 0) return;
    buffer[0] = '\0';
    if (!has_pages()) return;
    const int zoom =
        m_view && m_view->window() != platform::NO_WINDOW && m_view->page_image() ? m_view->zoom() : 1;
    const int value = zoom * 100;
    const std::string pattern = m_setup.file_text ? m_setup.file_text(value > 0 ? "zoomin" : "zoomout") : "";
    std::string text = zoom_text(pattern, value < 0 ? -value : value);
    const std::size_t limit = std::min(size, ZOOM_LABEL_BYTES) - 1;
    if (text.size() > limit) text.resize(limit);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
}

int kest_file::client_to_page_x(int x, int y) const {
    if (!has_pages()) return 0;
    if (m_view) {
        int ox = 0, oy = 0;
        m_view->buffer_origin(ox, oy);
        x -= ox;
        y -= oy;
        m_view->screen_to_page(x, y);
    }
    return x;
}

int kest_file::client_to_page_y(int x, int y) const {
    if (!has_pages()) return 0;
    if (m_view) {
        int ox = 0, oy = 0;
        m_view->buffer_origin(ox, oy);
        x -= ox;
        y -= oy;
        m_view->screen_to_page(x, y);
    }
    return y;
}

int kest_file::page_to_client_x(int x, int y) const {
    if (!has_pages()) return 0;
    if (m_view) {
        m_view->page_to_screen(x, y);
        int ox = 0, oy = 0;
        m_view->buffer_origin(ox, oy);
        x += ox;
    }
    return x;
}

int kest_file::page_to_client_y(int x, int y) const {
    if (!has_pages()) return 0;
    if (m_view) {
        m_view->page_to_screen(x, y);
        int ox = 0, oy = 0;
        m_view->buffer_origin(ox, oy);
        y += oy;
    }
    return y;
}

void kest_file::page_rect_to_client(raster::RECT& rect) const {
    if (!has_pages() || !m_view) return;
    m_view->page_rect_to_screen(rect);
    int ox = 0, oy = 0;
    m_view->buffer_origin(ox, oy);
    rect = {rect.left + ox, rect.top + oy, rect.right + ox, rect.bottom + oy};
}

void kest_file::client_rect_to_buffer(raster::RECT& rect) const {
    if (!m_view) return;
    int ox = 0, oy = 0;
    m_view->buffer_origin(ox, oy);
    rect = {rect.left - ox, rect.top - oy, rect.right - ox, rect.bottom - oy};
}

void kest_file::repaint_rect(const raster::RECT* client_rect) {
    if (!has_pages() || !m_view) return;
    raster::RECT buffer_rect, page_rect;
    if (!m_view->visible_rects(buffer_rect, page_rect, client_rect)) return;
    m_pages->compose_dirty(m_view->window() != platform::NO_WINDOW ? m_view->page_image() : nullptr);
    m_view->render_rect(client_rect);
}

void kest_file::check_selection() {
    // Nothing makes a selection yet; testing it only announces that it was tested.
    post(NOTIFY_SELECTION);
}

void kest_file::drop_page_history(std::int32_t page_id) {
    if (m_undo) m_undo->drop_page_history(page_id);
}

void kest_file::view_reset() {
    if (m_view) m_view->reset_view();
}

void kest_file::view_set_page_size(int width, int height) {
    if (m_view) m_view->set_page_size(width, height);
}

}  // namespace board
