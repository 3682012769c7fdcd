#include "wbkit/base/app_containers.h"

#include <climits>
#include <cstring>

#include "wbkit/base/app_mem.h"
#include "wbkit/base/app_text.h"

// ---- app_queue

int app_queue::append(const void* item) {
    auto* node = static_cast<app_queue_node*>(app_mem_alloc(sizeof(app_queue_node)));
    if (!node) return 0;
    void* copy = app_mem_alloc(m_item_size > 0 ? m_item_size : 1);
    if (!copy) {
        app_mem_free(node);
        return 0;
    }
    if (item && m_item_size > 0) std::memcpy(copy, item, m_item_size);
    node->item = copy;
    node->next = nullptr;
    app_queue_node** tail = &m_first;
    while (*tail) tail = &(*tail)->next;
    *tail = node;
    return 1;
}

app_queue_node* app_queue::node_at(int index) const {
    if (index < 0) return nullptr;
    app_queue_node* node = m_first;
    for (int i = 0; node && i < index; ++i) node = node->next;
    return node;
}

void* app_queue::item_at(int index) const {
    app_queue_node* node = node_at(index);
    return node ? node->item : nullptr;
}

int app_queue::remove_at(int index) {
    if (index < 0) return 0;
    app_queue_node** link = &m_first;
    for (int i = 0; *link && i < index; ++i) link = &(*link)->next;
    app_queue_node* node = *link;
    if (!node) return 0;
    *link = node->next;
    app_mem_free(node->item);
    app_mem_free(node);
    return 1;
}

void app_queue::clear() {
    while (m_first) {
        app_queue_node* next = m_first->next;
        app_mem_free(m_first->item);
        app_mem_free(m_first);
        m_first = next;
    }
}

int app_queue::count() const {
    int n = 0;
    for (app_queue_node* node = m_first; node; node = node->next) ++n;
    return n;
}

// ---- app_para

app_para::app_para(const char* separator_text) {
    app_copy_bounded(separator, sizeof separator, separator_text ? separator_text : ",");
}

void app_para::split(const char* text) {
    count = 0;
    std::memset(parts, 0, sizeof parts);
    if (!text) return;
    const std::size_t sep_len = std::strlen(separator);
    const char* p = text;
    while (*p && count < APP_PARA_MAX_PARTS) {
        const char* end = sep_len > 0 ? std::strstr(p, separator) : nullptr;
        const std::size_t len = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
        if (len > 0) {
            const std::size_t keep = len < APP_FIELD_CHARS - 1 ? len : APP_FIELD_CHARS - 1;
            std::memcpy(parts[count], p, keep);
            parts[count][keep] = '\0';
            ++count;
        }
        if (!end) break;
        p = end + sep_len;
    }
}

// ---- app_filename

app_filename::app_filename(const char* full_path) {
    app_copy_bounded(path, sizeof path, full_path ? full_path : "");
    const std::size_t len = std::strlen(path);
    std::size_t cut = 0;  // index after the last separator
    for (std::size_t i = 0; i < len; ++i)
        if (path[i] == '\\' || path[i] == '/' || path[i] == ':') cut = i + 1;
    std::memcpy(folder, path, cut);
    folder[cut] = '\0';
    app_copy_bounded(file, sizeof file, path + cut);
    // Base and extension come from the file name only, so a '.' in a folder name does not count.
    const char* dot = std::strrchr(file, '.');
    if (dot) {
        const std::size_t base_len = static_cast<std::size_t>(dot - file);
        std::memcpy(base, file, base_len);
        base[base_len] = '\0';
        app_copy_bounded(extension, sizeof extension, dot + 1);
    } else {
        app_copy_bounded(base, sizeof base, file);
    }
    app_copy_bounded(flat, sizeof flat, path);
    app_sanitize_name(flat);
}

// ---- app_zorbpoints

app_zorbpoints::~app_zorbpoints() {
    app_mem_free(m_buffer);
    m_buffer = nullptr;
    m_step = GROWTH_STEP;
    m_count = 0;
    m_capacity = 0;
}

int app_zorbpoints::reserve(int n) {
    if (n < 0) return 0;
    if (!m_buffer) {
        if (n == 0) return 1;
        if (static_cast<std::size_t>(n) > SIZE_MAX / sizeof(app_zorbpoint)) return 0;
        auto* block = static_cast<app_zorbpoint*>(app_mem_alloc(sizeof(app_zorbpoint) * n));
        if (!block) return 0;
        m_buffer = block;
        m_count = 0;
        m_capacity = n;
        return 1;
    }
    if (n <= m_capacity - m_count) return 1;
    const long long step = m_step > 0 ? m_step : GROWTH_STEP;
    const long long wanted = static_cast<long long>(m_count) + n;
    const long long rounded = (wanted + step - 1) / step * step;
    if (rounded > INT_MAX / static_cast<long long>(sizeof(app_zorbpoint))) return 0;
    auto* block =
        static_cast<app_zorbpoint*>(app_mem_alloc(sizeof(app_zorbpoint) * static_cast<std::size_t>(rounded)));
    if (!block) return 0;
    if (m_count > 0) std::memcpy(block, m_buffer, sizeof(app_zorbpoint) * static_cast<std::size_t>(m_count));
    app_mem_free(m_buffer);
    m_buffer = block;
    m_capacity = static_cast<int>(rounded);
    return 1;
}

int app_zorbpoints::reset() {
    app_mem_free(m_buffer);
    m_buffer = nullptr;
    m_step = GROWTH_STEP;
    m_count = 0;
    m_capacity = 0;
    return reserve(GROWTH_STEP);
}

int app_zorbpoints::append(std::int32_t x, std::int32_t y) {
    if (!reserve(1)) return 0;
    m_buffer[m_count++] = app_zorbpoint{x, y};
    return 1;
}

void app_zorbpoints::set_count(int count) {
    m_count = count < 0 ? 0 : count > m_capacity ? m_capacity : count;
}
