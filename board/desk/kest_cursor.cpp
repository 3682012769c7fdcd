#include "board/desk/kest_cursor.h"

#include <cstdio>

#include "raster/formats/image_files.h"
#include "raster/sprite/qa_sprite.h"
#include "wbkit/base/app_config.h"
#include "wbkit/base/app_state.h"
#include "wbkit/widgets/app_skin.h"

namespace board {

namespace {

bool rects_meet(const raster::RECT& a, const raster::RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool rect_empty(const raster::RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// The resolved path of a resource name, when the file exists.
bool existing_resource(const char* name, char* path, std::size_t size) {
    return app_resolve(path, size, name, 0) && app_path_exists(path, size);
}

}  // namespace

cursor_image::~cursor_image() {
    clear();
}

void cursor_image::clear() {
    raster::dib_free(m_image);
    raster::sprite_free(m_mask);
    m_image = nullptr;
    m_mask = nullptr;
    m_loaded = false;
    m_frames = m_frame_width = m_frame_height = 0;
    m_hot_x = m_hot_y = 0;
    m_shown = false;
    m_left = m_top = 0;
}

int cursor_image::load(const char* name, int frames, int hot_x, int hot_y) {
    clear();
    if (!name || frames < 1) return 0;
    char picture_name[APP_PATH_CHARS];
    char mask_name[APP_PATH_CHARS];
    const int a = std::snprintf(picture_name, sizeof picture_name, "Rcursor\\%s.jpg", name);
    const int b = std::snprintf(mask_name, sizeof mask_name, "Rcursor\\%sa.bmp", name);
    if (a <= 0 || b <= 0 || static_cast<std::size_t>(a) >= sizeof picture_name ||
        static_cast<std::size_t>(b) >= sizeof mask_name)
        return 0;
    char picture_path[APP_PATH_CHARS];
    char mask_path[APP_PATH_CHARS];
    if (!existing_resource(picture_name, picture_path, sizeof picture_path) ||
        !existing_resource(mask_name, mask_path, sizeof mask_path))
        return 0;
    raster::packed_dib* image = app_load_image(picture_name, 0);
    raster::qa_sprite* mask = raster::sprite_load(raster::SpriteCache::Use, mask_path, frames);
    // A skin whose mask does not cover the image frame by frame would draw outside the strip.
    const bool sound = image && mask && raster::dib_bytes_per_pixel(image) == 3 &&
                       raster::dib_width(image) % frames == 0 && mask->frame_count == frames &&
                       mask->frame_width == raster::dib_width(image) / frames &&
                       mask->frame_height == raster::dib_height(image);
    if (!sound) {
        raster::dib_free(image);
        raster::sprite_free(mask);
        return 0;
    }
    m_image = image;
    m_mask = mask;
    m_frames = frames;
    m_frame_width = raster::dib_width(image) / frames;
    m_frame_height = raster::dib_height(image);
    m_hot_x = hot_x;
    m_hot_y = hot_y;
    m_loaded = true;
    return 1;
}

raster::RECT cursor_image::rect() const {
    if (!m_shown) return {};
    raster::RECT r{0, 0, m_frame_width, m_frame_height};
    if (m_mask && m_mask->max_x >= m_mask->min_x && m_mask->total_pixels > 0)
        r = {m_mask->min_x, m_mask->min_y, m_mask->max_x + 1, m_mask->max_y + 1};
    return {r.left + m_left, r.top + m_top, r.right + m_left, r.bottom + m_top};
}

void cursor_image::paint(raster::packed_dib* target, const raster::RECT* update, int frame) const {
    if (!m_shown || !m_loaded || !target) return;
    if (update && !rects_meet(rect(), *update)) return;
    if (frame < 0 || frame >= m_frames) frame = 0;
    raster::sprite_draw_frame(m_image, target, m_left, m_top, m_mask, frame);
}

void cursor_image::place(cursor_host& host, bool show, int x, int y) {
    const raster::RECT old = rect();
    if (!rect_empty(old)) host.invalidate(old);
    m_shown = show;
    if (!show) {
        m_left = m_top = 0;
        host.show_system_cursor(true);
        return;
    }
    host.show_system_cursor(false);
    const int left = x - m_hot_x;
    const int top = y - m_hot_y;
    const bool moved = left != m_left || top != m_top;
    m_left = left;
    m_top = top;
    if (moved) host.invalidate(rect());
}

void cursor_image::hide(cursor_host* host) {
    const raster::RECT old = rect();
    if (host && !rect_empty(old)) host->invalidate(old);
    m_shown = false;
    m_left = m_top = 0;
}

// ---- board cursor

void kest_cursor_board::move(cursor_host& host, int x, int y) {
    const app_ui_state& ui = app_ui();
    const bool show =
        m_loaded && !ui.panel_capture && ui.ready && host.point_on_page(x, y) && !host.panel_at(x, y);
    place(host, show, x, y);
}

void kest_cursor_board::invalidate_on_button_down(cursor_host& host) const {
    const raster::RECT r = rect();
    if (!rect_empty(r)) host.invalidate(r);
}

int kest_cursor_board::frame() const {
    return app_ui().button_down ? 1 : 0;
}

// ---- view operation cursor

int kest_cursor_tool::load(const char* name, int kind, int hot_x, int hot_y) {
    m_frame_offset = 0;
    m_kind = kind == 1 ? 1 : 0;
    return cursor_image::load(name, m_kind == 1 ? 4 : 2, hot_x, hot_y);
}

void kest_cursor_tool::move(cursor_host& host, int x, int y) {
    const app_ui_state& ui = app_ui();
    const bool show =
        m_loaded && !ui.panel_capture && host.point_on_page(x, y) && (ui.button_down || !host.panel_at(x, y));
    place(host, show, x, y);
}

void kest_cursor_tool::key_down(cursor_host& host, bool ctrl_held) {
    if (m_kind != 1 || !m_shown || !ctrl_held || m_frame_offset == 2) return;
    m_frame_offset = 2;
    host.invalidate(rect());
}

void kest_cursor_tool::key_up(cursor_host& host, bool ctrl_held) {
    if (m_kind != 1 || ctrl_held || m_frame_offset == 0) return;
    m_frame_offset = 0;
    if (m_shown) host.invalidate(rect());
}

int kest_cursor_tool::frame() const {
    return m_frame_offset + (app_ui().button_down ? 1 : 0);
}

// ---- the pair

void kest_cursor::init() {
    m_board.clear();
    m_tool.clear();
    m_live = true;
    m_kind = cursor_kind::None;
}

int kest_cursor::hide_all(cursor_host& host, bool with_window) {
    const bool invalidated = with_window && (m_board.shown() || m_tool.shown());
    m_board.hide(with_window ? &host : nullptr);
    m_tool.hide(with_window ? &host : nullptr);
    host.show_system_cursor(true);
    return invalidated ? 1 : 0;
}

bool kest_cursor::visible(const cursor_host& host) const {
    const cursor_image* current = m_kind == cursor_kind::Board  ? static_cast<const cursor_image*>(&m_board)
                                  : m_kind == cursor_kind::Tool ? &m_tool
                                                                : nullptr;
    return current && current->shown() && !host.panel_meets(current->rect());
}

void kest_cursor::invalidate_current(cursor_host& host) const {
    const raster::RECT r = rect();
    if (!rect_empty(r)) host.invalidate(r);
}

raster::RECT kest_cursor::rect() const {
    if (m_kind == cursor_kind::Board) return m_board.rect();
    if (m_kind == cursor_kind::Tool) return m_tool.rect();
    return {};
}

void kest_cursor::paint(raster::packed_dib* target, const raster::RECT* update) const {
    if (m_kind == cursor_kind::Board) m_board.paint(target, update);
    if (m_kind == cursor_kind::Tool) m_tool.paint(target, update);
}

}  // namespace board
