#pragma once
// The graphics seam: device bitmaps, surfaces to copy from and draw onto, and the screen. The raster
// library reaches the display only through this header, which includes no toolkit; a program installs
// the Qt back end (platform/gfx/qt_gfx.h) at start-up, tests install the fake (fake_gfx.h). Without a
// back end every conversion that needs one gives null.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform::gfx {

// Pixel rows laid out as a device-independent bitmap stores them: bottom row first, each `stride`
// bytes; 24-bit rows hold blue, green, red; 1-, 4- and 8-bit rows index `palette` (blue, green, red, 0).
struct RowsView {
    int width = 0;
    int height = 0;
    int stride = 0;
    int bit_count = 24;
    const std::uint8_t* rows = nullptr;
    const std::uint8_t* palette = nullptr;
    int palette_entries = 0;
};

// Writable 24-bit rows, in the same bottom-up layout.
struct Rows24 {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::uint8_t* rows = nullptr;
};

// 0x00RRGGBB of pixel (x, y), y counted from the top of the rows; black for a palette index that the
// palette does not hold. The caller keeps x and y inside.
inline std::uint32_t source_pixel(const RowsView& v, int x, int y) {
    const std::uint8_t* row = v.rows + std::int64_t(v.stride) * (v.height - 1 - y);
    unsigned index = 0;
    switch (v.bit_count) {
        case 24: {
            const std::uint8_t* p = row + 3 * std::int64_t(x);
            return (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
        }
        case 8:
            index = row[x];
            break;
        case 4:
            index = (x % 2 == 0) ? (row[x / 2] >> 4) : (row[x / 2] & 0x0F);
            break;
        case 1:
            index = (row[x / 8] >> (7 - x % 8)) & 1;
            break;
        default:
            return 0;
    }
    if (v.palette == nullptr || int(index) >= v.palette_entries) return 0;
    const std::uint8_t* e = v.palette + 4 * index;
    return (std::uint32_t(e[2]) << 16) | (std::uint32_t(e[1]) << 8) | e[0];
}

inline void store_pixel(const Rows24& r, int x, int y, std::uint32_t rgb) {
    std::uint8_t* p = r.rows + std::int64_t(r.stride) * (r.height - 1 - y) + 3 * std::int64_t(x);
    p[0] = std::uint8_t(rgb);
    p[1] = std::uint8_t(rgb >> 8);
    p[2] = std::uint8_t(rgb >> 16);
}

// An 8-bit coverage image, rows from the top: 0 nothing, 255 full.
struct Coverage8 {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::uint8_t* rows = nullptr;
};

// A font by family name and pixel height. Text is UTF-8 throughout.
struct FontSpec {
    std::string family = "Arial";
    int pixel_size = 16;
    int weight = 400;  // 400 normal, 700 bold
    bool italic = false;
    bool underline = false;
};

struct TextExtent {
    int width = 0;
    int height = 0;
};

// Something with pixels: a device bitmap, a back buffer, a window or the screen.
class Surface {
public:
    virtual ~Surface() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Copies the out.width x out.height pixels at (x, y) into `out`, true colour. Pixels beyond the
    // surface are left as they are. False when the surface cannot be read.
    [[nodiscard]] virtual bool copy_to(int x, int y, const Rows24& out) = 0;
    // Draws the source rectangle (sx, sy, sw, sh) of `src`, sy counted from the bottom row as the
    // Windows DIB functions count it, stretched onto (x, y, w, h) without smoothing. False when the
    // surface cannot be drawn on or a size is not positive.
    [[nodiscard]] virtual bool draw_rows(int x, int y, int w, int h, const RowsView& src, int sx, int sy,
                                         int sw, int sh) = 0;
};

// A device bitmap: a surface of its own pixels, owned by whoever made it.
class Bitmap : public Surface {};

class Backend {
public:
    virtual ~Backend() = default;
    // A black bitmap of w x h; null when it cannot be made.
    virtual std::unique_ptr<Bitmap> create_bitmap(int w, int h) = 0;
    // The whole screen; null when there is none.
    virtual Surface* screen() = 0;

    // The advance width and line height of the text in the font.
    virtual TextExtent text_extent(const FontSpec& font, std::string_view text) = 0;
    // The widest character of the font (what an italic slant is measured from).
    virtual int max_char_width(const FontSpec& font) = 0;
    // Renders the text white on black into `out` (already cleared to 0), starting at x = x_offset on
    // the first line's top. outline_width > 0 strokes only the glyph outlines with a pen of that width.
    [[nodiscard]] virtual bool render_text(const FontSpec& font, std::string_view text, int x_offset,
                                           int outline_width, const Coverage8& out) = 0;
};

namespace detail {
inline Backend*& current_backend() {
    static Backend* backend = nullptr;
    return backend;
}
}  // namespace detail

inline Backend* backend() {
    return detail::current_backend();
}
// The back end stays owned by the caller and must outlive its use; null removes it.
inline void set_backend(Backend* b) {
    detail::current_backend() = b;
}

// Installs a back end for the lifetime of a scope and restores the previous one.
class ScopedBackend {
public:
    explicit ScopedBackend(Backend* b) : m_previous(backend()) { set_backend(b); }
    ~ScopedBackend() { set_backend(m_previous); }
    ScopedBackend(const ScopedBackend&) = delete;
    ScopedBackend& operator=(const ScopedBackend&) = delete;

private:
    Backend* m_previous;
};

// Maps destination pixel (j, i) of a w x h rectangle to the source of a stretched draw: column
// sx + j*sw/w, and the row from the top of `src` for bottom-up source origin sy.
struct StretchMap {
    int x, y, w, h, sx, sy, sw, sh, src_height;
    int src_col(int j) const { return sx + int(std::int64_t(j) * sw / w); }
    int src_row_from_top(int i) const {
        const int from_bottom = sy + sh - 1 - int(std::int64_t(i) * sh / h);
        return src_height - 1 - from_bottom;
    }
};

}  // namespace platform::gfx
