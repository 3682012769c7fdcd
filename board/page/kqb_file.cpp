#include "board/page/kqb_file.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "raster/records/dib_record.h"
#include "raster/records/file_io.h"
#include "wbkit/base/app_containers.h"
#include "wbkit/base/app_text.h"

namespace board {

namespace {

using fs_status = std::filesystem::file_status;

bool read_i32(std::FILE* f, std::int32_t& v) {
    std::uint32_t u = 0;
    if (!raster::io::read_u32(f, u)) return false;
    v = static_cast<std::int32_t>(u);
    return true;
}

bool read_f32(std::FILE* f, float& v) {
    std::uint32_t u = 0;
    if (!raster::io::read_u32(f, u)) return false;
    std::memcpy(&v, &u, sizeof v);
    return true;
}

void put_i32(std::string& out, std::int32_t v) {
    raster::io::put_u32(out, static_cast<std::uint32_t>(v));
}

void put_f32(std::string& out, float v) {
    std::uint32_t u = 0;
    std::memcpy(&u, &v, sizeof u);
    raster::io::put_u32(out, u);
}

bool flush(std::FILE* f, const std::string& bytes) {
    return raster::io::write_all(f, bytes.data(), bytes.size());
}

// A layer's size from a file: positive and no larger than the document's page.
bool sound_size(std::int32_t width, std::int32_t height, kqb_page_limit limit) {
    return width > 0 && height > 0 && width <= limit.width && height <= limit.height;
}

// The decoded record must be exactly the DIB the layer record describes: the pixel code indexes rows
// with the layer's own size.
raster::packed_dib* read_matching_dib(std::FILE* f, int width, int height, int bytes_per_pixel) {
    raster::packed_dib* dib = raster::pack_read_dib_record(f);
    if (!dib) return nullptr;
    if (raster::dib_width(dib) != width || raster::dib_height(dib) != height ||
        raster::dib_bytes_per_pixel(dib) != bytes_per_pixel) {
        raster::dib_free(dib);
        return nullptr;
    }
    return dib;
}

// Opacity from a file: NaN counts as opaque, anything else is held to 0..1.
float sound_opacity(float v) {
    if (!(v == v)) return 1.0f;
    return v < 0 ? 0.0f : v > 1 ? 1.0f : v;
}

}  // namespace

int draw_layer_write(std::FILE* f, const draw_layer& layer) {
    if (!f) return 0;
    std::string head;
    raster::io::put_u16(head, static_cast<std::uint16_t>(layer.kind));
    put_i32(head, layer.width);
    put_i32(head, layer.height);
    if (!flush(f, head)) return 0;
    if (layer.colour && raster::pack_write_dib_record_zlib(f, layer.colour) == 0) return 0;
    std::string tail;
    if (layer.alpha) {
        if (raster::pack_write_dib_record_zlib(f, layer.alpha) == 0) return 0;
        put_i32(tail, layer.painted.left);
        put_i32(tail, layer.painted.top);
        put_i32(tail, layer.painted.right);
        put_i32(tail, layer.painted.bottom);
    }
    raster::io::put_u16(tail, KQB_LAYER_END);
    return flush(f, tail) ? 1 : 0;
}

int back_layer_write(std::FILE* f, const back_layer& layer) {
    if (!f) return 0;
    std::string head;
    put_i32(head, layer.width);
    put_i32(head, layer.height);
    raster::io::put_u16(head, layer.picture ? 1 : 0);
    if (!flush(f, head)) return 0;
    if (layer.picture && !raster::pack_write_dib_record(f, layer.picture)) return 0;
    return 1;
}

draw_layer_ptr draw_layer_read(std::FILE* f, kqb_page_limit limit) {
    std::uint16_t kind = 0;
    std::int32_t width = 0, height = 0;
    if (!raster::io::read_u16(f, kind) || !read_i32(f, width) || !read_i32(f, height)) return nullptr;
    if (!sound_size(width, height, limit) ||
        !raster::read_budget_fits(width, height, KQB_PAGE_BYTES_PER_PIXEL))
        return nullptr;
    draw_layer_ptr layer = std::make_unique<draw_layer>();
    layer->width = width;
    layer->height = height;
    layer->thumb_width = THUMBNAIL_WIDTH;
    layer->thumb_height = THUMBNAIL_HEIGHT;
    layer->colour = read_matching_dib(f, width, height, 3);
    if (!layer->colour) return nullptr;
    if (kind == static_cast<std::uint16_t>(layer_kind::Alpha)) {
        layer->kind = layer_kind::Alpha;
        layer->alpha = read_matching_dib(f, width, height, 1);
        if (!layer->alpha) return nullptr;
        raster::RECT r;
        if (!read_i32(f, r.left) || !read_i32(f, r.top) || !read_i32(f, r.right) || !read_i32(f, r.bottom))
            return nullptr;
        layer->painted = r;
        draw_layer_clip_rect(*layer, layer->painted);
    } else {
        layer->kind = layer_kind::Opaque;
        layer->painted = {0, 0, width, height};
    }
    std::uint16_t end = 0;
    if (!raster::io::read_u16(f, end) || end != KQB_LAYER_END) return nullptr;
    draw_layer_bind(*layer);
    draw_layer_build_thumbnail(*layer);
    return layer;
}

back_layer_ptr back_layer_read(std::FILE* f, kqb_page_limit limit) {
    std::int32_t width = 0, height = 0;
    std::uint16_t has_picture = 0;
    if (!read_i32(f, width) || !read_i32(f, height) || !raster::io::read_u16(f, has_picture)) return nullptr;
    if (!sound_size(width, height, limit) ||
        !raster::read_budget_fits(width, height, KQB_PAGE_BYTES_PER_PIXEL))
        return nullptr;
    back_layer_ptr layer = std::make_unique<back_layer>();
    layer->width = width;
    layer->height = height;
    layer->thumb_width = THUMBNAIL_WIDTH;
    layer->thumb_height = THUMBNAIL_HEIGHT;
    if (has_picture == 1) {
        layer->picture = read_matching_dib(f, width, height, 3);
        if (!layer->picture) return nullptr;
    }
    back_layer_build_thumbnail(*layer);
    return layer;
}

page_node_ptr page_node_read(std::FILE* f, kqb_page_limit limit) {
    std::uint32_t shown = 0;
    float opacity = 1;
    if (!raster::io::read_u32(f, shown) || !read_f32(f, opacity)) return nullptr;
    page_node_ptr node = std::make_unique<page_node>();
    node->shown = static_cast<std::int32_t>(shown);
    node->opacity = sound_opacity(opacity);
    node->draw = draw_layer_read(f, limit);
    if (!node->draw) return nullptr;
    node->back = back_layer_read(f, limit);
    if (!node->back) return nullptr;
    node->id = page_list_next_id();
    return node;
}

int kqb_write_stream(std::FILE* f, const kest_file_data& list) {
    const int n = std::min(list.count(), MAX_PAGES);
    std::string head;
    raster::io::put_u16(head, KQB_MAGIC);
    put_i32(head, list.page_width());
    put_i32(head, list.page_height());
    put_i32(head, list.current());
    put_i32(head, n);
    if (!flush(f, head)) return 0;
    for (int i = 0; i < n; ++i) {
        const page_node* p = list.page(i);
        std::string page_head;
        raster::io::put_u32(page_head, static_cast<std::uint32_t>(p->shown));
        put_f32(page_head, p->opacity);
        if (!flush(f, page_head) || !p->draw || !p->back) return 0;
        if (!draw_layer_write(f, *p->draw) || !back_layer_write(f, *p->back)) return 0;
    }
    return std::fflush(f) == 0 && !std::ferror(f);
}

namespace {

enum class read_result : std::uint8_t { BadHeader, Failed, Read };

// The whole document from a stream, into pages of its own: no list is touched, so a caller can keep
// what it has until the file has proved sound.
read_result read_document(std::FILE* f, std::vector<page_node_ptr>& pages, std::int32_t& current) {
    std::uint16_t magic = 0;
    std::int32_t stored_width = 0, stored_height = 0;
    if (!f || !raster::io::read_u16(f, magic) || magic != KQB_MAGIC || !read_i32(f, stored_width) ||
        !read_i32(f, stored_height))
        return read_result::BadHeader;
    // The page size bounds every layer, and a page of it must fit the read budget: otherwise ten pages of
    // tiny records could claim gigabytes.
    if (!raster::read_budget_fits(stored_width, stored_height, KQB_PAGE_BYTES_PER_PIXEL))
        return read_result::BadHeader;
    const kqb_page_limit limit{stored_width, stored_height};
    std::int32_t count = 0;
    if (!read_i32(f, current) || !read_i32(f, count)) return read_result::Failed;
    // More pages than a document holds are refused: each costs megabytes however small its records.
    if (count <= 0 || count > MAX_PAGES) return read_result::Failed;
    for (std::int32_t i = 0; i < count; ++i) {
        page_node_ptr page = page_node_read(f, limit);
        if (!page) return read_result::Failed;
        pages.push_back(std::move(page));
    }
    return read_result::Read;
}

// A stored index out of range would leave no page to draw on, and stored shown flags could compose
// several pages over each other: the read document shows exactly one page.
void install_document(kest_file_data& list, std::vector<page_node_ptr> pages, std::int32_t current) {
    list.clear_pages();
    list.install(std::move(pages), current);
    list.select_page(list.current() >= 0 ? list.current() : 0);
}

}  // namespace

int kqb_read_stream(std::FILE* f, kest_file_data& list) {
    std::vector<page_node_ptr> pages;
    std::int32_t current = 0;
    const read_result r = read_document(f, pages, current);
    if (r == read_result::BadHeader) return 0;
    if (r == read_result::Failed) {
        list.clear_pages();
        return 0;
    }
    install_document(list, std::move(pages), current);
    return 1;
}

int kest_file_data::read_kqb(const char* path) {
    if (!path) return 0;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    const int result = kqb_read_stream(f, *this);
    std::fclose(f);
    return result;
}

int kest_file_data::write_kqb(const char* path) const {
    if (!m_owner || m_pages.empty() || !path || !*path) return 0;
    // Only a regular file is ever replaced: renaming over a device or a folder would destroy it.
    std::error_code ec;
    const fs_status status = std::filesystem::status(path, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) return 0;
    // The document goes to a scratch stream first and replaces the file only when it is complete.
    std::FILE* scratch = std::tmpfile();
    if (!scratch) return 0;
    std::string bytes;
    bool ok = kqb_write_stream(scratch, *this) == 1;
    if (ok) {
        const long size = std::ftell(scratch);
        ok = size >= 0 && std::fseek(scratch, 0, SEEK_SET) == 0;
        if (ok) {
            bytes.resize(static_cast<std::size_t>(size));
            ok = raster::io::read_bytes(scratch, bytes.data(), bytes.size());
        }
    }
    std::fclose(scratch);
    return ok && platform::write_file_atomically(path, bytes) ? 1 : 0;
}

int kest_file_data::open_file(const char* path) {
    if (!path || !*path) return 0;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return 0;
    // The file is read in full before the open document is given up: a corrupt or truncated file, or a
    // picture that cannot be decoded, fails with every page as it was.
    if (app_ends_with(".kqb", path)) {
        std::FILE* f = std::fopen(path, "rb");
        if (!f) return 0;
        std::vector<page_node_ptr> pages;
        std::int32_t current = 0;
        const read_result r = read_document(f, pages, current);
        std::fclose(f);
        if (r != read_result::Read) return 0;
        new_document();
        install_document(*this, std::move(pages), current);
        refit_pages();
    } else {
        raster::packed_dib* picture = nullptr;
        raster::packed_dib* alpha = nullptr;
        const bool loaded = m_codecs.load && m_codecs.load(path, &picture, &alpha) && picture;
        if (loaded) {
            new_document();
            place_image(picture, alpha);
        }
        raster::dib_free(picture);
        raster::dib_free(alpha);
        if (!loaded) return 0;
    }
    invalidate_page(-1);
    refresh_thumbnails(thumbnails::All);
    if (ready()) {
        set_modified(false);
        post(NOTIFY_VIEW);
        post(NOTIFY_UNDO);
        post(NOTIFY_DOCUMENT);
        post(NOTIFY_BUTTONS);
        post(NOTIFY_PAGE);
    }
    return 1;
}

namespace {

using picture_writer = int (*)(const char*, const raster::packed_dib*);

picture_writer writer_for(const picture_codecs& codecs, const char* name) {
    if (app_ends_with(".BMP", name)) return codecs.write_bmp;
    if (app_ends_with(".JPG", name)) return codecs.write_jpeg;
    if (app_ends_with(".GIF", name)) return codecs.write_gif;
    return nullptr;
}

}  // namespace

int kest_file_data::save_file(const char* path) const {
    if (!m_owner || m_pages.empty() || !path) return 0;
    if (app_ends_with(".kqb", path)) return write_kqb(path);
    // A path the name fields cannot hold would be cut short and write under another name.
    if (std::strlen(path) >= static_cast<std::size_t>(APP_FIELD_CHARS)) return 0;
    const picture_writer writer = writer_for(m_codecs, path);
    if (!writer) return 0;
    const app_filename name(path);
    // Every picture must be written: one failed page makes the export a failure.
    bool all_written = true;
    if (count() >= 2) {
        for (int i = 0; i < count(); ++i) {
            const std::string page_path =
                std::string(name.folder) + name.base + "(" + std::to_string(i + 1) + ")." + name.extension;
            raster::packed_dib* picture = render_page(i);
            all_written &= picture && writer(page_path.c_str(), picture) == 1;
            raster::dib_free(picture);
        }
    }
    raster::packed_dib* current = render_current_page();
    all_written &= current && writer(path, current) == 1;
    raster::dib_free(current);
    return all_written ? 1 : 0;
}

}  // namespace board
