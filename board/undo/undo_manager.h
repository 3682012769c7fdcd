#pragma once
// The undo store: per page, a ring of copies of the page's drawing layer taken before each change,
// under one budget of undoable steps for all pages; when the budget is reached the least recently
// used other page's history goes as a whole. Undo and redo only exchange the page's drawing layer
// with the entry's copy, so every layer has exactly one owner at any time.
//
// Ring states: empty (oldest -1, redo limit -1) -> record -> undoable; undo steps back until oldest
// is -1 (current stays on the first step); redo steps forward until current reaches the redo limit;
// any record sets the redo limit to -1.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "board/page/kest_file_data.h"

namespace board {

constexpr int UNDO_TOTAL_LIMIT = 10;
constexpr int UNDO_RING_CAPACITY = 10;
constexpr int UNDO_RING_ROOM = 20;

// What record, undo and redo are given: the page to act on and the list that holds it.
struct undo_page_ref {
    std::uint16_t empty = 0;
    std::int32_t page_id = -1;
    kest_file_data* list = nullptr;
};

struct undo_entry {
    std::uint16_t empty = 0;  // 0: the entry may hold a copy
    std::int32_t page_id = -1;
    page_node_ptr copy;  // detached: id, shown, opacity and the layer copy; no background
};

class undo_ring {
public:
    explicit undo_ring(int capacity) : m_capacity(capacity) {}

    void push(const undo_page_ref& ref);
    int undo(const undo_page_ref& ref);
    int redo(const undo_page_ref& ref);
    // Steps that undo can still take.
    int undoable() const;

    int capacity() const { return m_capacity; }
    int oldest() const { return m_oldest; }
    int current() const { return m_current; }
    int redo_limit() const { return m_redo_limit; }
    const undo_entry& entry(int i) const { return m_entries[static_cast<std::size_t>(i)]; }

private:
    void apply(const undo_page_ref& ref);
    int next(int i) const { return i + 1 == m_capacity ? 0 : i + 1; }
    int previous(int i) const { return i == 0 ? m_capacity - 1 : i - 1; }

    int m_capacity;
    int m_oldest = -1;
    int m_current = 0;
    int m_redo_limit = -1;
    std::array<undo_entry, UNDO_RING_ROOM> m_entries{};
};

struct undo_history {
    std::int32_t page_id = -1;
    // Order of last use. A 64-bit use count orders like the tick of every use but never wraps.
    std::uint64_t last_use = 0;
    std::unique_ptr<undo_ring> ring;
};

class undo_manager {
public:
    explicit undo_manager(int total_limit = UNDO_TOTAL_LIMIT, int capacity = UNDO_RING_CAPACITY);

    // The step for the page, taken before the caller changes its drawing layer. 1 on success.
    int record(const undo_page_ref& ref);
    int undo(const undo_page_ref& ref);
    int redo(const undo_page_ref& ref);
    int can_undo(std::int32_t page_id) const;
    int can_redo(std::int32_t page_id) const;
    void drop_page_history(std::int32_t page_id);

    undo_history* find(std::int32_t page_id) const;
    int total_limit() const { return m_total_limit; }
    int capacity() const { return m_capacity; }
    std::size_t history_count() const { return m_histories.size(); }

private:
    void evict_for(std::int32_t page_id);

    int m_total_limit;
    int m_capacity;
    std::uint64_t m_uses = 0;
    std::vector<std::unique_ptr<undo_history>> m_histories;  // in order of creation
};

}  // namespace board
