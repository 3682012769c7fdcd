#include "platform/gfx/qt_gfx.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPixmap>
#include <QScreen>

namespace platform::gfx {

namespace {

void image_to_rows(const QImage& image, int x, int y, const Rows24& out) {
    for (int i = 0; i < out.height; ++i) {
        const int sy = y + i;
        if (sy < 0 || sy >= image.height()) continue;
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(sy));
        for (int j = 0; j < out.width; ++j) {
            const int sx = x + j;
            if (sx >= 0 && sx < image.width()) store_pixel(out, j, i, line[sx] & 0xFFFFFF);
        }
    }
}

// The screen as a readable surface; reads grab the primary screen.
class ScreenSurface : public Surface {
public:
    int width() const override { return screen() ? screen()->geometry().width() : 0; }
    int height() const override { return screen() ? screen()->geometry().height() : 0; }
    bool copy_to(int x, int y, const Rows24& out) override {
        QScreen* s = screen();
        if (s == nullptr || out.rows == nullptr) return false;
        const QImage grab =
            s->grabWindow(0, x, y, out.width, out.height).toImage().convertToFormat(QImage::Format_RGB32);
        if (grab.isNull()) return false;
        image_to_rows(grab, 0, 0, out);
        return true;
    }
    bool draw_rows(int, int, int, int, const RowsView&, int, int, int, int) override { return false; }

private:
    static QScreen* screen() { return QGuiApplication::primaryScreen(); }
};

}  // namespace

QImage rows_to_image(const RowsView& src, int w, int h, int sx, int sy, int sw, int sh) {
    QImage out(w, h, QImage::Format_RGB32);
    out.fill(Qt::black);
    const StretchMap map{0, 0, w, h, sx, sy, sw, sh, src.height};
    for (int i = 0; i < h; ++i) {
        const int row = map.src_row_from_top(i);
        if (row < 0 || row >= src.height) continue;
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(i));
        if (w == sw && src.bit_count == 24 && sx >= 0 && sx + sw <= src.width) {
            const std::uint8_t* p =
                src.rows + std::int64_t(src.stride) * (src.height - 1 - row) + 3 * std::int64_t(sx);
            for (int j = 0; j < w; ++j, p += 3)
                line[j] = 0xFF000000u | (QRgb(p[2]) << 16) | (QRgb(p[1]) << 8) | p[0];
            continue;
        }
        for (int j = 0; j < w; ++j) {
            const int col = map.src_col(j);
            if (col >= 0 && col < src.width) line[j] = 0xFF000000u | source_pixel(src, col, row);
        }
    }
    return out;
}

ImageSurface::ImageSurface(int w, int h) : m_image(w, h, QImage::Format_RGB32) {
    m_image.fill(Qt::black);
}

ImageSurface::ImageSurface(QImage image) : m_image(image.convertToFormat(QImage::Format_RGB32)) {}

bool ImageSurface::copy_to(int x, int y, const Rows24& out) {
    if (m_image.isNull() || out.rows == nullptr) return false;
    image_to_rows(m_image, x, y, out);
    return true;
}

bool ImageSurface::draw_rows(int x, int y, int w, int h, const RowsView& src, int sx, int sy, int sw,
                             int sh) {
    if (m_image.isNull() || src.rows == nullptr || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return false;
    const QImage part = rows_to_image(src, w, h, sx, sy, sw, sh);
    QPainter p(&m_image);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(x, y, part);
    return true;
}

bool PainterSurface::draw_rows(int x, int y, int w, int h, const RowsView& src, int sx, int sy, int sw,
                               int sh) {
    if (!m_painter.isActive() || src.rows == nullptr || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return false;
    m_painter.drawImage(x, y, rows_to_image(src, w, h, sx, sy, sw, sh));
    return true;
}

QtBackend::QtBackend() : m_screen(std::make_unique<ScreenSurface>()) {
    // The skins ask for "Arial"; the metric-compatible free family stands in for it.
    QFont::insertSubstitution("Arial", "Liberation Sans");
}
QtBackend::~QtBackend() = default;

std::unique_ptr<Bitmap> QtBackend::create_bitmap(int w, int h) {
    if (w <= 0 || h <= 0) return nullptr;
    auto bitmap = std::make_unique<ImageSurface>(w, h);
    if (bitmap->image().isNull()) return nullptr;
    return bitmap;
}

Surface* QtBackend::screen() {
    return QGuiApplication::primaryScreen() != nullptr ? m_screen.get() : nullptr;
}

QFont QtBackend::to_qfont(const FontSpec& font) {
    QFont f(QString::fromStdString(font.family));
    f.setPixelSize(font.pixel_size > 0 ? font.pixel_size : 1);
    f.setWeight(font.weight >= 700 ? QFont::Bold : QFont::Normal);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    return f;
}

TextExtent QtBackend::text_extent(const FontSpec& font, std::string_view text) {
    const QFontMetrics m(to_qfont(font));
    const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    return {s.isEmpty() ? 0 : m.horizontalAdvance(s), m.height()};
}

int QtBackend::max_char_width(const FontSpec& font) {
    return QFontMetrics(to_qfont(font)).maxWidth();
}

bool QtBackend::render_text(const FontSpec& font, std::string_view text, int x_offset, int outline_width,
                            const Coverage8& out) {
    if (out.rows == nullptr || out.width <= 0 || out.height <= 0) return false;
    QImage image(out.rows, out.width, out.height, out.stride, QImage::Format_Grayscale8);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont f = to_qfont(font);
    const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    const int baseline = QFontMetrics(f).ascent();
    if (outline_width > 0) {
        QPainterPath path;
        path.addText(QPointF(x_offset, baseline), f, s);
        QPainterPathStroker stroker;
        stroker.setWidth(outline_width);
        p.fillPath(stroker.createStroke(path), Qt::white);
    } else {
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QPoint(x_offset, baseline), s);
    }
    return true;
}

}  // namespace platform::gfx
