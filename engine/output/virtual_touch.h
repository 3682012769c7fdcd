#pragma once
// The virtual touch device as the output sees it: one contact per touch report, in screen pixels.

#include "fingerlink/fingerlink.h"

namespace engine {

inline constexpr int CONTACT_SIZE_PX = 5;

class CVirtualTouch {
public:
    // Opens the virtual device at once; without one the handle stays null and contacts vanish.
    CVirtualTouch();
    virtual ~CVirtualTouch();
    CVirtualTouch(const CVirtualTouch&) = delete;
    CVirtualTouch& operator=(const CVirtualTouch&) = delete;

    // type 1 move, 2 down (status 7, touching), 4 up (status 6, lifted); other types send nothing.
    void SendContact(int x, int y, int id, int type);
    bool present() const { return m_handle != nullptr && m_handle != VMT_INVALID_HANDLE; }

private:
    VmtHandle m_handle = nullptr;
};

}  // namespace engine
