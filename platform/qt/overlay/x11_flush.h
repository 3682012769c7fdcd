#pragma once
// Window requests (opacity, stacking, geometry) wait in Qt's X connection until something else flushes
// it; a change made from a timer would reach the server late or never. Nothing on other platforms.

#include <xcb/xcb.h>

#include <QGuiApplication>

namespace platform::qt {

inline void flush_x11() {
    // Only the xcb platform's answer is an xcb connection (the offscreen one answers too).
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        if (xcb_connection_t* c = x11->connection()) xcb_flush(c);
}

}  // namespace platform::qt
