#pragma once
// The one open document: its view, its page list and its undo store. Everything outside the
// document reaches pages, undo and the page/client mapping through here.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "board/document/document_view.h"
#include "board/notify.h"
#include "board/page/kest_file_data.h"
#include "board/undo/undo_manager.h"

namespace board {

struct document_setup {
    document_view_factory make_view;  // null: a document without view (mapping is then identity)
    app_notify* notify = nullptr;
    int screen_width = 1920;
    int screen_height = 1080;
    // Language-file text of section "file" by key ("zoomin", "zoomout"); null gives empty templates.
    std::function<std::string(const char* key)> file_text;
    picture_codecs codecs = raster_picture_codecs();
    // The undo store's budget: steps kept over all pages, and per page.
    int undo_total_limit = UNDO_TOTAL_LIMIT;
    int undo_capacity = UNDO_RING_CAPACITY;
    // False in a program without document writer and picture export: saving does nothing.
    bool writer = true;
};

class kest_file : public page_list_owner {
public:
    static constexpr std::size_t ZOOM_LABEL_BYTES = 512;
    static constexpr int MIN_SELECTION_SIDE_PX = 5;

    explicit kest_file(document_setup setup) : m_setup(std::move(setup)) {}
    ~kest_file() override = default;
    kest_file(const kest_file&) = delete;
    kest_file& operator=(const kest_file&) = delete;

    int init();
    void attach_window(platform::WindowId window);
    void new_document();
    int open(const char* path);
    int save(const char* path);
    // Writes the document and leaves its unsaved state as it was: a copy in the work folder is not
    // the user's save, and the close question must still come.
    int save_copy(const char* path) const;

    draw_layer* current_drawing_layer() const;
    int can_undo() const;
    int can_redo() const;
    int undo();
    int redo();
    int record_undo();
    // The zoom indicator, at most size - 1 characters.
    void zoom_label(char* buffer, std::size_t size) const;

    int client_to_page_x(int x, int y) const;
    int client_to_page_y(int x, int y) const;
    int page_to_client_x(int x, int y) const;
    int page_to_client_y(int x, int y) const;
    void page_rect_to_client(raster::RECT& rect) const;
    void client_rect_to_buffer(raster::RECT& rect) const;
    void repaint_rect(const raster::RECT* client_rect);
    void check_selection();

    bool live() const { return m_live; }
    bool dirty() const { return m_dirty; }
    kest_file_data* pages() const { return m_pages.get(); }
    document_view* view() const { return m_view.get(); }
    undo_manager* undo_store() const { return m_undo.get(); }

    // page_list_owner
    bool active() const override { return m_live; }
    void set_modified(bool modified) override { m_dirty = modified; }
    void drop_page_history(std::int32_t page_id) override;
    void view_reset() override;
    void view_set_page_size(int width, int height) override;
    int screen_width() const override { return m_setup.screen_width; }
    int screen_height() const override { return m_setup.screen_height; }
    app_notify* notify() override { return m_setup.notify; }

private:
    bool has_pages() const { return m_live && m_pages && m_pages->count() > 0; }
    bool ready() const { return m_setup.notify && m_setup.notify->ready(); }
    void post(std::uint32_t key);
    void post_replaced();
    undo_page_ref page_ref() const;
    void after_undo_step();

    document_setup m_setup;
    bool m_live = false;
    bool m_dirty = false;
    std::unique_ptr<document_view> m_view;
    std::unique_ptr<kest_file_data> m_pages;
    std::unique_ptr<undo_manager> m_undo;
};

// Fills a zoom template: the first "%d" becomes the value, "%%" becomes "%", everything else (any
// other conversion included) is copied as it stands, so that a language file cannot steer a format.
std::string zoom_text(const std::string& pattern, int value);

}  // namespace board
