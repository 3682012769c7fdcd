#pragma once
// The open handles. A handle is a number, never an address, so a stale or made-up one is refused
// rather than followed; a device stays alive while a call on it is in flight, even when another
// thread closes the handle meanwhile.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "fingerlink/fingerlink.h"
#include "platform/hid.h"

namespace fingerlink {

class HandleTable {
public:
    static HandleTable& instance();

    VmtHandle add(std::unique_ptr<platform::HidDevice> device);
    std::shared_ptr<platform::HidDevice> find(VmtHandle handle) const;
    // False when the handle was not open.
    bool remove(VmtHandle handle);
    std::size_t size() const;

private:
    mutable std::mutex m_mutex;
    std::map<std::uintptr_t, std::shared_ptr<platform::HidDevice>> m_open;
    std::uintptr_t m_next = 1;
};

}  // namespace fingerlink
