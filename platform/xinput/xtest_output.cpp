#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <atomic>

#include "platform/debug_log.h"
#include "platform/xinput/pointer_output.h"

namespace platform {
namespace {

// Xlib ends the process on a lost connection unless an exit handler takes over; this one marks the
// connection dead and returns, after which the display is never used again.
void on_connection_lost(Display*, void* user_data) {
    static_cast<std::atomic<bool>*>(user_data)->store(true);
}

class XTestOutput final : public PointerOutput {
public:
    explicit XTestOutput(Display* d) : m_display(d) {
        XSetIOErrorExitHandler(m_display, on_connection_lost, &m_lost);
        const int screen = DefaultScreen(m_display);
        m_width = DisplayWidth(m_display, screen);
        m_height = DisplayHeight(m_display, screen);
    }
    ~XTestOutput() override {
        // After a lost connection the display's resources are still Xlib's to free.
        XCloseDisplay(m_display);
    }

    bool send(const PointerEvent& e) override {
        if (m_lost.load()) return false;
        const int x = std::clamp(e.x, 0, std::max(0, m_width - 1));
        const int y = std::clamp(e.y, 0, std::max(0, m_height - 1));
        bool ok = XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime) != 0;
        if (e.flags & MOUSE_LEFT_DOWN) ok &= XTestFakeButtonEvent(m_display, 1, True, CurrentTime) != 0;
        if (e.flags & MOUSE_LEFT_UP) ok &= XTestFakeButtonEvent(m_display, 1, False, CurrentTime) != 0;
        if (e.flags & MOUSE_RIGHT_DOWN) ok &= XTestFakeButtonEvent(m_display, 3, True, CurrentTime) != 0;
        if (e.flags & MOUSE_RIGHT_UP) ok &= XTestFakeButtonEvent(m_display, 3, False, CurrentTime) != 0;
        XFlush(m_display);
        return ok && !m_lost.load();
    }

    bool send_key(std::uint32_t keysym, bool down) override {
        if (m_lost.load()) return false;
        const KeyCode code = XKeysymToKeycode(m_display, keysym);
        if (code == 0) return false;
        const bool ok = XTestFakeKeyEvent(m_display, code, down ? True : False, CurrentTime) != 0;
        XFlush(m_display);
        return ok && !m_lost.load();
    }

private:
    Display* m_display;
    std::atomic<bool> m_lost{false};
    int m_width = 0;
    int m_height = 0;
};

}  // namespace

std::unique_ptr<PointerOutput> open_xtest_output() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        debug_output("XTest: no display");
        return nullptr;
    }
    int event_base, error_base, major, minor;
    if (!XTestQueryExtension(d, &event_base, &error_base, &major, &minor)) {
        debug_output("XTest: the display has no XTEST extension");
        XCloseDisplay(d);
        return nullptr;
    }
    return std::make_unique<XTestOutput>(d);
}

}  // namespace platform
