/* The public header as strict C, and the library used from C. */
#include "fingerlink/fingerlink.h"

int main(void) {
    TouchContact contacts[VMT_MAX_COUNT] = {{VMT_STATUS_TOUCHING, 0, 1, 2, 3, 4},
                                            {VMT_STATUS_LIFTED, 1, 5, 6, 7, 8}};
    MouseRecord mouse = {0, 1, 100, 200, 0};
    VmtHandle none = NULL;
    if (sizeof(TouchContact) != 10) return 1;
    if (VmtHidSendTouch(none, contacts, 2) != 0) return 2;
    if (VmtHidSendTouch(none, contacts, 3) != 0) return 3;
    if (VmtHidSendMouse(none, &mouse) != 0) return 4;
    if (VmtHidScreen2DeviceX(-1) != 0 || VmtHidScreen2DeviceY2(-1) != 0) return 5;
    VmtHidClose(none);
    VmtHidClose(VMT_INVALID_HANDLE);
    VMTPrintfA("fingerlink from C: %d\n", 1);
    VMTPrintfW(L"fingerlink from C: %ls\n", L"wide");
    return 0;
}
