#include "fingerlink/handle_table.h"

namespace fingerlink {

// Never destroyed: a caller's thread may still send while another ends the program with exit(); the
// system closes the devices left open.
HandleTable& HandleTable::instance() {
    static HandleTable& table = *new HandleTable;
    return table;
}

VmtHandle HandleTable::add(std::unique_ptr<platform::HidDevice> device) {
    std::lock_guard lock(m_mutex);
    // Numbers are not reused while open; 0 and all-ones (the invalid handle) are never given.
    while (m_next == 0 || m_next == UINTPTR_MAX || m_open.count(m_next)) ++m_next;
    const std::uintptr_t id = m_next++;
    m_open.emplace(id, std::shared_ptr<platform::HidDevice>(std::move(device)));
    return reinterpret_cast<VmtHandle>(id);
}

std::shared_ptr<platform::HidDevice> HandleTable::find(VmtHandle handle) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_open.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == m_open.end() ? nullptr : it->second;
}

bool HandleTable::remove(VmtHandle handle) {
    std::shared_ptr<platform::HidDevice> device;  // closed outside the lock
    std::lock_guard lock(m_mutex);
    const auto it = m_open.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == m_open.end()) return false;
    device = std::move(it->second);
    m_open.erase(it);
    return true;
}

std::size_t HandleTable::size() const {
    std::lock_guard lock(m_mutex);
    return m_open.size();
}

}  // namespace fingerlink
