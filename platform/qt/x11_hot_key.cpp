#include "platform/qt/x11_hot_key.h"

// Qt first: the X11 headers define names (Status, Bool) that Qt's own headers use.
#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace platform::qt {
namespace {

constexpr std::uint32_t WM_HOTKEY = 0x0312;
constexpr unsigned NUM_LOCK_MASK = Mod2Mask;
const unsigned LOCK_VARIANTS[] = {0, LockMask, NUM_LOCK_MASK, LockMask | NUM_LOCK_MASK};

Display* x_display() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

}  // namespace

bool X11HotKey::grab() {
    Display* display = x_display();
    if (!display) return false;
    m_keycode = XKeysymToKeycode(display, XK_q);
    if (m_keycode == 0) return false;
    const Window root = DefaultRootWindow(display);
    for (unsigned variant : LOCK_VARIANTS)
        XGrabKey(display, static_cast<int>(m_keycode), ControlMask | variant, root, False, GrabModeAsync,
                 GrabModeAsync);
    XSync(display, False);
    qGuiApp->installNativeEventFilter(this);
    m_grabbed = true;
    return true;
}

X11HotKey::~X11HotKey() {
    if (!m_grabbed) return;
    if (qGuiApp) qGuiApp->removeNativeEventFilter(this);
    if (Display* display = x_display()) {
        for (unsigned variant : LOCK_VARIANTS)
            XUngrabKey(display, static_cast<int>(m_keycode), ControlMask | variant,
                       DefaultRootWindow(display));
        XSync(display, False);
    }
}

bool X11HotKey::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_KEY_PRESS) return false;
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    if (key->detail != m_keycode) return false;
    // Only Ctrl (with any lock key) counts, as the grab asked.
    const bool ctrl = (key->state & XCB_MOD_MASK_CONTROL) != 0;
    const unsigned others = key->state & ~(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2);
    if (!ctrl || (others & (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_1 | XCB_MOD_MASK_4))) return false;
    m_loop.post(m_window, WM_HOTKEY, 0, 1);
    return true;
}

}  // namespace platform::qt
