#include "platform/gfx/fake_gfx.h"

namespace platform::gfx {

FakeSurface::FakeSurface(int w, int h, std::uint32_t fill)
    : m_width(w > 0 ? w : 0), m_height(h > 0 ? h : 0), m_pixels(std::size_t(m_width) * m_height, fill) {}

bool FakeSurface::copy_to(int x, int y, const Rows24& out) {
    if (m_failing || out.rows == nullptr) return false;
    for (int i = 0; i < out.height; ++i) {
        const int sy = y + i;
        if (sy < 0 || sy >= m_height) continue;
        for (int j = 0; j < out.width; ++j) {
            const int sx = x + j;
            if (sx >= 0 && sx < m_width) store_pixel(out, j, i, pixel(sx, sy));
        }
    }
    return true;
}

bool FakeSurface::draw_rows(int x, int y, int w, int h, const RowsView& src, int sx, int sy, int sw, int sh) {
    if (m_failing || src.rows == nullptr || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return false;
    ++m_draws;
    const StretchMap map{x, y, w, h, sx, sy, sw, sh, src.height};
    for (int i = 0; i < h; ++i) {
        const int ty = y + i, row = map.src_row_from_top(i);
        if (ty < 0 || ty >= m_height || row < 0 || row >= src.height) continue;
        for (int j = 0; j < w; ++j) {
            const int tx = x + j, col = map.src_col(j);
            if (tx < 0 || tx >= m_width || col < 0 || col >= src.width) continue;
            set_pixel(tx, ty, source_pixel(src, col, row));
        }
    }
    return true;
}

std::unique_ptr<Bitmap> FakeBackend::create_bitmap(int w, int h) {
    if (m_bitmaps_fail || w <= 0 || h <= 0) return nullptr;
    return std::make_unique<FakeSurface>(w, h);
}

namespace {

// Characters, not bytes: UTF-8 continuation bytes do not advance.
int char_count(std::string_view text) {
    int n = 0;
    for (unsigned char ch : text) n += (ch & 0xC0) != 0x80;
    return n;
}

}  // namespace

TextExtent FakeBackend::text_extent(const FontSpec& font, std::string_view text) {
    if (text.empty()) return {0, font.pixel_size};
    return {char_count(text) * advance(font), font.pixel_size};
}

bool FakeBackend::render_text(const FontSpec& font, std::string_view text, int x_offset, int outline_width,
                              const Coverage8& out) {
    if (out.rows == nullptr) return false;
    ++m_renders;
    const int adv = advance(font), h = font.pixel_size;
    int pen = x_offset;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        if ((ch & 0xC0) == 0x80) continue;
        if (ch != ' ') {
            for (int y = 0; y < h && y < out.height; ++y) {
                for (int x = 0; x < adv - 1; ++x) {
                    const int px = pen + x;
                    if (px < 0 || px >= out.width) continue;
                    const bool rim = x < outline_width || y < outline_width || x >= adv - 1 - outline_width ||
                                     y >= h - outline_width;
                    if (outline_width <= 0 || rim) out.rows[std::size_t(y) * out.stride + px] = 255;
                }
            }
        }
        pen += adv;
    }
    return true;
}

}  // namespace platform::gfx
