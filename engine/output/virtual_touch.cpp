#include "engine/output/virtual_touch.h"

#include "engine/output/touch_messages.h"

namespace engine {

CVirtualTouch::CVirtualTouch() : m_handle(VmtHidOpen()) {}

CVirtualTouch::~CVirtualTouch() {
    if (present()) VmtHidClose(m_handle.load());
}

bool CVirtualTouch::Reopen() {
    if (!present()) m_handle.store(VmtHidOpen());
    return present();
}

void CVirtualTouch::SendContact(int x, int y, int id, int type) {
    TouchContact contact{};
    if (type == TOUCH_MOVE || type == TOUCH_DOWN)
        contact.status = VMT_STATUS_TOUCHING;
    else if (type == TOUCH_UP)
        contact.status = VMT_STATUS_LIFTED;
    else
        return;
    contact.id = static_cast<std::uint8_t>(id);
    contact.x = VmtHidScreen2DeviceX(x);
    contact.y = VmtHidScreen2DeviceY(y);
    contact.width = VmtHidScreen2DeviceX(CONTACT_SIZE_PX);
    contact.height = VmtHidScreen2DeviceY(CONTACT_SIZE_PX);
    // The device object sends no contact here without a device (it takes the mouse path then).
    (void)VmtHidSendTouch(m_handle.load(), &contact, 1);
}

}  // namespace engine
