#include <xcb/xcb.h>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/whiteboard/wb_bar.h"
#include "platform/whiteboard/wb_qt_present.h"

namespace platform::wb {
namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t a = XCB_ATOM_NONE;
    if (r) a = r->atom;
    std::free(r);
    return a;
}

// The 32-bit values of a window property (at most `max`).
std::vector<std::uint32_t> property32(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type,
                                      std::uint32_t max) {
    std::vector<std::uint32_t> values;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, max), nullptr);
    if (r && r->format == 32) {
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
        values.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return values;
}

bool viewable(xcb_connection_t* c, xcb_window_t w) {
    xcb_get_window_attributes_reply_t* r =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool v = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(r);
    return v;
}

// When the active window is gone from sight or is one of ours, the topmost viewable window of another
// program is activated through the window manager (nothing without one).
void hand_focus_on(xcb_connection_t* c) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return;
    const xcb_window_t root = screen->root;
    const xcb_atom_t active_atom = atom(c, "_NET_ACTIVE_WINDOW");
    const xcb_atom_t stacking_atom = atom(c, "_NET_CLIENT_LIST_STACKING");
    const xcb_atom_t pid_atom = atom(c, "_NET_WM_PID");
    if (!active_atom || !stacking_atom) return;
    const auto ours = [&](xcb_window_t w) {
        const std::vector<std::uint32_t> pid = property32(c, w, pid_atom, XCB_ATOM_CARDINAL, 1);
        return !pid.empty() && pid[0] == static_cast<std::uint32_t>(QCoreApplication::applicationPid());
    };
    const std::vector<std::uint32_t> active = property32(c, root, active_atom, XCB_ATOM_WINDOW, 1);
    if (!active.empty() && active[0] != XCB_WINDOW_NONE && viewable(c, active[0]) && !ours(active[0])) return;
    const std::vector<std::uint32_t> stack = property32(c, root, stacking_atom, XCB_ATOM_WINDOW, 4096);
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (ours(*it) || !viewable(c, *it)) continue;
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = *it;
        e.type = active_atom;
        e.data.data32[0] = 2;  // from a pager-like tool: the window manager obeys
        e.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&e));
        xcb_flush(c);
        return;
    }
}

class BarWidget final : public QWidget, public BarWindow {
public:
    explicit BarWidget(BarProc& proc) : m_proc(proc) {
        // A tool window above the others that the window manager never gives the focus to; it is
        // not listed in the task bar either.
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                       Qt::WindowDoesNotAcceptFocus);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setMouseTracking(true);
    }

    void set_picture(const PixelRows& rows) override { m_rows = rows; }
    void place(const Rect& r) override { setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top); }
    Rect screen_rect() const override {
        const QRect g = geometry();
        return Rect{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
    }
    void set_shape(const std::vector<Rect>& parts) override {
        if (parts.empty()) {
            clearMask();
            return;
        }
        QRegion region;
        for (const Rect& p : parts) region += QRect(p.left, p.top, p.right - p.left, p.bottom - p.top);
        setMask(region);
    }
    void show(bool s) override {
        if (s) {
            QWidget::showNormal();  // from minimised as well
            raise();
        } else {
            QWidget::hide();
        }
    }
    bool shown() const override { return isVisible(); }
    void minimize() override { showMinimized(); }
    void invalidate(const Rect* r) override {
        if (r)
            update(r->left, r->top, r->right - r->left, r->bottom - r->top);
        else
            update();
    }
    void update_now() override { repaint(); }
    bool button_held() const override {
        // The button may have come up while the bar was hidden, when its grab was gone: the display
        // knows, the events this program saw do not.
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t* c = x11 ? x11->connection() : nullptr;
        if (!c) return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        if (!screen) return false;
        xcb_query_pointer_reply_t* reply =
            xcb_query_pointer_reply(c, xcb_query_pointer(c, screen->root), nullptr);
        if (!reply) return false;
        const bool held = (reply->mask & XCB_BUTTON_MASK_1) != 0;
        std::free(reply);
        return held;
    }
    void pass_focus_below() override {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t* c = x11 ? x11->connection() : nullptr;
        if (c) hand_focus_on(c);
    }
    void begin_drag(int x, int y, const Rect& bounds) override {
        m_dragging = true;
        m_grab = QPoint(x, y);
        m_bounds = bounds;
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        const QRect a = e->rect();
        m_proc.on_paint(Rect{a.left(), a.top(), a.right() + 1, a.bottom() + 1});
        QPainter painter(this);
        m_presenter.present(painter, m_rows, a);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        const QPoint p = e->position().toPoint();
        m_proc.on_press(p.x(), p.y());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (m_dragging) {
            // Our own drag on global positions: it needs no window manager and stays on the screen.
            const QPoint g = e->globalPosition().toPoint() - m_grab;
            const Rect r = keep_on(Rect{g.x(), g.y(), g.x() + width(), g.y() + height()}, m_bounds);
            move(r.left, r.top);
            return;
        }
        const QPoint p = e->position().toPoint();
        m_proc.on_move(p.x(), p.y());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        if (m_dragging) {
            m_dragging = false;
            return;
        }
        const QPoint p = e->position().toPoint();
        m_proc.on_release(p.x(), p.y());
    }

private:
    BarProc& m_proc;
    PixelRows m_rows;
    RowsPresenter m_presenter;
    bool m_dragging = false;
    QPoint m_grab;
    Rect m_bounds;
};

}  // namespace

std::unique_ptr<BarWindow> make_qt_bar_window(BarProc& proc) {
    if (!qApp) return nullptr;
    return std::make_unique<BarWidget>(proc);
}

}  // namespace platform::wb
