#pragma once
// An in-memory graphics back end for tests: 32-bit pixel buffers and a preset screen.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/gfx.h"

namespace platform::gfx {

class FakeSurface : public Bitmap {
public:
    FakeSurface(int w, int h, std::uint32_t fill = 0);
    int width() const override { return m_width; }
    int height() const override { return m_height; }
    bool copy_to(int x, int y, const Rows24& out) override;
    bool draw_rows(int x, int y, int w, int h, const RowsView& src, int sx, int sy, int sw, int sh) override;

    // 0x00RRGGBB; (x, y) from the top, inside the surface.
    std::uint32_t pixel(int x, int y) const { return m_pixels[std::size_t(y) * m_width + x]; }
    void set_pixel(int x, int y, std::uint32_t rgb) { m_pixels[std::size_t(y) * m_width + x] = rgb; }
    // A failing surface refuses every copy and draw, as a lost device context would.
    void set_failing(bool failing) { m_failing = failing; }
    int draw_count() const { return m_draws; }

private:
    int m_width;
    int m_height;
    std::vector<std::uint32_t> m_pixels;
    bool m_failing = false;
    int m_draws = 0;
};

class FakeBackend : public Backend {
public:
    std::unique_ptr<Bitmap> create_bitmap(int w, int h) override;
    Surface* screen() override { return m_screen.get(); }
    // A block font: every character advances pixel_size / 2 (at least 2) and is a solid block one
    // pixel narrower than its advance and pixel_size high; a space is empty. Placement is exact.
    TextExtent text_extent(const FontSpec& font, std::string_view text) override;
    int max_char_width(const FontSpec& font) override { return advance(font); }
    bool render_text(const FontSpec& font, std::string_view text, int x_offset, int outline_width,
                     const Coverage8& out) override;
    static int advance(const FontSpec& font) { return font.pixel_size / 2 > 2 ? font.pixel_size / 2 : 2; }
    int render_count() const { return m_renders; }

    // The preset screen that grabs read; null removes it.
    void set_screen(std::unique_ptr<FakeSurface> screen) { m_screen = std::move(screen); }
    FakeSurface* fake_screen() { return m_screen.get(); }
    void set_bitmaps_fail(bool fail) { m_bitmaps_fail = fail; }

private:
    std::unique_ptr<FakeSurface> m_screen;
    bool m_bitmaps_fail = false;
    int m_renders = 0;
};

}  // namespace platform::gfx
