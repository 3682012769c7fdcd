#include "platform/qt/overlay/about_window.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <map>

#include "platform/qt/overlay/x11_flush.h"

namespace platform::qt {
namespace {

constexpr int ID_PROGRAM = 1018;
constexpr int ID_COPYRIGHT = 1019;
constexpr int ID_VERSION = 1020;
constexpr int ID_DEVICE = 1039;
constexpr int ID_OK = 1;
constexpr int ID_FADE_OUT = 1044;

AboutWindow* g_shown = nullptr;

QString q(const std::u16string& s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}
std::u16string u(const QString& s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), s.size());
}

class GlassBox final : public QDialog {
public:
    std::function<void()> created;
    bool created_once = false;

protected:
    void showEvent(QShowEvent* e) override {
        QDialog::showEvent(e);
        if (!created_once) {
            created_once = true;
            if (created) created();
        }
    }
};

}  // namespace

struct AboutWindow::Impl {
    GlassBox box;
    std::map<int, QLabel*> labels;
    QPushButton* ok = nullptr;
    QPushButton* fade = nullptr;
};

AboutWindow::AboutWindow(const AboutWindowTexts& texts) : m(std::make_unique<Impl>()) {
    QDialog& box = m->box;
    box.setWindowTitle(q(texts.title));
    box.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    box.setWindowOpacity(0.0);  // the first fade step shows it
    auto* layout = new QVBoxLayout(&box);
    layout->setContentsMargins(24, 18, 24, 14);
    layout->setSpacing(6);
    const std::pair<int, const std::u16string*> lines[] = {{ID_PROGRAM, &texts.program},
                                                           {ID_COPYRIGHT, &texts.copyright},
                                                           {ID_VERSION, &texts.version},
                                                           {ID_DEVICE, &texts.device}};
    for (const auto& [id, text] : lines) {
        auto* label = new QLabel(&box);
        label->setTextFormat(Qt::PlainText);
        label->setText(q(*text));
        label->setObjectName(QString::number(id));
        if (id == ID_PROGRAM) {
            QFont f = label->font();
            f.setBold(true);
            label->setFont(f);
        }
        layout->addWidget(label);
        m->labels[id] = label;
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // A button's '&' marks a mnemonic: doubled, so the text shows as it stands.
    m->ok = new QPushButton(q(texts.ok).replace(QLatin1Char('&'), QStringLiteral("&&")), &box);
    m->ok->setObjectName(QString::number(ID_OK));
    m->ok->setDefault(true);
    m->ok->setMinimumWidth(80);
    buttons->addWidget(m->ok);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    m->fade = new QPushButton(&box);
    m->fade->setObjectName(QString::number(ID_FADE_OUT));
    m->fade->hide();
    QObject::connect(m->ok, &QPushButton::clicked, &box, [this] { m->box.done(ID_OK); });
    QObject::connect(m->fade, &QPushButton::clicked, &box, [this] {
        if (on_fade_out) on_fade_out();
    });
    m->box.created = [this] {
        if (on_created) on_created();
    };
    box.setMinimumWidth(320);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

AboutWindow::~AboutWindow() {
    if (g_shown == this) g_shown = nullptr;
}

void AboutWindow::set_alpha(int alpha) {
    m->box.setWindowOpacity(alpha / 255.0);
    flush_x11();
}
double AboutWindow::opacity() const {
    return m->box.windowOpacity();
}
void AboutWindow::flush() {
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
void AboutWindow::end(int code) {
    m->box.done(code);
}
int AboutWindow::exec() {
    AboutWindow* const before = g_shown;
    g_shown = this;
    const int code = m->box.exec();
    g_shown = before;
    return code;
}

void AboutWindow::show() {
    g_shown = this;
    m->box.show();
}

AboutWindow* AboutWindow::shown() {
    return g_shown;
}
bool AboutWindow::visible() const {
    return m->box.isVisible();
}
std::u16string AboutWindow::title() const {
    return u(m->box.windowTitle());
}

std::u16string AboutWindow::text(int control_id) const {
    if (control_id == ID_OK) return u(m->ok->text().replace(QStringLiteral("&&"), QStringLiteral("&")));
    const auto it = m->labels.find(control_id);
    return it == m->labels.end() ? std::u16string() : u(it->second->text());
}

bool AboutWindow::rich_text_anywhere() const {
    for (const auto& [id, label] : m->labels)
        if (label->textFormat() != Qt::PlainText) return true;
    return false;
}

void AboutWindow::click(int control_id) {
    if (control_id == ID_OK) m->ok->click();
    if (control_id == ID_FADE_OUT) m->fade->click();
}

}  // namespace platform::qt
