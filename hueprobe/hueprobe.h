/* Coloured-pen reader: reads the two-pen device on two threads and posts each pen's screen position and
 * state to the caller's window as WM_HPR_PEN_DATA. Plain C, usable from C and C++. */
#ifndef HUEPROBE_H
#define HUEPROBE_H

#if defined(HUEPROBE_BUILDING)
#define HUEPROBE_API __attribute__((visibility("default")))
#else
#define HUEPROBE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* wParam: x << 16 | y (screen pixels, 16 bits each); lParam: pen (0 or 1) << 16 | state (3 down or
 * moving, 0 up). */
#define WM_HPR_PEN_DATA 1140
#define HPR_PEN_DOWN 3
#define HPR_PEN_UP 0

/* The caller's window: a pointer to its HueProbeWindow (hueprobe_window.h), which names the message loop
 * and the window there. The reader copies it; the loop must outlive the reading. */
typedef const void* HPRWindow;

/* 1 when a two-pen device is attached, else 0. */
HUEPROBE_API int HPRIsDeviceExist(void);
/* Stops a reading in progress, then opens the device and starts reading for `window`.
 * -1: no device, it does not open, or no window; 0: a thread could not be started (nothing is left
 * running); 1: reading. */
HUEPROBE_API int HPRStartReadData(HPRWindow window);
/* Stops reading and closes the device; both threads have ended when it returns. Always 1. */
HUEPROBE_API int HPRStopReadData(void);

#ifdef __cplusplus
}
#endif

#endif /* HUEPROBE_H */
