#pragma once
// The toolkit's small containers: a list of fixed-size items, a string splitter, a path splitter and a
// growable point array. Their blocks come from the counted allocator.

#include <cstddef>
#include <cstdint>

struct app_queue_node {
    void* item;
    app_queue_node* next;
};

// A singly linked list of items of one fixed size; each node holds its own copy of the item. The
// items' contents (such as objects a pointer item points to) belong to the user.
class app_queue {
public:
    explicit app_queue(std::size_t item_size = sizeof(void*)) : m_item_size(item_size) {}
    ~app_queue() { clear(); }
    app_queue(const app_queue&) = delete;
    app_queue& operator=(const app_queue&) = delete;

    // Copies item_size bytes of `item` into a new zeroed block; 0 when memory runs out.
    int append(const void* item);
    app_queue_node* node_at(int index) const;
    void* item_at(int index) const;  // null when out of range
    int remove_at(int index);        // frees node and item; 0 when out of range
    void clear();
    int count() const;
    std::size_t item_size() const { return m_item_size; }

private:
    app_queue_node* m_first = nullptr;
    std::size_t m_item_size;
};

constexpr int APP_PARA_SEPARATOR_CHARS = 64;
constexpr int APP_PARA_MAX_PARTS = 10;
constexpr int APP_FIELD_CHARS = 512;  // 511 characters and the terminator

struct app_para {
    char separator[APP_PARA_SEPARATOR_CHARS + 1] = ",";
    int count = 0;
    char parts[APP_PARA_MAX_PARTS][APP_FIELD_CHARS] = {};

    app_para() = default;
    explicit app_para(const char* separator_text);
    // Cuts at each separator; empty pieces are skipped; at most 10 parts of 511 characters each.
    void split(const char* text);
};

struct app_filename {
    char path[APP_FIELD_CHARS] = {};
    char folder[APP_FIELD_CHARS] = {};     // up to and including the last '\', '/' or ':'
    char file[APP_FIELD_CHARS] = {};       // the rest
    char base[APP_FIELD_CHARS] = {};       // the file name without its last extension
    char extension[APP_FIELD_CHARS] = {};  // after the last '.', without it
    char flat[APP_FIELD_CHARS] = {};       // the whole path with " * / : < > ? \ | replaced by '-'

    explicit app_filename(const char* full_path);
};

struct app_zorbpoint {
    std::int32_t x;
    std::int32_t y;
};

class app_zorbpoints {
public:
    static constexpr int GROWTH_STEP = 1024;

    app_zorbpoints() = default;
    ~app_zorbpoints();
    app_zorbpoints(const app_zorbpoints&) = delete;
    app_zorbpoints& operator=(const app_zorbpoints&) = delete;

    // Room for n more points; 0 when allocation fails (the array is unchanged).
    int reserve(int n);
    // Frees the buffer and reserves a fresh one of 1024 points (count 0).
    int reset();
    // Appends one point, growing by the step as needed; 0 when allocation fails.
    int append(std::int32_t x, std::int32_t y);

    app_zorbpoint* buffer() { return m_buffer; }
    const app_zorbpoint* buffer() const { return m_buffer; }
    int count() const { return m_count; }
    int capacity() const { return m_capacity; }
    int step() const { return m_step; }
    // Sets the count directly after writing into buffer(); clamped to 0..capacity.
    void set_count(int count);

private:
    app_zorbpoint* m_buffer = nullptr;
    int m_step = GROWTH_STEP;
    int m_count = 0;
    int m_capacity = 0;
};
