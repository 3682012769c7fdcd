#include "platform/qt/tray.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#ifdef PLATFORM_QT_DBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#endif
#include <QDesktopServices>
#include <QFontMetrics>
#include <QHash>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>

#include "platform/debug_log.h"

namespace platform::qt {
namespace {

constexpr int STRIP_WIDTH_PX = 20;
constexpr int TEXT_INDENT_PX = 26;
constexpr int MIN_ITEM_HEIGHT_PX = 17;
constexpr int ICON_LEFT_PX = 5;
constexpr int ICON_TOP_PX = 2;
constexpr int ICON_PX = 16;
constexpr int TEXT_INSET_PX = 2;
constexpr QRgb SELECTED_FILL = qRgb(0x3B, 0x98, 0xD3);

QString plain(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The menu draws its own items: the icon 5 pixels right of the strip and 2 below the item's top, the text
// area from 26 pixels right of the strip (filled with the selection colour and written in white for the
// item under the pointer, whose icon gets a raised frame), separators as an etched line along the item's
// top from 2 pixels right of the strip. The side strip is drawn at the bottom left, white above it when
// the menu is taller than the bitmap. The style sheet only sizes the items.
class StripMenu final : public QMenu {
public:
    explicit StripMenu(QPixmap strip) : m_strip(std::move(strip)) {
        setStyleSheet(QStringLiteral("QMenu { padding-left: %1px; }"
                                     "QMenu::item { padding: 2px 8px 2px %2px; min-height: %3px; }"
                                     "QMenu::separator { height: 1px; margin: 3px 0 3px 2px; }")
                          .arg(STRIP_WIDTH_PX)
                          .arg(TEXT_INDENT_PX)
                          .arg(MIN_ITEM_HEIGHT_PX));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QPalette& pal = palette();
        p.fillRect(rect(), pal.color(QPalette::Button));
        for (QAction* action : actions()) {
            const QRect r = actionGeometry(action);
            if (r.isEmpty() || !action->isVisible()) continue;
            if (action->isSeparator()) {
                p.setPen(pal.color(QPalette::Mid));
                p.drawLine(STRIP_WIDTH_PX + 2, r.top(), r.right(), r.top());
                p.setPen(pal.color(QPalette::Light));
                p.drawLine(STRIP_WIDTH_PX + 2, r.top() + 1, r.right(), r.top() + 1);
                continue;
            }
            const bool selected = action == activeAction() && action->isEnabled();
            const QRect icon(STRIP_WIDTH_PX + ICON_LEFT_PX, r.top() + ICON_TOP_PX, ICON_PX, ICON_PX);
            if (!action->icon().isNull()) action->icon().paint(&p, icon);
            if (selected) {
                const QRect frame = icon.adjusted(-1, -1, 0, 0);
                p.setPen(pal.color(QPalette::Light));
                p.drawLine(frame.topLeft(), frame.topRight());
                p.drawLine(frame.topLeft(), frame.bottomLeft());
                p.setPen(pal.color(QPalette::Shadow));
                p.drawLine(frame.bottomLeft(), frame.bottomRight());
                p.drawLine(frame.topRight(), frame.bottomRight());
            }
            const QRect area(STRIP_WIDTH_PX + TEXT_INDENT_PX, r.top(),
                             r.right() - STRIP_WIDTH_PX - TEXT_INDENT_PX + 1, r.height());
            if (selected) p.fillRect(area, QColor(SELECTED_FILL));
            p.setPen(selected ? QColor(Qt::white) : pal.color(QPalette::ButtonText));
            p.drawText(area.adjusted(TEXT_INSET_PX, 0, 0, 0),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, action->text());
        }
        p.fillRect(0, 0, STRIP_WIDTH_PX, height(), Qt::white);
        if (!m_strip.isNull()) p.drawPixmap(0, height() - m_strip.height(), m_strip);
    }

private:
    QPixmap m_strip;
};

// Whether Qt hands tray icons and their messages to the session bus (a status-notifier watcher is there)
// rather than embedding the icon in an XEmbed tray and drawing the balloon itself. Qt decides this once.
bool notifications_by_bus() {
#ifdef PLATFORM_QT_DBUS
    static const bool by_bus = [] {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        return bus.isConnected() && bus.interface() &&
               bus.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")).value();
    }();
    return by_bus;
#else
    return false;
#endif
}

}  // namespace

struct SystemTray::Impl {
    QSystemTrayIcon icon;
    QHash<QString, QIcon> icons;
    std::function<int(const std::vector<TrayMenuEntry>&)> picker;
    bool logged_no_tray = false;

    QIcon load(const std::string& path) {
        const QString key = QString::fromStdString(path);
        auto it = icons.find(key);
        if (it == icons.end()) it = icons.insert(key, QIcon(key));
        return *it;
    }
};

SystemTray::SystemTray(std::function<void()> on_left_click) : m(std::make_unique<Impl>()) {
    QObject::connect(&m->icon, &QSystemTrayIcon::activated,
                     [handler = std::move(on_left_click)](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger && handler) handler();
                     });
}

SystemTray::~SystemTray() = default;

bool SystemTray::available() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool SystemTray::show(const std::string& icon_path) {
    m->icon.setIcon(m->load(icon_path));
    m->icon.show();
    if (!available() && !m->logged_no_tray) {
        m->logged_no_tray = true;
        debug_output("touchhost: no system tray; the icon appears when one starts");
    }
    return true;
}

std::u16string tray_tip_text(const std::u16string& tip, bool by_bus) {
    const QString text = plain(tip);
    if (by_bus || !Qt::mightBeRichText(text)) return tip;
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre).toStdU16String();
}

void SystemTray::set_tip(const std::u16string& tip) {
    m->icon.setToolTip(plain(tray_tip_text(tip, notifications_by_bus())));
}

void SystemTray::balloon(const std::u16string& text, TrayBalloon kind, int timeout_ms) {
    if (text.empty()) return;
    // Qt's own balloon shows the text as it stands; a notification server, which takes the message where
    // the session bus has a tray service, may render markup, so there the text goes escaped.
    const QString body = notifications_by_bus() ? plain(text).toHtmlEscaped() : plain(text);
    m->icon.showMessage(
        QString(), body,
        kind == TrayBalloon::Warning ? QSystemTrayIcon::Warning : QSystemTrayIcon::Information, timeout_ms);
}

void SystemTray::hide() {
    m->icon.hide();
}
bool SystemTray::visible() const {
    return m->icon.isVisible();
}

void SystemTray::set_menu_picker(std::function<int(const std::vector<TrayMenuEntry>&)> pick) {
    m->picker = std::move(pick);
}

int SystemTray::popup_menu(const std::vector<TrayMenuEntry>& entries, int width,
                           const std::string& strip_path) {
    if (m->picker) return m->picker(entries);
    StripMenu menu{QPixmap(QString::fromStdString(strip_path))};
    int widest = 0;
    const QFontMetrics metrics(menu.font());
    for (const TrayMenuEntry& e : entries) {
        if (e.separator) {
            menu.addSeparator()->setEnabled(false);
            continue;
        }
        QString text = plain(e.text);
        widest = std::max(widest, metrics.horizontalAdvance(text));
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));  // shown as it stands, never a mnemonic
        QAction* action = menu.addAction(m->load(e.icon_path), text);
        action->setData(e.id);
    }
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    const int least = widest + STRIP_WIDTH_PX + TEXT_INDENT_PX + TEXT_INSET_PX + 8;
    const int most = screen ? screen->geometry().width() : 4096;
    menu.setFixedWidth(std::clamp(std::max(width, least), 0, std::max(most, 1)));
    const QAction* chosen = menu.exec(QCursor::pos());
    return chosen ? chosen->data().toInt() : 0;
}

void message_box(const std::u16string& caption, const std::u16string& text, MessageKind kind) {
    QMessageBox box(kind == MessageKind::Critical ? QMessageBox::Critical : QMessageBox::Information,
                    plain(caption), plain(text));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool open_document(const std::string& path) {
    // The desktop's default viewer for the file's type.
    if (QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(path)})) return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

}  // namespace platform::qt
