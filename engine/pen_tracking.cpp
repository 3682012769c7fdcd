#include "engine/pen_tracking.h"

bool ActivePenList::contains(int id) const {
    for (int i = 0; i < m_count; ++i)
        if (m_ids[static_cast<std::size_t>(i)] == id) return true;
    return false;
}

void ActivePenList::append(int id) {
    if (m_count < MG_MPP_POINTS_CNT && !contains(id)) m_ids[static_cast<std::size_t>(m_count++)] = id;
}

void ActivePenList::remove(int id) {
    int out = 0;
    for (int i = 0; i < m_count; ++i)
        if (m_ids[static_cast<std::size_t>(i)] != id)
            m_ids[static_cast<std::size_t>(out++)] = m_ids[static_cast<std::size_t>(i)];
    m_count = out;
}
