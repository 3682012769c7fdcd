// Presenting the back buffer: every pixel of the area inside the rows shows the row pixel exactly,
// the rest of the area is black, and nothing outside the area is touched; for the target formats a
// window surface has, odd widths, padded rows and areas that reach past the rows.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <vector>

#include "platform/whiteboard/wb_qt_present.h"
#include "platform/whiteboard/wb_rows_xrgb.h"

using namespace platform::wb;

namespace {

struct Rows {
    Rows(int w, int h, int stride)
        : bytes(std::size_t(stride) * std::size_t(h)), rows{w, h, stride, nullptr} {
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i * 37 + (i >> 7));
        rows.rows = bytes.data();
    }
    // The colour of (x, y) counted from the top, as 0xRRGGBB.
    std::uint32_t at(int x, int y) const {
        const std::uint8_t* p =
            rows.rows + std::size_t(rows.stride) * std::size_t(rows.height - 1 - y) + 3 * x;
        return (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
    }
    std::vector<std::uint8_t> bytes;
    PixelRows rows;
};

TEST(PresentRows, ShowsTheRowsExactlyAndBlackBeyondThem) {
    struct Case {
        int w, h, stride;
        QRect area;
    };
    const Case cases[] = {
        {37, 23, 112, QRect(0, 0, 37, 23)},   {37, 23, 112, QRect(3, 5, 17, 9)},
        {64, 40, 192, QRect(50, 30, 30, 20)}, {1, 1, 4, QRect(0, 0, 5, 3)},
        {33, 17, 100, QRect(-4, -2, 20, 40)}, {200, 3, 600, QRect(1, 0, 199, 3)},
    };
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied,
                                      QImage::Format_ARGB32};
    for (const Case& c : cases) {
        for (QImage::Format f : formats) {
            const Rows r(c.w, c.h, c.stride);
            QImage target(80, 60, f);
            target.fill(QColor(10, 200, 30));
            {
                QPainter painter(&target);
                RowsPresenter().present(painter, r.rows, c.area);
            }
            const QRect inside = c.area.intersected(QRect(0, 0, c.w, c.h));
            for (int y = 0; y < target.height(); ++y)
                for (int x = 0; x < target.width(); ++x) {
                    std::uint32_t expected = 0xFF0AC81E;
                    if (inside.contains(x, y))
                        expected = 0xFF000000 | r.at(x, y);
                    else if (c.area.contains(x, y))
                        expected = 0xFF000000;
                    ASSERT_EQ(target.pixel(x, y), expected)
                        << "format " << int(f) << " rows " << c.w << "x" << c.h << " at " << x << "," << y;
                }
        }
    }
}

// Presenting twice with one presenter, the second time only a part after the rows changed, shows the
// new pixels in that part and keeps the earlier ones elsewhere; so does a presenter whose rows grew.
TEST(PresentRows, APartialPresentShowsTheChangedRows) {
    Rows r(50, 30, 152);
    QImage target(50, 30, QImage::Format_RGB32);
    RowsPresenter presenter;
    {
        QPainter painter(&target);
        presenter.present(painter, r.rows, QRect(0, 0, 50, 30));
    }
    const QImage before = target.copy();
    for (std::uint8_t& b : r.bytes) b = std::uint8_t(255 - b);
    const QRect part(7, 4, 13, 11);
    {
        QPainter painter(&target);
        presenter.present(painter, r.rows, part);
    }
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(target.pixel(x, y), part.contains(x, y) ? 0xFF000000 | r.at(x, y) : before.pixel(x, y))
                << x << "," << y;
    const Rows bigger(70, 45, 212);
    QImage large(70, 45, QImage::Format_RGB32);
    {
        QPainter painter(&large);
        presenter.present(painter, bigger.rows, QRect(0, 0, 70, 45));
    }
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 70; ++x)
            ASSERT_EQ(large.pixel(x, y), 0xFF000000 | bigger.at(x, y)) << x << "," << y;
}

// Every vector path the processor has gives the scalar path's words, for every length up to a few
// vector widths and from every byte alignment.
TEST(PresentRows, VectorWideningMatchesTheScalarOne) {
    std::vector<std::uint8_t> src(3 * 80 + 16);
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = std::uint8_t(i * 101 + 7);
    for (XrgbPath path : {XrgbPath::Ssse3, XrgbPath::Avx2}) {
        if (!xrgb_path_available(path)) continue;
        for (int offset = 0; offset < 16; ++offset)
            for (int n = 0; n <= 80; ++n) {
                std::vector<std::uint32_t> want(std::size_t(n) + 1, 0x12345678u), got = want;
                bgr_to_xrgb(src.data() + offset, want.data(), n, XrgbPath::Scalar);
                bgr_to_xrgb(src.data() + offset, got.data(), n, path);
                ASSERT_EQ(got, want) << "path " << int(path) << " offset " << offset << " count " << n;
            }
    }
    const std::uint8_t one[3] = {1, 2, 3};
    std::uint32_t word = 0;
    bgr_to_xrgb(one, &word, 1, XrgbPath::Scalar);
    EXPECT_EQ(word, 0xFF030201u);
}

}  // namespace
