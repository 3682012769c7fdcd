#include "platform/qt/overlay/layered_window.h"

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QWidget>

#include "platform/qt/overlay/x11_flush.h"

namespace platform::qt {
namespace {

// A picture larger than this is refused before it is decoded (the assistant's are 66 x 522).
constexpr int MAX_PICTURE_SIDE = 8192;

QImage compose(const QString& path, int width, int height, int alpha) {
    QImageReader reader(path);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > MAX_PICTURE_SIDE || size.height() > MAX_PICTURE_SIDE)) return {};
    const QImage picture = reader.read();
    if (picture.isNull() || width <= 0 || height <= 0) return {};
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(alpha / 255.0);
    p.drawImage(QRect(0, 0, width, height), picture);
    p.end();
    return out;
}

QRegion shape_of(const QImage& image) {
    QRegion region;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        while (x < image.width()) {
            while (x < image.width() && qAlpha(row[x]) == 0) ++x;
            const int start = x;
            while (x < image.width() && qAlpha(row[x]) != 0) ++x;
            if (x > start) region += QRect(start, y, x - start, 1);
        }
    }
    return region;
}

class PictureWidget final : public QWidget {
public:
    PictureWidget()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    QImage image;
    QRegion shape;
    std::function<void(int, int)> released;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(rect(), Qt::transparent);
        if (!image.isNull()) {
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.drawImage(0, 0, image);
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && released) {
            const QPoint at = e->position().toPoint();
            released(at.x(), at.y());
        }
    }
};

std::vector<std::uint32_t> to_pixels(const QImage& image) {
    std::vector<std::uint32_t> out;
    if (image.isNull()) return out;
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    out.reserve(static_cast<std::size_t>(plain.width()) * plain.height());
    for (int y = 0; y < plain.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(plain.constScanLine(y));
        out.insert(out.end(), row, row + plain.width());
    }
    return out;
}

}  // namespace

ScreenSize primary_screen_size() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QRect r = screen->geometry();
    return {r.width(), r.height()};
}

std::vector<std::uint32_t> compose_layered_picture(const std::string& path, int width, int height,
                                                   int alpha) {
    return to_pixels(compose(QString::fromStdString(path), width, height, alpha));
}

struct LayeredWindow::Impl {
    PictureWidget widget;
    std::string path;
    int alpha = LAYERED_PAINT_ALPHA;
    bool wanted = false;  // shown unless the picture failed

    void redraw() {
        widget.image = path.empty()
                           ? QImage()
                           : compose(QString::fromStdString(path), widget.width(), widget.height(), alpha);
        if (widget.image.isNull()) {
            widget.shape = QRegion();
            widget.clearMask();
            widget.hide();
            return;
        }
        widget.shape = shape_of(widget.image);
        widget.setMask(widget.shape);
        if (wanted && !widget.isVisible()) widget.show();
        widget.update();
    }
};

LayeredWindow::LayeredWindow() : m(std::make_unique<Impl>()) {}
LayeredWindow::~LayeredWindow() = default;

bool LayeredWindow::paint(const std::string& path, int alpha) {
    m->path = path;
    m->alpha = alpha;
    m->redraw();
    return !m->widget.image.isNull();
}

void LayeredWindow::place(int x, int y, int width, int height) {
    const QRect target(x, y, width, height);
    if (m->widget.geometry() == target) return;
    const bool resized = m->widget.size() != target.size();
    m->widget.setGeometry(target);
    if (resized && !m->path.empty()) m->redraw();
    flush_x11();
}

void LayeredWindow::show() {
    m->wanted = true;
    if (m->widget.image.isNull()) return;
    // Unmanaged windows keep no layer of their own: a restack above the others keeps them on top.
    if (m->widget.isVisible())
        m->widget.raise();
    else
        m->widget.show();
    flush_x11();
}

void LayeredWindow::hide() {
    m->wanted = false;
    if (m->widget.isVisible()) m->widget.hide();
    flush_x11();
}

bool LayeredWindow::visible() const {
    return m->widget.isVisible();
}
int LayeredWindow::x() const {
    return m->widget.x();
}
int LayeredWindow::y() const {
    return m->widget.y();
}
int LayeredWindow::width() const {
    return m->widget.width();
}
int LayeredWindow::height() const {
    return m->widget.height();
}

void LayeredWindow::on_left_button_up(std::function<void(int, int)> handler) {
    m->widget.released = std::move(handler);
}

std::vector<std::uint32_t> LayeredWindow::shown_pixels() const {
    return to_pixels(m->widget.image);
}

bool LayeredWindow::in_shape(int x, int y) const {
    return m->widget.shape.contains(QPoint(x, y));
}

}  // namespace platform::qt
