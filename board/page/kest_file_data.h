#pragma once
// The page list of the document: at most ten pages of one size (the screen's), each with a background
// and a drawing layer, the current page, the run-time page ids that key the undo histories, and the
// dirty rectangle still to compose into the view's page image.

#include <cstdint>
#include <memory>
#include <vector>

#include "board/notify.h"
#include "board/page/back_layer.h"
#include "board/page/draw_layer.h"
#include "board/page/picture_codecs.h"
#include "raster/dib/packed_dib.h"

namespace board {

constexpr int MAX_PAGES = 10;

struct page_node {
    std::int32_t id = -1;
    std::int32_t shown = 0;
    float opacity = 1.0f;
    back_layer_ptr back;  // null only in undo copies
    draw_layer_ptr draw;
};

using page_node_ptr = std::unique_ptr<page_node>;

// A fresh id from the process-wide counter; ids never repeat within a run.
std::int32_t page_list_next_id();
[[nodiscard]] page_node_ptr page_node_new(draw_layer_ptr draw, float opacity);

// What the page list needs of the document that owns it.
class page_list_owner {
public:
    virtual ~page_list_owner() = default;
    virtual bool active() const = 0;
    virtual void set_modified(bool modified) = 0;
    virtual void drop_page_history(std::int32_t page_id) = 0;
    virtual void view_reset() = 0;
    virtual void view_set_page_size(int width, int height) = 0;
    virtual int screen_width() const = 0;
    virtual int screen_height() const = 0;
    virtual app_notify* notify() = 0;
};

enum class page_position : std::uint8_t { AfterCurrent, AtEnd };
enum class thumbnails : std::uint8_t { Current, All };

class kest_file_data {
public:
    kest_file_data(page_list_owner* owner, int page_width, int page_height)
        : m_owner(owner), m_page_width(page_width), m_page_height(page_height) {}
    virtual ~kest_file_data() = default;
    kest_file_data(const kest_file_data&) = delete;
    kest_file_data& operator=(const kest_file_data&) = delete;

    int select_page(int index);
    void set_count(int count);
    std::int32_t current_page_id() const;
    int can_delete_page() const;
    int can_add_page() const;
    int has_next_page() const;
    int has_prev_page() const;
    void add_page(page_position position);
    void delete_page();
    void clone_page();
    void next_page();
    void prev_page();
    void clear_page_ink();
    void place_image(const raster::packed_dib* picture, const raster::packed_dib* alpha);
    void set_page_background(const raster::packed_dib* picture);
    [[nodiscard]] raster::packed_dib* render_current_page() const;
    [[nodiscard]] raster::packed_dib* render_page(int index) const;
    void invalidate_page(int index);
    void invalidate_rect(const raster::RECT* rect, bool post);
    void compose_dirty(raster::packed_dib* target);
    void refresh_page_thumbnail(int index);
    void refresh_thumbnails(thumbnails which);
    void clear_pages();
    void new_document();
    void refit_pages();
    void fit_screen();

    // The document file (kqb_file.cpp).
    int read_kqb(const char* path);
    int write_kqb(const char* path) const;
    int open_file(const char* path);
    int save_file(const char* path) const;

    int count() const { return static_cast<int>(m_pages.size()); }
    int current() const { return m_current; }
    int page_width() const { return m_page_width; }
    int page_height() const { return m_page_height; }
    bool dirty() const { return m_dirty; }
    const raster::RECT& dirty_rect() const { return m_dirty_rect; }
    page_node* page(int index) const;
    page_node* current_page() const { return page(m_current); }
    page_node* find_page(std::int32_t id) const;
    page_list_owner* owner() const { return m_owner; }

    void set_codecs(const picture_codecs& codecs) { m_codecs = codecs; }

    // Installs pages read from a file (the reader's last step).
    void install(std::vector<page_node_ptr> pages, int current);

private:
    bool ready() const;
    void post(std::uint32_t key, std::int32_t value = 0);
    void set_modified(bool modified);
    void recentre_pages(int width, int height);

    page_list_owner* m_owner;
    int m_page_width;
    int m_page_height;
    bool m_dirty = true;
    raster::RECT m_dirty_rect{};
    int m_current = -1;
    std::vector<page_node_ptr> m_pages;
    picture_codecs m_codecs = raster_picture_codecs();
};

// The page thumbnail: the background's thumbnail scaled in, the ink drawn over it.
void draw_layer_page_thumbnail(draw_layer& draw, const back_layer& back);

}  // namespace board
