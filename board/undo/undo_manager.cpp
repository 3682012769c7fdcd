#include "board/undo/undo_manager.h"

#include <algorithm>

namespace board {

int undo_ring::undoable() const {
    if (m_oldest < 0) return 0;
    return (m_current - m_oldest + m_capacity) % m_capacity + 1;
}

void undo_ring::push(const undo_page_ref& ref) {
    if (m_oldest < 0) {
        m_oldest = m_current;
    } else {
        m_current = next(m_current);
        if (m_current == m_oldest) m_oldest = next(m_oldest);
    }
    undo_entry& e = m_entries[static_cast<std::size_t>(m_current)];
    e = undo_entry{};
    e.page_id = ref.page_id;
    if (ref.empty != 0) {
        e.empty = ref.empty;
    } else if (ref.list) {
        const page_node* page = ref.list->find_page(ref.page_id);
        if (page && page->draw) {
            page_node_ptr copy = std::make_unique<page_node>();
            copy->id = page->id;
            copy->shown = page->shown;
            copy->opacity = page->opacity;
            copy->draw = draw_layer_clone(*page->draw);
            // A copy that cannot be made leaves the entry without one: undo then only moves indices.
            if (copy->draw) e.copy = std::move(copy);
        }
    }
    m_redo_limit = -1;
    // Entries outside oldest..current can never be reached again; their copies go now rather than
    // when they are overwritten.
    for (int i = 0; i < m_capacity; ++i) {
        const int from_oldest = (i - m_oldest + m_capacity) % m_capacity;
        const int span = (m_current - m_oldest + m_capacity) % m_capacity;
        if (from_oldest > span) m_entries[static_cast<std::size_t>(i)].copy.reset();
    }
}

void undo_ring::apply(const undo_page_ref& ref) {
    undo_entry& e = m_entries[static_cast<std::size_t>(m_current)];
    if (e.empty != 0 || !e.copy || !ref.list) return;
    page_node* page = ref.list->find_page(e.page_id);
    if (!page) return;
    std::swap(page->draw, e.copy->draw);
}

int undo_ring::undo(const undo_page_ref& ref) {
    if (m_oldest < 0) return 0;
    if (m_redo_limit == -1) m_redo_limit = m_current;
    apply(ref);
    if (m_current == m_oldest)
        m_oldest = -1;
    else
        m_current = previous(m_current);
    return 1;
}

int undo_ring::redo(const undo_page_ref& ref) {
    if (m_redo_limit == -1) return 0;
    if (m_oldest == -1) {
        m_oldest = m_current;
    } else {
        if (m_current == m_redo_limit) return 0;
        m_current = next(m_current);
    }
    apply(ref);
    return 1;
}

undo_manager::undo_manager(int total_limit, int capacity)
    : m_total_limit(total_limit), m_capacity(std::clamp(capacity, 1, UNDO_RING_ROOM)) {}

undo_history* undo_manager::find(std::int32_t page_id) const {
    for (const auto& h : m_histories)
        if (h->page_id == page_id) return h.get();
    return nullptr;
}

void undo_manager::evict_for(std::int32_t page_id) {
    int steps = 0;
    for (const auto& h : m_histories) steps += h->ring->undoable();
    if (steps < m_total_limit) return;
    auto victim = m_histories.end();
    for (auto it = m_histories.begin(); it != m_histories.end(); ++it)
        if ((*it)->page_id != page_id &&
            (victim == m_histories.end() || (*it)->last_use < (*victim)->last_use))
            victim = it;
    if (victim != m_histories.end()) m_histories.erase(victim);
}

int undo_manager::record(const undo_page_ref& ref) {
    evict_for(ref.page_id);
    undo_history* history = find(ref.page_id);
    if (!history) {
        auto fresh = std::make_unique<undo_history>();
        fresh->page_id = ref.page_id;
        fresh->ring = std::make_unique<undo_ring>(m_capacity);
        history = fresh.get();
        m_histories.push_back(std::move(fresh));
    }
    history->last_use = ++m_uses;
    history->ring->push(ref);
    return 1;
}

int undo_manager::undo(const undo_page_ref& ref) {
    undo_history* history = find(ref.page_id);
    if (!history || history->ring->oldest() < 0) return 0;
    history->last_use = ++m_uses;
    return history->ring->undo(ref);
}

int undo_manager::redo(const undo_page_ref& ref) {
    undo_history* history = find(ref.page_id);
    if (!history || !can_redo(ref.page_id)) return 0;
    history->last_use = ++m_uses;
    return history->ring->redo(ref);
}

int undo_manager::can_undo(std::int32_t page_id) const {
    const undo_history* history = find(page_id);
    return history && history->ring->oldest() >= 0;
}

int undo_manager::can_redo(std::int32_t page_id) const {
    const undo_history* history = find(page_id);
    if (!history) return 0;
    const undo_ring& r = *history->ring;
    return r.redo_limit() != -1 && (r.oldest() == -1 || r.redo_limit() != r.current());
}

void undo_manager::drop_page_history(std::int32_t page_id) {
    std::erase_if(m_histories, [&](const auto& h) { return h->page_id == page_id; });
}

}  // namespace board
