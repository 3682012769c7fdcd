#pragma once
// The Qt back end of the graphics seam: bitmaps are QImages (RGB32), windows are drawn through a
// QPainter, the screen is read with QScreen::grabWindow (which needs a display, e.g. Xvfb).

#include <QFont>
#include <QImage>
#include <QPainter>

#include "platform/gfx/gfx.h"

namespace platform::gfx {

// Converts `src` (sx, sy from the bottom, sw, sh) to a w x h RGB32 image by the stretch mapping.
QImage rows_to_image(const RowsView& src, int w, int h, int sx, int sy, int sw, int sh);

class ImageSurface : public Bitmap {
public:
    ImageSurface(int w, int h);
    explicit ImageSurface(QImage image);
    int width() const override { return m_image.width(); }
    int height() const override { return m_image.height(); }
    bool copy_to(int x, int y, const Rows24& out) override;
    bool draw_rows(int x, int y, int w, int h, const RowsView& src, int sx, int sy, int sw, int sh) override;
    const QImage& image() const { return m_image; }

private:
    QImage m_image;
};

// Draws through a painter that its owner keeps alive (a widget's paintEvent, say). It cannot be read.
class PainterSurface : public Surface {
public:
    PainterSurface(QPainter& painter, int w, int h) : m_painter(painter), m_width(w), m_height(h) {}
    int width() const override { return m_width; }
    int height() const override { return m_height; }
    bool copy_to(int, int, const Rows24&) override { return false; }
    bool draw_rows(int x, int y, int w, int h, const RowsView& src, int sx, int sy, int sw, int sh) override;

private:
    QPainter& m_painter;
    int m_width;
    int m_height;
};

class QtBackend : public Backend {
public:
    QtBackend();
    ~QtBackend() override;
    std::unique_ptr<Bitmap> create_bitmap(int w, int h) override;
    Surface* screen() override;
    TextExtent text_extent(const FontSpec& font, std::string_view text) override;
    int max_char_width(const FontSpec& font) override;
    bool render_text(const FontSpec& font, std::string_view text, int x_offset, int outline_width,
                     const Coverage8& out) override;
    static QFont to_qfont(const FontSpec& font);

private:
    std::unique_ptr<Surface> m_screen;
};

}  // namespace platform::gfx
