/* Virtual touch output: finds the virtual touch device (vendor 0xAAAA, product 0xBBBB) and writes its
 * 65-byte touch and mouse reports. Plain C, usable from C and C++. Handles are opaque and owned by the
 * caller between VmtHidOpen and VmtHidClose; no memory crosses this interface. Every call may come from
 * any thread. */
#ifndef FINGERLINK_H
#define FINGERLINK_H

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#if defined(FINGERLINK_BUILDING)
#define FINGERLINK_API __attribute__((visibility("default")))
#else
#define FINGERLINK_API
#endif

#if defined(__GNUC__)
#define FINGERLINK_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define FINGERLINK_PRINTF(f, a)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Contacts per touch report. */
#define VMT_MAX_COUNT 2

/* Contact status values. */
#define VMT_STATUS_TOUCHING 7 /* tip, in range, confidence */
#define VMT_STATUS_LIFTED 6   /* in range, confidence */

/* One contact, 10 bytes, copied into the report as it stands: fields are little-endian (the host order
 * of every platform this builds for); coordinates and sizes are device units 0..4095. */
typedef struct TouchContact {
    uint8_t status;
    uint8_t id;
    uint16_t x;
    uint16_t y;
    uint16_t width;
    uint16_t height;
} TouchContact;

/* The mouse form's record: byte 0 unused, buttons (bit 0 left, 1 right, 2 middle), X and Y in device
 * units 0..4095, wheel steps (signed). Only its first 7 bytes are read. */
typedef struct MouseRecord {
    uint8_t reserved;
    uint8_t buttons;
    uint16_t x;
    uint16_t y;
    int8_t wheel;
} MouseRecord;

/* Opaque handle; NULL and VMT_INVALID_HANDLE mean "no device". */
typedef void* VmtHandle;
#define VMT_INVALID_HANDLE ((VmtHandle)(intptr_t)-1)

/* 1 when a virtual touch device can be had (the device itself, or this system's stand-in), else 0. */
FINGERLINK_API int IsVmtHidPresent(void);

/* Formats into 1024 characters (longer text is cut) and writes the line to the debug output. Always 0.
 * VMTPrintfW follows the C library's wide conventions: "%ls" for a wide string, "%s" for a narrow one. */
FINGERLINK_API int VMTPrintfA(const char* format, ...) FINGERLINK_PRINTF(1, 2);
FINGERLINK_API int VMTPrintfW(const wchar_t* format, ...);

/* Handle of the first virtual device found, NULL when there is none. */
FINGERLINK_API VmtHandle VmtHidOpen(void);
/* Closes an open handle; NULL, VMT_INVALID_HANDLE and handles not open do nothing. */
FINGERLINK_API void VmtHidClose(VmtHandle handle);

/* Screen pixels of the whole display to device units: 0 at or left of 0 (and when no display is known),
 * 4095 at or past the width, else x * 4095 / width truncated. The ...2 forms are the same functions. */
FINGERLINK_API uint16_t VmtHidScreen2DeviceX(int x);
FINGERLINK_API uint16_t VmtHidScreen2DeviceX2(int x);
FINGERLINK_API uint16_t VmtHidScreen2DeviceY(int y);
FINGERLINK_API uint16_t VmtHidScreen2DeviceY2(int y);

/* Sends the mouse form as an output report. 1 when the device took it; 0 for a NULL record (logged),
 * a handle that is not open, or a failed transfer. */
FINGERLINK_API int VmtHidSendMouse(VmtHandle handle, const MouseRecord* mouse);

/* Write `count` contacts (0..VMT_MAX_COUNT) as a touch report. 1 when all 65 bytes were written; 0 for
 * a count out of range or NULL contacts with a count above 0 (both logged, nothing written), a handle
 * that is not open, or a failed write. VmtHidSendTouch2 writes the short form without width and height. */
FINGERLINK_API int VmtHidSendTouch(VmtHandle handle, const TouchContact* contacts, int count);
FINGERLINK_API int VmtHidSendTouch2(VmtHandle handle, const TouchContact* contacts, int count);

/* Pass a caller-built report through: as an output report (1 when taken, else 0) or as a write (1 when
 * exactly `length` bytes were written, else 0). */
FINGERLINK_API unsigned char VmtHidSetOutputReport(VmtHandle handle, const void* buffer,
                                                   unsigned long length);
FINGERLINK_API int VmtHidWriteReport(VmtHandle handle, const void* buffer, unsigned long length);

#ifdef __cplusplus
}
#endif

#endif /* FINGERLINK_H */
