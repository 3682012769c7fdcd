// The whiteboard's window system on Qt Widgets.
#include <unistd.h>

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QEventLoop>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QRegion>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <QTouchEvent>
#include <QWidget>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>

#include "platform/debug_log.h"
#include "platform/instance_place.h"
#include "platform/peer_user.h"
#include "platform/touch/touch_qt.h"
#include "platform/whiteboard/wb_instance_line.h"
#include "platform/whiteboard/wb_keys.h"
#include "platform/whiteboard/wb_platform.h"
#include "platform/whiteboard/wb_qt_present.h"
#include "platform/whiteboard/wb_rows_xrgb.h"
#include "platform/whiteboard/wb_x11_windows.h"

namespace platform::wb {
namespace {

constexpr QEvent::Type POSTED_EVENT = static_cast<QEvent::Type>(QEvent::User + 1140);
constexpr QEvent::Type SEND_EVENT = static_cast<QEvent::Type>(QEvent::User + 1141);
constexpr std::uintptr_t MK_LBUTTON = 0x0001;

struct PostedEvent : QEvent {
    PostedEvent(std::uint32_t m, std::uintptr_t w, std::intptr_t l)
        : QEvent(POSTED_EVENT), msg(m), wparam(w), lparam(l) {}
    std::uint32_t msg;
    std::uintptr_t wparam;
    std::intptr_t lparam;
};

// One synchronous call from another thread; the caller waits until it ran or was given up.
struct SyncCall {
    std::mutex mutex;
    std::condition_variable cv;
    bool finished = false;
    std::intptr_t result = 0;
    std::uint32_t msg = 0;
    std::uintptr_t wparam = 0;
    std::intptr_t lparam = 0;
};

struct SendEvent : QEvent {
    explicit SendEvent(std::shared_ptr<SyncCall> c) : QEvent(SEND_EVENT), call(std::move(c)) {}
    std::shared_ptr<SyncCall> call;
};

QRect to_qrect(const Rect& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
Rect from_qrect(const QRect& r) {
    return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// The part (x, y, w, h) of bottom-up 24-bit rows as an image; the rectangle lies inside the rows.
QImage rows_to_image(const std::uint8_t* rows, int height, int stride, const QRect& r) {
    QImage image(r.width(), r.height(), QImage::Format_BGR888);
    for (int i = 0; i < r.height(); ++i) {
        const std::uint8_t* src =
            rows + std::int64_t(stride) * (height - 1 - (r.top() + i)) + 3 * std::int64_t(r.left());
        std::memcpy(image.scanLine(i), src, std::size_t(r.width()) * 3);
    }
    return image;
}

class QtWindow;

std::mutex g_windows_mutex;
std::map<WindowId, QtWindow*> g_windows;
std::atomic<WindowId> g_next_window{1};

class BoardWidget : public QWidget {
public:
    explicit BoardWidget(QtWindow& owner) : m_owner(owner) {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override { mouse(WM_LBUTTONDOWN, e); }
    void mouseReleaseEvent(QMouseEvent* e) override { mouse(WM_LBUTTONUP, e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { mouse(WM_LBUTTONDBLCLK, e); }
    void mouseMoveEvent(QMouseEvent* e) override { mouse(WM_MOUSEMOVE, e); }
    void keyPressEvent(QKeyEvent* e) override { key(WM_KEYDOWN, e); }
    void keyReleaseEvent(QKeyEvent* e) override {
        if (!e->isAutoRepeat()) key(WM_KEYUP, e);  // a held key repeats its press, as the system's does
    }
    void closeEvent(QCloseEvent* e) override;

private:
    void mouse(std::uint32_t msg, QMouseEvent* e);
    void key(std::uint32_t msg, QKeyEvent* e);
    QtWindow& m_owner;
};

class QtWindow final : public Window {
public:
    QtWindow(WindowProc& proc, const WindowOptions& options) : m_proc(proc), m_id(g_next_window++) {
        m_widget = std::make_unique<BoardWidget>(*this);
        Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
        if (options.stay_on_top) flags |= Qt::WindowStaysOnTopHint;
        m_widget->setWindowFlags(flags);
        m_widget->setWindowTitle(QString::fromUtf8(options.title.c_str()));
        if (options.full_screen) {
            const QScreen* screen = QGuiApplication::primaryScreen();
            m_widget->setGeometry(screen ? screen->geometry() : QRect(0, 0, 1024, 768));
        } else {
            m_widget->setGeometry(to_qrect(options.geometry));
        }
        {
            std::lock_guard lock(g_windows_mutex);
            g_windows[m_id] = this;
        }
        platform::touch::qt_touch_attach(m_id, m_widget.get());
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QObject::connect(screen, &QScreen::geometryChanged, m_widget.get(),
                             [this](const QRect&) { deliver(WM_DISPLAYCHANGE, 24, 0); });
        }
        QObject::connect(qApp, &QGuiApplication::applicationStateChanged, m_widget.get(),
                         [this](Qt::ApplicationState state) {
                             const bool active = state == Qt::ApplicationActive;
                             if (active != m_app_active) {
                                 m_app_active = active;
                                 deliver(WM_ACTIVATEAPP, active ? 1 : 0, 0);
                             }
                         });
    }

    ~QtWindow() override { destroy(); }

    void start() {
        m_proc.attach(this);
        deliver(WM_CREATE, 0, 0);
    }

    std::intptr_t deliver(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) {
        if (!m_alive) return 0;
        return m_proc.on_message(msg, wparam, lparam);
    }

    void paint(QPaintEvent* e) {
        const QRect area = e->rect();
        m_dirty -= e->region();
        m_proc.on_paint(from_qrect(area));
        QPainter painter(m_widget.get());
        m_presenter.present(painter, m_rows, area);
    }

    void run_send(SyncCall& call) {
        std::intptr_t result = 0;
        bool run = false;
        {
            std::lock_guard lock(call.mutex);
            run = !call.finished;
        }
        if (run) result = deliver(call.msg, call.wparam, call.lparam);
        {
            std::lock_guard lock(call.mutex);
            call.result = result;
            call.finished = true;
        }
        call.cv.notify_all();
    }

    // ---- Window
    WindowId id() const override { return m_id; }

    void show(Show command) override {
        if (!m_widget) return;
        const bool minimised = m_minimised_hidden || m_widget->isMinimized();
        m_minimised_hidden = false;
        switch (command) {
            case Show::Hide:
                m_widget->hide();
                break;
            case Show::Minimize:
                m_widget->showMinimized();
                // Without a window manager nothing minimises it: it leaves the screen all the same.
                if (QGuiApplication::platformName() == "xcb" && !x11_window_manager_running()) {
                    m_widget->hide();
                    m_minimised_hidden = true;
                }
                break;
            case Show::Maximize:
                m_widget->showMaximized();
                break;
            case Show::Restore:
                // From minimised back to what it was before, maximised or full size; the window
                // manager de-iconifies the window when it is mapped again.
                if (minimised) {
                    m_widget->setWindowState(m_widget->windowState() & ~Qt::WindowMinimized);
                    m_widget->show();
                } else {
                    m_widget->showNormal();
                }
                break;
            case Show::Normal:
                m_widget->showNormal();
                break;
            case Show::Show:
                m_widget->show();
                break;
        }
    }

    int show_state() const override {
        if (m_widget && m_minimised_hidden) return SHOW_STATE_MINIMIZED;
        if (!m_widget || !m_widget->isVisible()) return SHOW_STATE_HIDDEN;
        if (m_widget->isMinimized()) return SHOW_STATE_MINIMIZED;
        if (m_widget->isMaximized()) return SHOW_STATE_MAXIMIZED;
        return SHOW_STATE_NORMAL;
    }

    void bring_to_top() override {
        if (!m_widget) return;
        m_widget->raise();
        m_widget->activateWindow();
    }

    void set_geometry(const Rect& rect) override {
        if (m_widget) m_widget->setGeometry(to_qrect(rect));
    }

    Rect client_rect() const override {
        if (!m_widget) return {};
        return Rect{0, 0, m_widget->width(), m_widget->height()};
    }

    void set_title(const std::string& title) override {
        if (m_widget) m_widget->setWindowTitle(QString::fromUtf8(title.c_str()));
    }

    void set_back_buffer(const PixelRows& rows) override { m_rows = rows; }

    void invalidate(const Rect* rect) override {
        if (!m_widget) return;
        const QRect r = rect ? to_qrect(*rect) : m_widget->rect();
        if (r.isEmpty()) return;
        m_dirty += r;
        m_widget->update(r);
    }

    void update_now() override {
        if (!m_widget || m_dirty.isEmpty() || !m_widget->isVisible()) return;
        m_widget->repaint(m_dirty);
    }

    void destroy() override {
        if (!m_alive) return;
        close_sends();
        for (auto& [id, timer] : m_timers) timer->stop();
        m_timers.clear();
        m_proc.on_message(WM_DESTROY, 0, 0);
        m_alive = false;
        m_proc.attach(nullptr);
        platform::touch::qt_touch_detach(m_id);
        {
            std::lock_guard lock(g_windows_mutex);
            g_windows.erase(m_id);
        }
        m_widget.reset();
    }

    bool is_alive() const override { return m_alive; }

    std::intptr_t send(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) override {
        if (!m_widget || QThread::currentThread() == m_widget->thread()) return deliver(msg, wparam, lparam);
        auto call = std::make_shared<SyncCall>();
        call->msg = msg;
        call->wparam = wparam;
        call->lparam = lparam;
        {
            std::lock_guard lock(m_send_mutex);
            if (m_sends_closed) return 0;
            m_pending.push_back(call);
            QCoreApplication::postEvent(m_widget.get(), new SendEvent(call));
        }
        std::unique_lock lock(call->mutex);
        call->cv.wait(lock, [&] { return call->finished; });
        const std::intptr_t result = call->result;
        lock.unlock();
        std::lock_guard pending_lock(m_send_mutex);
        std::erase_if(m_pending,
                      [&](const std::weak_ptr<SyncCall>& w) { return w.expired() || w.lock() == call; });
        return result;
    }

    void close_sends() override {
        std::vector<std::shared_ptr<SyncCall>> waiting;
        {
            std::lock_guard lock(m_send_mutex);
            m_sends_closed = true;
            for (auto& w : m_pending)
                if (auto c = w.lock()) waiting.push_back(c);
            m_pending.clear();
        }
        for (auto& c : waiting) {
            {
                std::lock_guard lock(c->mutex);
                c->finished = true;  // given up: result 0
            }
            c->cv.notify_all();
        }
    }

    bool post(WindowId window, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) override {
        std::lock_guard lock(g_windows_mutex);
        auto it = g_windows.find(window);
        if (it == g_windows.end() || !it->second->m_widget) return false;
        QCoreApplication::postEvent(it->second->m_widget.get(), new PostedEvent(msg, wparam, lparam));
        return true;
    }

    void set_timer(WindowId window, std::uint32_t id, TickMs period_ms) override {
        if (window != m_id || !m_alive) return;
        auto& timer = m_timers[id];
        if (!timer) {
            timer = std::make_unique<QTimer>();
            timer->setTimerType(Qt::PreciseTimer);
            QObject::connect(timer.get(), &QTimer::timeout, m_widget.get(),
                             [this, id] { deliver(WM_TIMER, id, 0); });
        }
        timer->start(static_cast<int>(period_ms > 0x7FFFFFFF ? 0x7FFFFFFF : period_ms));
    }

    void kill_timer(WindowId window, std::uint32_t id) override {
        if (window != m_id) return;
        auto it = m_timers.find(id);
        if (it == m_timers.end()) return;
        it->second->stop();
        // Deleted later: a timer may be killed from inside its own timeout.
        it->second.release()->deleteLater();
        m_timers.erase(it);
    }

    bool app_active() const { return m_app_active; }
    QWidget* widget() const { return m_widget.get(); }

private:
    friend class BoardWidget;
    WindowProc& m_proc;
    WindowId m_id;
    std::unique_ptr<BoardWidget> m_widget;
    std::map<std::uint32_t, std::unique_ptr<QTimer>> m_timers;
    PixelRows m_rows;
    RowsPresenter m_presenter;
    QRegion m_dirty;
    bool m_alive = true;
    bool m_app_active = true;
    bool m_minimised_hidden = false;  // hidden in place of a minimise
    std::mutex m_send_mutex;
    bool m_sends_closed = false;
    std::vector<std::weak_ptr<SyncCall>> m_pending;
};

bool BoardWidget::event(QEvent* e) {
    const int type = e->type();
    if (type == POSTED_EVENT) {
        auto* p = static_cast<PostedEvent*>(e);
        m_owner.deliver(p->msg, p->wparam, p->lparam);
        return true;
    }
    if (type == SEND_EVENT) {
        m_owner.run_send(*static_cast<SendEvent*>(e)->call);
        return true;
    }
    if (type == QEvent::TouchBegin || type == QEvent::TouchUpdate || type == QEvent::TouchEnd ||
        type == QEvent::TouchCancel) {
        platform::touch::qt_touch_event(
            m_owner.id(), static_cast<QTouchEvent*>(e),
            [this](std::uint32_t m, std::uintptr_t w, std::intptr_t l) { m_owner.deliver(m, w, l); });
        return true;
    }
    if (type == QEvent::WindowActivate) m_owner.deliver(WM_ACTIVATE, 1, 0);
    if (type == QEvent::WindowDeactivate) m_owner.deliver(WM_ACTIVATE, 0, 0);
    return QWidget::event(e);
}

void BoardWidget::paintEvent(QPaintEvent* e) {
    m_owner.paint(e);
}

void BoardWidget::mouse(std::uint32_t msg, QMouseEvent* e) {
    if (msg != WM_MOUSEMOVE && e->button() != Qt::LeftButton) return;
    if (platform::touch::qt_mouse_from_touch(e)) return;  // the touch itself delivered it
    const QPoint p = e->position().toPoint();
    const std::uintptr_t keys = (e->buttons() & Qt::LeftButton) ? MK_LBUTTON : 0;
    m_owner.deliver(msg, keys, make_point_lparam(p.x(), p.y()));
}

void BoardWidget::key(std::uint32_t msg, QKeyEvent* e) {
    const std::uint32_t code = vk_from_qt_key(e->key());
    if (code != 0) m_owner.deliver(msg, code, 0);
}

void BoardWidget::closeEvent(QCloseEvent* e) {
    // The program decides: its WM_CLOSE handler destroys the window when it agrees.
    e->ignore();
    m_owner.deliver(WM_CLOSE, 0, 0);
}

// ---- single instance

class QtSingleInstance final : public SingleInstance {
public:
    explicit QtSingleInstance(const std::string& window_class)
        : m_name(QString::fromStdString(
              (platform::runtime_folder() / platform::instance_base_name("qb-" + window_class)).string())),
          m_lock(m_name + ".lock") {
        m_lock.setStaleLockTime(0);
    }

    bool claim() override {
        if (m_server) return true;
        if (!m_lock.tryLock(200)) return false;
        QLocalServer::removeServer(m_name);
        m_server = std::make_unique<QLocalServer>();
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        if (!m_server->listen(m_name)) {
            platform::debug_output("single instance: cannot listen: " +
                                   m_server->errorString().toStdString());
        }
        QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] { accept(); });
        return true;
    }

    bool send_to_running(const InstanceRequest& request) override {
        QLocalSocket socket;
        const bool written = write_request(socket, request, false);
        socket.disconnectFromServer();
        if (written) say_handed_over();
        return written;
    }

    void on_request(std::function<void(const InstanceRequest&)> handler) override {
        m_handler = std::move(handler);
    }

    bool call_running(const InstanceRequest& request, std::intptr_t* result) override {
        if (result) *result = 0;
        QLocalSocket socket;
        if (!write_request(socket, request, true)) return false;
        say_handed_over();
        while (!socket.canReadLine())
            if (!socket.waitForReadyRead(-1)) return true;  // it ended without answering
        const QByteArray answer = socket.readLine(64).trimmed();
        std::intptr_t value = 0;
        auto r = std::from_chars(answer.constData(), answer.constData() + answer.size(), value);
        if (result && r.ec == std::errc()) *result = value;
        socket.disconnectFromServer();
        return true;
    }

    bool running() override {
        if (m_server) return false;
        QLocalSocket socket;
        const bool connected = connect_to_owner(socket);
        socket.abort();
        return connected;
    }

    void on_call(std::function<std::intptr_t(const InstanceRequest&)> handler) override {
        m_call_handler = std::move(handler);
    }

private:
    // A start that ends because another copy runs says so, once.
    void say_handed_over() {
        if (m_said) return;
        m_said = true;
        std::printf("%s: handed over to the copy already running on display %s\n",
                    QCoreApplication::applicationName().toLocal8Bit().constData(),
                    platform::display_of(std::getenv("DISPLAY")).c_str());
        std::fflush(stdout);
    }

    // Connects and writes the request line; with `answer` a trailing 1 asks for an answer line once
    // the request has been handled.
    bool write_request(QLocalSocket& socket, const InstanceRequest& request, bool answer) {
        if (!connect_to_owner(socket)) return false;
        const std::string line = format_instance_request(request, answer);
        socket.write(line.c_str(), static_cast<qint64>(line.size()));
        return socket.waitForBytesWritten(1000);
    }

    // The channel's name lies in a shared folder: a server there of another user is not the running
    // program, and requests come only from this user's processes.
    bool connect_to_owner(QLocalSocket& socket) {
        socket.connectToServer(m_name);
        if (!socket.waitForConnected(1000)) return false;
        if (peer_is_same_user(static_cast<int>(socket.socketDescriptor()))) return true;
        platform::debug_output("single instance: the channel's server is another user's; not used");
        socket.abort();
        return false;
    }

    void accept() {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            if (!peer_is_same_user(static_cast<int>(socket->socketDescriptor()))) {
                platform::debug_output("single instance: a request from another user is refused");
                socket->abort();
                socket->deleteLater();
                continue;
            }
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { read(socket); });
            if (socket->bytesAvailable() > 0) read(socket);
        }
    }

    void read(QLocalSocket* socket) {
        while (socket->canReadLine()) {
            const QByteArray line = socket->readLine(128);
            InstanceRequest request;
            bool call = false;
            if (!parse_instance_request(
                    std::string_view(line.constData(), static_cast<std::size_t>(line.size())), &request,
                    &call))
                continue;  // anything malformed is dropped
            if (!call) {
                if (m_handler)
                    m_handler(request);
                else if (m_call_handler)
                    m_call_handler(request);
                continue;
            }
            // The handler may run a nested loop (a question to the user) that sees the peer go.
            QPointer<QLocalSocket> guard(socket);
            std::intptr_t value = 0;
            if (m_call_handler)
                value = m_call_handler(request);
            else if (m_handler)
                m_handler(request);
            if (!guard || guard->state() != QLocalSocket::ConnectedState) return;
            const std::string answer = std::to_string(value) + "\n";
            guard->write(answer.c_str(), static_cast<qint64>(answer.size()));
            guard->flush();
            return;
        }
        // A peer that never ends its line is not kept waiting on.
        if (socket->bytesAvailable() > 256) socket->abort();
    }

    QString m_name;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
    bool m_said = false;
    std::function<void(const InstanceRequest&)> m_handler;
    std::function<std::intptr_t(const InstanceRequest&)> m_call_handler;
};

// ---- fonts

QFont to_qfont(const FontSpec& spec) {
    QFont font;
    if (!spec.face.empty()) font.setFamily(QString::fromUtf8(spec.face.c_str()));
    font.setPixelSize(spec.height > 0 ? spec.height : 16);
    font.setWeight(static_cast<QFont::Weight>(spec.weight >= 100 && spec.weight <= 900 ? spec.weight : 400));
    return font;
}

QString to_qtext(const std::string& text) {
    QString s = QString::fromUtf8(text.c_str());
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

class QtFonts final : public Fonts {
public:
    std::vector<std::string> families() const override {
        std::vector<std::string> out;
        for (const QString& f : QFontDatabase::families()) out.push_back(f.toStdString());
        return out;
    }

    TextSize text_extent(const FontSpec& font, const std::string& text) const override {
        const QFontMetrics m(to_qfont(font));
        const QRect r =
            m.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::AlignLeft | Qt::AlignTop, to_qtext(text));
        return TextSize{text.empty() ? 0 : r.width(), m.height() > r.height() ? m.height() : r.height()};
    }

    void draw_text(const MutableRows& target, const Rect& rect, const std::string& text, const FontSpec& font,
                   std::uint32_t colour, TextAlign align) override {
        if (!target.rows || text.empty()) return;
        const QRect area = to_qrect(rect).intersected(QRect(0, 0, target.width, target.height));
        if (area.isEmpty()) return;
        QImage image = rows_to_image(target.rows, target.height, target.stride, area);
        {
            QPainter painter(&image);
            painter.setFont(to_qfont(font));
            painter.setPen(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
            int flags = Qt::TextWordWrap;
            switch (align) {
                case TextAlign::Left:
                    flags |= Qt::AlignLeft | Qt::AlignTop;
                    break;
                case TextAlign::Centre:
                    flags |= Qt::AlignHCenter | Qt::AlignTop;
                    break;
                case TextAlign::CentreBoth:
                    flags |= Qt::AlignCenter;
                    break;
            }
            // The text is laid out in the whole rectangle and clipped to the visible part.
            const QRect full = to_qrect(rect).translated(-area.left(), -area.top());
            painter.drawText(full, flags, to_qtext(text));
        }
        for (int i = 0; i < area.height(); ++i) {
            std::uint8_t* dst = target.rows +
                                std::int64_t(target.stride) * (target.height - 1 - (area.top() + i)) +
                                3 * std::int64_t(area.left());
            std::memcpy(dst, image.constScanLine(i), std::size_t(area.width()) * 3);
        }
    }
};

// ---- system

// When the X server goes away, Qt warns and calls exit(), and exit() runs the static destructors: the
// program's window would then be torn down, its WM_DESTROY run and the window table erased, after
// parts of that state were already destroyed. The process ends at once instead, with a line and 1.
QtMessageHandler g_previous_message_handler = nullptr;

bool display_connection_lost() {
    const QGuiApplication* app = qGuiApp;
    const auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    return c && xcb_connection_has_error(c) != 0;
}

void on_qt_message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (g_previous_message_handler) g_previous_message_handler(type, context, text);
    if (type != QtDebugMsg && type != QtInfoMsg && display_connection_lost()) {
        platform::debug_output("the connection to the X display was lost; the program ends");
        std::_Exit(1);
    }
}

class QtSystem final : public System {
public:
    QtSystem(int& argc, char** argv) {
        // Client pixels are physical pixels, equal to back-buffer pixels.
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
        qputenv("QT_SCALE_FACTOR", "1");
        if (!QApplication::instance()) {
            m_app = std::make_unique<QApplication>(argc, argv);
            g_previous_message_handler = qInstallMessageHandler(&on_qt_message);
        }
    }
    ~QtSystem() override {
        if (m_app) qInstallMessageHandler(g_previous_message_handler);
    }

    std::unique_ptr<Window> create_window(WindowProc& proc, const WindowOptions& options) override {
        auto window = std::make_unique<QtWindow>(proc, options);
        window->start();
        return window;
    }

    std::unique_ptr<SingleInstance> single_instance(const std::string& window_class) override {
        return std::make_unique<QtSingleInstance>(window_class);
    }

    Fonts& fonts() override { return m_fonts; }
    platform::touch::InputApi* input_api() override { return &platform::touch::qt_input_api(); }

    int run() override { return QApplication::exec(); }
    void quit(int code) override { QCoreApplication::exit(code); }

    int show_cursor(bool show) override {
        const int before = m_cursor_count;
        m_cursor_count += show ? 1 : -1;
        if (before >= 0 && m_cursor_count < 0) QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
        if (before < 0 && m_cursor_count >= 0) QGuiApplication::restoreOverrideCursor();
        return m_cursor_count;
    }

    void message_box(const std::string& text, const std::string& title) override {
        QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(title.c_str()),
                        QString::fromUtf8(text.c_str()), QMessageBox::Ok);
        box.exec();
    }

    void balloon(const std::string& text) override {
        QToolTip::showText(QCursor::pos(), QString::fromUtf8(text.c_str()), nullptr, QRect(), 5000);
    }

    Rect primary_screen() const override {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? from_qrect(screen->geometry()) : Rect{};
    }

    TickMs tick_count() const override { return SteadyClock::instance().now_ms(); }

    bool start_program(const std::string& program, const std::vector<std::string>& arguments) override {
        QStringList args;
        for (const std::string& a : arguments) args << QString::fromUtf8(a.c_str());
        return QProcess::startDetached(QString::fromUtf8(program.c_str()), args);
    }

    void wait_ms(int milliseconds) override {
        if (milliseconds <= 0) return;
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    bool find_window(const std::string& window_class, std::uint32_t* handle, int* shown_state) override {
        if (!m_foreign) m_foreign = open_x11_windows();
        return m_foreign && m_foreign->find(window_class, handle, shown_state);
    }

    void raise_window(std::uint32_t handle) override {
        if (!m_foreign) m_foreign = open_x11_windows();
        if (m_foreign) m_foreign->raise(handle);
    }

    void close_window(std::uint32_t handle) override {
        if (!m_foreign) m_foreign = open_x11_windows();
        if (m_foreign) m_foreign->close(handle);
    }

    std::string find_program(const std::string& name) override {
        if (name.empty() || name.find('/') != std::string::npos) return {};
        return QStandardPaths::findExecutable(QString::fromUtf8(name.c_str())).toStdString();
    }

private:
    std::unique_ptr<QApplication> m_app;
    QtFonts m_fonts;
    int m_cursor_count = 0;
    std::unique_ptr<ForeignWindows> m_foreign;
};

}  // namespace

void RowsPresenter::present(QPainter& painter, const PixelRows& rows, const QRect& area) {
    const QRect buffer(0, 0, rows.width, rows.height);
    const QRect inside = area.intersected(buffer);
    if (rows.rows && !inside.isEmpty()) {
        if (m_picture.width() < rows.width || m_picture.height() < rows.height)
            m_picture = QImage(std::max(rows.width, m_picture.width()),
                               std::max(rows.height, m_picture.height()), QImage::Format_RGB32);
        if (!m_picture.isNull()) {
            for (int y = inside.top(); y <= inside.bottom(); ++y) {
                const std::uint8_t* src = rows.rows + std::int64_t(rows.stride) * (rows.height - 1 - y) +
                                          3 * std::int64_t(inside.left());
                auto* dst = reinterpret_cast<std::uint32_t*>(m_picture.scanLine(y)) + inside.left();
                bgr_to_xrgb(src, dst, inside.width());
            }
            painter.drawImage(inside.topLeft(), m_picture, inside);
        }
    }
    // What the buffer does not cover is black.
    QRegion rest = QRegion(area) - QRegion(rows.rows ? inside : QRect());
    for (const QRect& r : rest) painter.fillRect(r, Qt::black);
}

QWidget* window_widget(Window& window) {
    auto* qt = dynamic_cast<QtWindow*>(&window);
    return qt ? qt->widget() : nullptr;
}

std::uint32_t presented_pixel(Window& window, int x, int y) {
    auto* qt = dynamic_cast<QtWindow*>(&window);
    if (!qt || !qt->widget()) return 0xFFFFFFFF;
    const QImage image = qt->widget()->grab().toImage();
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return 0xFFFFFFFF;
    return image.pixel(x, y) & 0xFFFFFF;
}

std::unique_ptr<System> make_qt_system(int& argc, char** argv) {
    // Without a display Qt would abort the process; the program ends with a message instead.
    const QByteArray platform_name = qgetenv("QT_QPA_PLATFORM");
    if (!QApplication::instance() && (platform_name.isEmpty() || platform_name.startsWith("xcb")) &&
        !x11_display_reachable()) {
        platform::debug_output("cannot open the X display \"" +
                               qEnvironmentVariable("DISPLAY").toStdString() + "\"");
        return nullptr;
    }
    return std::make_unique<QtSystem>(argc, argv);
}

}  // namespace platform::wb
