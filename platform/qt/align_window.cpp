#include "platform/qt/align_window.h"

#include <algorithm>

#include <QEventLoop>
#include <QFont>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace platform::qt {
namespace {

constexpr int ANCHOR_HOT_X = 38;
constexpr int ANCHOR_HOT_Y = 37;
constexpr int ANCHOR_SIZE = 71;
constexpr int PEN_W = 55;
constexpr int PEN_H = 51;
constexpr double PROMPT_TOP = 0.65;
constexpr double INSTRUCTION_TOP = 0.28;

class AlignWidget final : public QWidget {
public:
    AlignWidget(QImage background, QImage anchor, QImage pen, AlignInput input)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
          m_background(std::move(background)),
          m_anchor(std::move(anchor)),
          m_pen(std::move(pen)),
          m_input(std::move(input)),
          m_frame(m_background) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setCursor(Qt::CrossCursor);
    }

    void compose(const AlignDraw& d) {
        m_frame = m_background;
        QPainter p(&m_frame);
        if (d.anchor && !m_anchor.isNull())
            p.drawImage(QPoint(d.anchor_x - ANCHOR_HOT_X, d.anchor_y - ANCHOR_HOT_Y), m_anchor,
                        QRect(0, 0, ANCHOR_SIZE, ANCHOR_SIZE));
        if (d.pen && m_pen.width() >= 2 * PEN_W && m_pen.height() >= PEN_H) {
            // The sprite: the mask cuts its shape out of the picture, then the image fills it.
            p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
            p.drawImage(QPoint(d.pen_x, d.pen_y), m_pen, QRect(PEN_W, 0, PEN_W, PEN_H));
            p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
            p.drawImage(QPoint(d.pen_x, d.pen_y), m_pen, QRect(0, 0, PEN_W, PEN_H));
        }
        p.end();
        update();
    }
    const QImage& frame() const { return m_frame; }
    QEventLoop loop;
    int result = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, m_frame);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        const QPoint at = e->position().toPoint();
        if (e->button() == Qt::LeftButton && m_input.left_up) m_input.left_up(at.x(), at.y());
        if (e->button() == Qt::RightButton && m_input.right_up) m_input.right_up();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape && m_input.escape) m_input.escape();
        // Enter and everything else do nothing.
    }
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        if (m_input.escape) m_input.escape();
    }

private:
    QImage m_background, m_anchor, m_pen;
    AlignInput m_input;
    QImage m_frame;
};

QImage load_rgb32(const std::string& file) {
    QImage image(QString::fromStdString(file));
    return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

struct AlignWindow::Impl {
    AlignArea area;
    std::unique_ptr<AlignWidget> widget;
};

AlignWindow::AlignWindow(const AlignArea& area, const AlignPictures& pictures, const std::u16string& prompt,
                         AlignInput input, const std::u16string& instruction)
    : m(std::make_unique<Impl>()) {
    m->area = area;
    const int w = std::max(1, area.right - area.left);
    const int h = std::max(1, area.bottom - area.top);
    QImage background(w, h, QImage::Format_RGB32);
    background.fill(Qt::white);
    const QImage source = load_rgb32(pictures.background);
    QPainter p(&background);
    if (!source.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(0, 0, w, h), source);
    }
    if (!prompt.empty()) {
        const QString text = QString::fromUtf16(prompt.data(), static_cast<qsizetype>(prompt.size()));
        const QFontMetrics metrics(p.font());
        const int tw = metrics.horizontalAdvance(text);
        p.setPen(Qt::black);
        p.drawText(QPoint(w / 2 - tw / 2, static_cast<int>(h * PROMPT_TOP) + metrics.ascent()), text);
    }
    if (!instruction.empty()) {
        // Between the top row of targets and the middle one, large enough to read from the room.
        const QString text =
            QString::fromUtf16(instruction.data(), static_cast<qsizetype>(instruction.size()));
        QFont font = p.font();
        font.setPixelSize(std::clamp(h / 30, 14, 40));
        font.setBold(true);
        p.setFont(font);
        const QRect line(0, static_cast<int>(h * INSTRUCTION_TOP), w, QFontMetrics(font).height() * 2);
        p.setPen(QColor(0x20, 0x30, 0x50));
        p.drawText(line, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
    }
    p.end();
    m->widget = std::make_unique<AlignWidget>(background, load_rgb32(pictures.anchor),
                                              load_rgb32(pictures.pen), std::move(input));
    m->widget->setGeometry(area.left, area.top, w, h);
}

AlignWindow::~AlignWindow() = default;

void AlignWindow::show() {
    m->widget->show();
    m->widget->raise();
    m->widget->activateWindow();
}

void AlignWindow::draw(const AlignDraw& d) {
    m->widget->compose(d);
}

int AlignWindow::run() {
    if (m->widget->result == 0) m->widget->loop.exec();
    m->widget->hide();
    return m->widget->result;
}

void AlignWindow::end(int result) {
    m->widget->result = result;
    m->widget->loop.quit();
}

bool AlignWindow::save_picture(const std::string& png_file) const {
    return m->widget->frame().save(QString::fromStdString(png_file), "PNG");
}

}  // namespace platform::qt
