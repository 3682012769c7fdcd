// Drawn dialogs as a child surface of the main window run by a nested event loop, and the file
// chooser as Qt's own file dialog (the same on every desktop, and one a test can drive).
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "platform/whiteboard/wb_dialogs.h"
#include "platform/whiteboard/wb_keys.h"
#include "platform/whiteboard/wb_qt_present.h"

namespace platform::wb {
namespace {

constexpr QEvent::Type DIALOG_POSTED = static_cast<QEvent::Type>(QEvent::User + 1225);

struct DialogPosted : QEvent {
    DialogPosted(std::uint32_t m, std::uintptr_t w, std::intptr_t l)
        : QEvent(DIALOG_POSTED), msg(m), wparam(w), lparam(l) {}
    std::uint32_t msg;
    std::uintptr_t wparam;
    std::intptr_t lparam;
};

bool is_input(QEvent::Type t) {
    switch (t) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
    }
}

QColor from_colorref(std::uint32_t c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

QFont font_of(const FontSpec& spec) {
    QFont font;
    if (!spec.face.empty()) font.setFamily(QString::fromUtf8(spec.face.c_str()));
    font.setPixelSize(spec.height > 0 ? spec.height : 16);
    font.setWeight(static_cast<QFont::Weight>(spec.weight >= 100 && spec.weight <= 900 ? spec.weight : 400));
    return font;
}

class DialogWidget final : public QWidget, public DialogSurface {
public:
    DialogWidget(QWidget* parent, DialogProc& proc) : QWidget(parent), m_proc(proc) {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::StrongFocus);
    }
    ~DialogWidget() override {
        for (auto& [id, t] : m_timers) t->stop();
    }

    int exec() {
        qApp->installEventFilter(this);
        show();
        raise();
        setFocus(Qt::OtherFocusReason);
        if (!m_ended) m_loop.exec();
        qApp->removeEventFilter(this);
        return m_result;
    }

    void deliver(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) {
        if (!m_alive) return;
        m_proc.on_message(msg, wparam, lparam);
    }
    void finish() {
        m_alive = false;
        for (auto& [id, t] : m_timers) t->stop();
    }

    // ---- DialogSurface
    Rect client_rect() const override { return Rect{0, 0, width(), height()}; }
    void set_geometry(const Rect& r) override {
        setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    void set_back_buffer(const PixelRows& rows) override { m_rows = rows; }
    void invalidate(const Rect* r) override {
        if (r)
            update(QRect(r->left, r->top, r->right - r->left, r->bottom - r->top));
        else
            update();
    }
    void update_now() override { repaint(); }
    void post(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) override {
        QCoreApplication::postEvent(this, new DialogPosted(msg, wparam, lparam));
    }
    void set_timer(std::uint32_t id, TickMs period_ms) override {
        auto& t = m_timers[id];
        if (!t) {
            t = std::make_unique<QTimer>();
            QObject::connect(t.get(), &QTimer::timeout, this, [this, id] { deliver(WM_TIMER, id, 0); });
        }
        t->start(static_cast<int>(period_ms > 0x7FFFFFFF ? 0x7FFFFFFF : period_ms));
    }
    void kill_timer(std::uint32_t id) override {
        auto it = m_timers.find(id);
        if (it == m_timers.end()) return;
        it->second->stop();
        it->second.release()->deleteLater();
        m_timers.erase(it);
    }
    void end(int result) override {
        if (m_ended) return;
        m_ended = true;
        m_result = result;
        m_loop.exit(0);
    }

    bool create_edit(const EditSpec& spec) override {
        if (m_edits.count(spec.id)) return false;
        auto* edit = new QLineEdit(this);
        edit->setGeometry(spec.rect.left, spec.rect.top, spec.rect.right - spec.rect.left,
                          spec.rect.bottom - spec.rect.top);
        if (spec.max_chars > 0) edit->setMaxLength(spec.max_chars);
        edit->setFrame(false);
        edit->setTextMargins(0, 0, 0, 0);
        edit->setFont(font_of(spec.font));
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, from_colorref(spec.back_colour));
        palette.setColor(QPalette::Text, from_colorref(spec.text_colour));
        edit->setPalette(palette);
        edit->setAutoFillBackground(true);
        const int id = spec.id;
        // textChanged, not textEdited: a change the dialog makes itself is told as well.
        QObject::connect(edit, &QLineEdit::textChanged, this, [this, id] {
            deliver(WM_COMMAND, (std::uintptr_t(EN_UPDATE) << 16) | std::uintptr_t(id & 0xFFFF), 0);
        });
        m_edits[id] = edit;
        m_edit_order.push_back(id);
        edit->show();
        return true;
    }
    void destroy_edit(int id) override {
        auto it = m_edits.find(id);
        if (it == m_edits.end()) return;
        QLineEdit* edit = it->second;
        m_edits.erase(it);
        m_edit_order.erase(std::remove(m_edit_order.begin(), m_edit_order.end(), id), m_edit_order.end());
        edit->disconnect(this);
        delete edit;
    }
    std::string edit_text(int id) const override {
        auto it = m_edits.find(id);
        return it == m_edits.end() ? std::string() : it->second->text().toStdString();
    }
    void set_edit_text(int id, const std::string& text) override {
        auto it = m_edits.find(id);
        if (it == m_edits.end()) return;
        QLineEdit* edit = it->second;
        edit->setText(QString::fromUtf8(text.c_str()));
        edit->end(false);
    }
    void focus_edit(int id) override {
        auto it = m_edits.find(id);
        if (it == m_edits.end()) return;
        it->second->setFocus(Qt::OtherFocusReason);
        it->second->selectAll();
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() == DIALOG_POSTED) {
            auto* p = static_cast<DialogPosted*>(e);
            deliver(p->msg, p->wparam, p->lparam);
            return true;
        }
        return QWidget::event(e);
    }
    // While the dialog runs its owner takes no input, as an owner of a modal dialog does; keys that
    // would go elsewhere come to the dialog.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (m_ended || !is_input(e->type())) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        // Enter and Escape in a box are the dialog's, as a dialog's default buttons take them.
        if (e->type() == QEvent::KeyPress && w && w->parentWidget() == this && is_edit(w)) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                keyPressEvent(static_cast<QKeyEvent*>(e));
                return true;
            }
        }
        if (!w || w == this || isAncestorOf(w)) return false;
        if (w->window() != window()) return false;  // another top-level (a dialog of its own) decides
        if (e->type() == QEvent::KeyPress) keyPressEvent(static_cast<QKeyEvent*>(e));
        return true;
    }
    void paintEvent(QPaintEvent* e) override {
        if (!m_alive) return;
        const QRect r = e->rect();
        m_proc.on_paint(Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
        QPainter painter(this);
        m_presenter.present(painter, m_rows, r);
    }
    void focusInEvent(QFocusEvent* e) override {
        QWidget::focusInEvent(e);
        deliver(WM_SETFOCUS, 0, 0);
    }
    // Tab and Backtab go round the boxes only.
    bool focusNextPrevChild(bool next) override {
        if (m_edit_order.empty()) return QWidget::focusNextPrevChild(next);
        const int n = static_cast<int>(m_edit_order.size());
        int at = -1;
        for (int i = 0; i < n; ++i)
            if (m_edits[m_edit_order[i]]->hasFocus()) at = i;
        const int to = at < 0 ? 0 : (at + (next ? 1 : n - 1)) % n;
        QLineEdit* edit = m_edits[m_edit_order[to]];
        edit->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        edit->selectAll();
        return true;
    }
    void mousePressEvent(QMouseEvent* e) override { mouse(WM_LBUTTONDOWN, e); }
    void mouseReleaseEvent(QMouseEvent* e) override { mouse(WM_LBUTTONUP, e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { mouse(WM_LBUTTONDOWN, e); }
    void mouseMoveEvent(QMouseEvent* e) override { mouse(WM_MOUSEMOVE, e); }
    void keyPressEvent(QKeyEvent* e) override {
        const std::uint32_t code = vk_from_qt_key(e->key());
        if (code != 0) deliver(WM_KEYDOWN, code, 0);
    }

private:
    void mouse(std::uint32_t msg, QMouseEvent* e) {
        if (msg != WM_MOUSEMOVE && e->button() != Qt::LeftButton) return;
        const QPoint p = e->position().toPoint();
        deliver(msg, (e->buttons() & Qt::LeftButton) ? 1 : 0, make_point_lparam(p.x(), p.y()));
    }

    bool is_edit(QWidget* w) const {
        for (const auto& [id, edit] : m_edits)
            if (edit == w) return true;
        return false;
    }

    DialogProc& m_proc;
    QEventLoop m_loop;
    std::map<int, QLineEdit*> m_edits;
    std::vector<int> m_edit_order;
    PixelRows m_rows;
    RowsPresenter m_presenter;
    std::map<std::uint32_t, std::unique_ptr<QTimer>> m_timers;
    bool m_ended = false;
    bool m_alive = true;
    int m_result = 0;
};

class QtDialogHost final : public DialogHost {
public:
    int run(Window& parent, const Rect& rect, DialogProc& proc) override {
        QWidget* owner = window_widget(parent);
        if (!owner || rect.empty() || !owner->isVisible()) return DIALOG_NOT_SHOWN;
        QPointer<DialogWidget> dialog = new DialogWidget(owner, proc);
        dialog->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        proc.attach(dialog.data());
        dialog->deliver(WM_CREATE, 0, 0);
        const int result = dialog ? dialog->exec() : 0;
        if (dialog) {
            dialog->deliver(WM_DESTROY, 0, 0);
            dialog->finish();
        }
        proc.attach(nullptr);
        delete dialog.data();
        return result;
    }
};

// The list shows each description as it stands (the patterns are hidden); the patterns, one or more split
// by ';', do the filtering. "*.*" matches names without a dot on this system only as "*".
QString qt_patterns(const std::string& patterns) {
    QStringList out;
    for (const QString& p : QString::fromUtf8(patterns.c_str()).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = p.trimmed();
        if (!trimmed.isEmpty()) out << (trimmed == QStringLiteral("*.*") ? QStringLiteral("*") : trimmed);
    }
    return out.isEmpty() ? QStringLiteral("*") : out.join(QLatin1Char(' '));
}

QString qt_filter(const FileFilter& f) {
    return QString::fromUtf8(f.description.c_str()) + QStringLiteral(" (") + qt_patterns(f.pattern) +
           QLatin1Char(')');
}

class ChooserDialog final : public QFileDialog {
public:
    ChooserDialog(QWidget* parent, const FileRequest& request) : QFileDialog(parent), m_request(request) {
        setOption(QFileDialog::DontUseNativeDialog, true);
        setOption(QFileDialog::DontConfirmOverwrite, true);  // asked in accept(), on the final name
        setOption(QFileDialog::HideNameFilterDetails, true);
        setWindowModality(Qt::ApplicationModal);
        setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (!request.title.empty()) setWindowTitle(QString::fromUtf8(request.title.c_str()));
        for (const FileFilter& f : request.filters) {
            m_filters << qt_filter(f);
            m_shown << QString::fromUtf8(f.description.c_str()).simplified();
        }
        setNameFilters(m_filters);
        const int index = request.filter_index;
        if (index >= 1 && index <= m_filters.size()) selectNameFilter(m_filters[index - 1]);
        if (!request.folder.empty()) setDirectory(QString::fromUtf8(request.folder.c_str()));
        if (!request.file_name.empty()) selectFile(QString::fromUtf8(request.file_name.c_str()));
    }

    // With the patterns hidden, some Qt versions give back the shown text rather than the whole filter.
    int filter_index() const {
        const QString selected = selectedNameFilter();
        const qsizetype whole = m_filters.indexOf(selected);
        return static_cast<int>(whole >= 0 ? whole : m_shown.indexOf(selected)) + 1;
    }
    const std::string& final_path() const { return m_final; }

    void accept() override {
        const QStringList files = selectedFiles();
        if (files.isEmpty() || QFileInfo(files.first()).isDir()) {
            QFileDialog::accept();  // into the folder
            return;
        }
        const std::string typed = files.first().toStdString();
        const std::string path = m_request.accept ? m_request.accept(typed, filter_index()) : typed;
        if (path.empty()) {
            QApplication::beep();
            return;
        }
        // The question is about the name the file will have, after the caller's rule.
        const QString final_path = QString::fromStdString(path);
        if (m_request.save && QFileInfo::exists(final_path)) {
            const QString text =
                QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
                    .arg(QFileInfo(final_path).fileName());
            if (QMessageBox::warning(this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) != QMessageBox::Yes)
                return;
        }
        m_final = path;
        QDialog::accept();
    }

private:
    const FileRequest& m_request;
    QStringList m_filters;
    QStringList m_shown;
    std::string m_final;
};

class QtFileChooser final : public FileChooser {
public:
    int choose(Window* parent, const FileRequest& request, FileAnswer& answer) override {
        if (!QApplication::instance()) return DIALOG_NOT_SHOWN;
        QWidget* owner = parent ? window_widget(*parent) : nullptr;
        ChooserDialog dialog(owner, request);
        if (dialog.exec() != QDialog::Accepted || dialog.final_path().empty()) return 0;
        answer.path = dialog.final_path();
        answer.filter_index = dialog.filter_index();
        return 1;
    }
};

}  // namespace

std::unique_ptr<DialogHost> make_qt_dialog_host() {
    return std::make_unique<QtDialogHost>();
}

std::unique_ptr<FileChooser> make_qt_file_chooser() {
    return std::make_unique<QtFileChooser>();
}

}  // namespace platform::wb
