#include "platform/qt/setup_wizard.h"

#include <QBitmap>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace platform::qt {
namespace {

QString plain(const std::u16string& s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

QLabel* text_label(const std::u16string& s, const char* name, QWidget* parent) {
    auto* label = new QLabel(plain(s), parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QFont arrow_font() {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(60);
    f.setWeight(QFont::Normal);
    f.setStretch(70);  // a narrow face, 20 pixels to the glyph
    return f;
}

// A red mark at one screen edge, on a transparent, click-through, topmost window.
class EdgeMark final : public QWidget {
public:
    EdgeMark(const QString& text, bool left, const QRect& screen)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                               Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput),
          m_text(text) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        const QFontMetrics metrics(arrow_font());
        const QSize size(metrics.horizontalAdvance(text) + 2, metrics.height());
        const int y = screen.top() + (screen.height() - size.height()) / 2;
        const int x = left ? screen.left() : screen.right() + 1 - size.width();
        setGeometry(QRect(QPoint(x, y), size));
        // Shaped to its glyphs, so it shows no box where the desktop has no compositor.
        QImage shape(size, QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        QPainter p(&shape);
        p.setFont(arrow_font());
        p.setPen(Qt::black);
        p.drawText(shape.rect(), Qt::AlignLeft | Qt::AlignVCenter, text);
        p.end();
        setMask(QBitmap::fromImage(shape.createAlphaMask()));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(arrow_font());
        p.setPen(QColor(255, 0, 0));
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    QString m_text;
};

}  // namespace

int run_setup_wizard(const WizardTexts& texts, const WizardLook& look) {
    QDialog sheet;
    sheet.setObjectName(QStringLiteral("setup_wizard"));
    sheet.setWindowTitle(plain(texts.caption));
    // A title and a close box only; one size, so that no window manager offers to maximise it.
    sheet.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* page = new QVBoxLayout(&sheet);
    page->setSizeConstraint(QLayout::SetFixedSize);
    auto* picture = new QLabel(&sheet);
    picture->setObjectName(QStringLiteral("picture"));
    picture->setPixmap(QPixmap(QString::fromStdString(look.picture)));
    page->addWidget(picture, 0, Qt::AlignHCenter);
    // The hints in the page's order: 1029, 1030, 1028.
    page->addWidget(text_label(texts.hint3, "hint3", &sheet));
    page->addWidget(text_label(texts.hint4, "hint4", &sheet));
    page->addWidget(text_label(texts.hint5, "hint5", &sheet));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* back = new QPushButton(plain(texts.back), &sheet);
    back->setObjectName(QStringLiteral("back"));
    back->setEnabled(false);
    auto* next = new QPushButton(plain(texts.next), &sheet);
    next->setObjectName(QStringLiteral("next"));
    next->setDefault(true);
    auto* cancel = new QPushButton(plain(texts.cancel), &sheet);
    cancel->setObjectName(QStringLiteral("cancel"));
    buttons->addWidget(back);
    buttons->addWidget(next);
    buttons->addWidget(cancel);
    page->addLayout(buttons);
    QObject::connect(next, &QPushButton::clicked, &sheet, [&sheet] { sheet.done(1); });
    QObject::connect(cancel, &QPushButton::clicked, &sheet, [&sheet] { sheet.done(0); });

    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->virtualGeometry() : QRect(0, 0, 1024, 768);
    const QRect primary = screen ? screen->geometry() : desktop;
    sheet.adjustSize();
    const int width = look.half_desktop ? desktop.width() / 2 : desktop.width();
    sheet.move(desktop.left() + (width - sheet.width()) / 2,
               desktop.top() + (desktop.height() - sheet.height()) / 2);

    std::unique_ptr<EdgeMark> left, right;
    QObject::connect(&sheet, &QDialog::finished, [&] {
        left.reset();
        right.reset();
    });
    QTimer::singleShot(0, &sheet, [&] {
        left = std::make_unique<EdgeMark>(QStringLiteral("<="), true, primary);
        right = std::make_unique<EdgeMark>(QStringLiteral("=>"), false, primary);
        left->show();
        right->show();
        if (!look.screenshot.empty()) {
            QTimer::singleShot(400, &sheet, [&] {
                if (QScreen* s = QGuiApplication::primaryScreen())
                    s->grabWindow(0).save(QString::fromStdString(look.screenshot), "PNG");
                next->click();
            });
        }
    });
    const int result = sheet.exec();
    left.reset();
    right.reset();
    return result == 1 ? 1 : 0;
}

}  // namespace platform::qt
