#pragma once
// The virtual touch device as the output sees it: one contact per touch report, in screen pixels.

#include <atomic>

#include "fingerlink/fingerlink.h"

namespace engine {

inline constexpr int CONTACT_SIZE_PX = 5;

class CVirtualTouch {
public:
    // Opens the virtual device at once; without one the handle stays null (present() is false).
    CVirtualTouch();
    virtual ~CVirtualTouch();
    CVirtualTouch(const CVirtualTouch&) = delete;
    CVirtualTouch& operator=(const CVirtualTouch&) = delete;

    // type 1 move, 2 down (status 7, touching), 4 up (status 6, lifted); other types send nothing.
    void SendContact(int x, int y, int id, int type);
    bool present() const {
        const VmtHandle h = m_handle.load();
        return h != nullptr && h != VMT_INVALID_HANDLE;
    }
    // Opens the virtual device when it is not open yet (only while no contact is being sent); present().
    bool Reopen();

private:
    std::atomic<VmtHandle> m_handle{nullptr};
};

}  // namespace engine
