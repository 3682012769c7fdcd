#include "board/page/kest_file_data.h"

#include <algorithm>

namespace board {

namespace {

std::int32_t g_page_list_counter = 0;

raster::RECT intersect(const raster::RECT& a, const raster::RECT& b) {
    raster::RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
    if (r.left >= r.right || r.top >= r.bottom) return {};
    return r;
}

bool is_empty(const raster::RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

raster::RECT unite(const raster::RECT& a, const raster::RECT& b) {
    if (is_empty(a)) return b;
    if (is_empty(b)) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

}  // namespace

std::int32_t page_list_next_id() {
    return g_page_list_counter++;
}

page_node_ptr page_node_new(draw_layer_ptr draw, float opacity) {
    if (!draw) return nullptr;
    page_node_ptr node = std::make_unique<page_node>();
    node->id = page_list_next_id();
    node->shown = 1;
    node->opacity = opacity;
    node->back = back_layer_from_draw_layer(*draw);
    if (!node->back) return nullptr;
    node->draw = std::move(draw);
    return node;
}

void draw_layer_page_thumbnail(draw_layer& draw, const back_layer& back) {
    if (draw.thumb_width <= 0 || draw.thumb_height <= 0) return;
    raster::packed_dib* fresh = raster::dib_create(draw.thumb_width, draw.thumb_height, true, 0xFFFFFF);
    if (!fresh) return;
    raster::dib_free(draw.thumb);
    draw.thumb = fresh;
    if (back.thumb) raster::dib_resize_into(draw.thumb, back.thumb, raster::Sampling::Bilinear);
    draw_layer_build_thumbnail(draw);
}

bool kest_file_data::ready() const {
    return m_owner && m_owner->notify() && m_owner->notify()->ready();
}

void kest_file_data::post(std::uint32_t key, std::int32_t value) {
    if (ready()) m_owner->notify()->post(key, value);
}

void kest_file_data::set_modified(bool modified) {
    if (m_owner) m_owner->set_modified(modified);
}

page_node* kest_file_data::page(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return m_pages[static_cast<std::size_t>(index)].get();
}

page_node* kest_file_data::find_page(std::int32_t id) const {
    for (const page_node_ptr& p : m_pages)
        if (p->id == id) return p.get();
    return nullptr;
}

int kest_file_data::select_page(int index) {
    if (m_pages.empty()) {
        m_current = -1;
        return 0;
    }
    if (index < 0 || index >= count()) return 0;
    for (page_node_ptr& p : m_pages) p->shown = 0;
    invalidate_page(-1);
    m_current = index;
    m_pages[static_cast<std::size_t>(index)]->shown = 1;
    invalidate_page(-1);
    return 1;
}

void kest_file_data::set_count(int n) {
    if (n <= 0) {
        m_pages.clear();
        m_current = -1;
        return;
    }
    if (n < count()) m_pages.resize(static_cast<std::size_t>(n));
    if (m_current >= count()) m_current = -1;
}

std::int32_t kest_file_data::current_page_id() const {
    const page_node* p = current_page();
    return p ? p->id : -1;
}

int kest_file_data::can_delete_page() const {
    return !m_pages.empty() && count() > 1;
}
int kest_file_data::can_add_page() const {
    return !m_pages.empty() && count() < MAX_PAGES;
}
int kest_file_data::has_next_page() const {
    return count() > 1 && m_current < count() - 1;
}
int kest_file_data::has_prev_page() const {
    return count() > 1 && m_current > 0;
}

void kest_file_data::add_page(page_position position) {
    page_node_ptr node =
        page_node_new(draw_layer_new(m_page_width, m_page_height, THUMBNAIL_WIDTH, THUMBNAIL_HEIGHT), 1.0f);
    if (!node) return;
    int index = count();
    const bool insert = !m_pages.empty() && position == page_position::AfterCurrent && m_current >= 0;
    if (insert) index = m_current + 1;
    m_pages.insert(m_pages.begin() + index, std::move(node));
    select_page(index);
    if (insert || count() == 1) invalidate_page(-1);
    if (ready()) {
        set_modified(true);
        post(NOTIFY_UNDO);
        post(NOTIFY_BUTTONS);
        post(NOTIFY_PAGE);
    }
    refresh_page_thumbnail(m_current);
}

void kest_file_data::delete_page() {
    if (count() < 2 || !current_page()) return;
    const std::int32_t id = current_page_id();
    if (m_owner && m_owner->active()) {
        m_owner->drop_page_history(id);
        post(NOTIFY_UNDO);
    }
    m_pages.erase(m_pages.begin() + m_current);
    select_page(std::min(std::max(m_current - 1, 0), count() - 1));
    invalidate_page(-1);
    if (ready()) {
        set_modified(true);
        post(NOTIFY_UNDO);
        post(NOTIFY_BUTTONS);
        post(NOTIFY_PAGE);
    }
}

void kest_file_data::clone_page() {
    const page_node* source = current_page();
    if (count() < 1 || count() >= MAX_PAGES || !source || !source->draw || !source->back) return;
    page_node_ptr copy = std::make_unique<page_node>();
    copy->draw = draw_layer_clone(*source->draw);
    copy->back = back_layer_clone(*source->back);
    if (!copy->draw || !copy->back) return;
    copy->id = page_list_next_id();
    copy->shown = source->shown;
    copy->opacity = source->opacity;
    const int index = m_current + 1;
    m_pages.insert(m_pages.begin() + index, std::move(copy));
    select_page(index);
    invalidate_page(-1);
    if (ready()) {
        set_modified(true);
        post(NOTIFY_UNDO);
        post(NOTIFY_BUTTONS);
        post(NOTIFY_PAGE);
    }
    refresh_page_thumbnail(m_current);
}

void kest_file_data::next_page() {
    if (!has_next_page()) return;
    select_page(m_current + 1);
    invalidate_page(-1);
    if (ready()) {
        set_modified(true);
        post(NOTIFY_UNDO);
        post(NOTIFY_BUTTONS);
        post(NOTIFY_PAGE);
    }
}

void kest_file_data::prev_page() {
    if (!has_prev_page()) return;
    select_page(m_current - 1);
    invalidate_page(-1);
    if (ready()) {
        set_modified(true);
        post(NOTIFY_UNDO);
        post(NOTIFY_BUTTONS);
        post(NOTIFY_PAGE);
    }
}

void kest_file_data::clear_page_ink() {
    page_node* p = current_page();
    if (!p || !p->draw) return;
    draw_layer_clear(*p->draw);
    invalidate_page(-1);
    if (ready()) {
        set_modified(true);
        post(NOTIFY_PAGE);
    }
    refresh_page_thumbnail(m_current);
}

void kest_file_data::place_image(const raster::packed_dib* picture, const raster::packed_dib* alpha) {
    page_node* p = current_page();
    if (!p || !p->draw || !picture) return;
    const int x = (m_page_width - raster::dib_width(picture)) / 2;
    const int y = (m_page_height - raster::dib_height(picture)) / 2;
    if (alpha)
        draw_layer_paste_alpha(*p->draw, picture, alpha, x, y, 1.0f);
    else
        draw_layer_paste(*p->draw, picture, x, y, 1.0f);
    invalidate_page(-1);
    refresh_page_thumbnail(m_current);
}

void kest_file_data::set_page_background(const raster::packed_dib* picture) {
    page_node* p = current_page();
    if (!m_owner || !p || !p->back) return;
    back_layer_set_picture(*p->back, picture);
    invalidate_page(-1);
    refresh_page_thumbnail(m_current);
    m_owner->view_reset();
    post(NOTIFY_BACKGROUND, m_current);
}

raster::packed_dib* kest_file_data::render_page(int index) const {
    const page_node* p = page(index);
    if (m_page_width <= 0 || !p) return nullptr;
    raster::packed_dib* out = raster::dib_create(m_page_width, m_page_height, true, 0xFFFFFF);
    if (!out) return nullptr;
    if (p->back) back_layer_compose(*p->back, nullptr, out);
    if (p->draw) draw_layer_compose(nullptr, *p->draw, out, p->opacity);
    return out;
}

raster::packed_dib* kest_file_data::render_current_page() const {
    return render_page(m_current);
}

void kest_file_data::invalidate_page(int index) {
    if (!m_owner || m_pages.empty()) return;
    if (ready()) {
        set_modified(true);
        post(NOTIFY_PAGE);
    }
    m_dirty = true;
    const page_node* p = page(index);
    const raster::RECT whole{0, 0, m_page_width, m_page_height};
    m_dirty_rect = unite(m_dirty_rect, p && p->draw ? draw_layer_painted_rect(*p->draw) : whole);
}

void kest_file_data::invalidate_rect(const raster::RECT* rect, bool post_change) {
    if (!m_owner || m_pages.empty()) return;
    if (rect && is_empty(*rect)) return;
    if (post_change && ready()) {
        set_modified(true);
        post(NOTIFY_PAGE);
    }
    m_dirty = true;
    const raster::RECT whole{0, 0, m_page_width, m_page_height};
    m_dirty_rect = unite(m_dirty_rect, rect ? intersect(*rect, whole) : whole);
}

void kest_file_data::compose_dirty(raster::packed_dib* target) {
    if (!m_dirty) return;
    if (target && !is_empty(m_dirty_rect)) {
        for (const page_node_ptr& p : m_pages) {
            if (!p->shown) continue;
            if (p->back) back_layer_compose(*p->back, &m_dirty_rect, target);
            if (p->draw) draw_layer_compose(&m_dirty_rect, *p->draw, target, p->opacity);
        }
    }
    m_dirty = false;
    m_dirty_rect = {};
}

void kest_file_data::refresh_page_thumbnail(int index) {
    page_node* p = page(index);
    if (p && p->draw && p->back) draw_layer_page_thumbnail(*p->draw, *p->back);
}

void kest_file_data::refresh_thumbnails(thumbnails which) {
    if (which == thumbnails::Current) {
        refresh_page_thumbnail(m_current);
        return;
    }
    for (int i = 0; i < count(); ++i) refresh_page_thumbnail(i);
}

void kest_file_data::clear_pages() {
    m_pages.clear();
    m_current = -1;
}

void kest_file_data::new_document() {
    clear_pages();
    add_page(page_position::AtEnd);
    select_page(0);
    if (ready()) {
        set_modified(false);
        post(NOTIFY_VIEW);
        post(NOTIFY_UNDO);
        post(NOTIFY_DOCUMENT);
        post(NOTIFY_BUTTONS);
        post(NOTIFY_PAGE);
    }
}

void kest_file_data::recentre_pages(int width, int height) {
    // Each layer is tested on its own size: a page read from a file may have a drawing layer of the
    // page size over a background of another.
    for (page_node_ptr& p : m_pages) {
        if (p->draw && (p->draw->width != width || p->draw->height != height)) {
            if (draw_layer_ptr fresh = draw_layer_recentre(*p->draw, width, height))
                p->draw = std::move(fresh);
        }
        if (p->back && (p->back->width != width || p->back->height != height)) {
            if (back_layer_ptr fresh = back_layer_recentre(*p->back, width, height))
                p->back = std::move(fresh);
        }
    }
}

void kest_file_data::refit_pages() {
    recentre_pages(m_page_width, m_page_height);
    invalidate_page(-1);
}

void kest_file_data::fit_screen() {
    if (!m_owner || m_pages.empty()) return;
    const int w = m_owner->screen_width(), h = m_owner->screen_height();
    if (w == m_page_width && h == m_page_height) return;
    m_page_width = w;
    m_page_height = h;
    recentre_pages(w, h);
    invalidate_page(-1);
    m_owner->view_set_page_size(w, h);
}

void kest_file_data::install(std::vector<page_node_ptr> pages, int current) {
    m_pages = std::move(pages);
    if (m_pages.size() > static_cast<std::size_t>(MAX_PAGES)) m_pages.resize(MAX_PAGES);
    m_current = current >= 0 && current < count() ? current : -1;
}

}  // namespace board
