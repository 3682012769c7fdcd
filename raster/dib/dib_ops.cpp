// Filling, pasting, scaling, tiling and single pixels.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "raster/dib/packed_dib.h"

#include "raster/dib/dib_layout.h"

namespace raster {

namespace {

bool is_dib(const packed_dib* dib) {
    return dib != nullptr && dib->biSize == DIB_HEADER_SIZE;
}

// Top-based row address.
std::uint8_t* row_from_top(packed_dib* dib, int y) {
    return dib_bits(dib) + std::size_t(dib_stride(dib)) * std::size_t(dib->biHeight - 1 - y);
}
const std::uint8_t* row_from_top(const packed_dib* dib, int y) {
    return row_from_top(const_cast<packed_dib*>(dib), y);
}

void put_colour(std::uint8_t* p, int bpp, COLORREF c) {
    if (bpp == 3) {
        p[0] = blue_of(c);
        p[1] = green_of(c);
        p[2] = red_of(c);
    } else {
        p[0] = std::uint8_t(c & 0xFF);
    }
}

bool three_equal_bytes(COLORREF c) {
    return blue_of(c) == green_of(c) && green_of(c) == red_of(c);
}

// Opacity as the mixing rule uses it: NaN and values outside 0..1 would push the mixed byte out of
// range (an undefined conversion), so they are limited first.
float mixing_opacity(float opacity) {
    if (!(opacity > 0.0f)) return 0.0f;
    return std::min(opacity, 1.0f);
}

bool counts_as_opaque(float opacity) {
    return std::fabs(opacity - 1.0f) <= 0.01f;
}

void mix_bytes(std::uint8_t* p, COLORREF c, float opacity) {
    const double a = mixing_opacity(opacity);
    const std::uint8_t target[3] = {blue_of(c), green_of(c), red_of(c)};
    for (int i = 0; i < 3; ++i) {
        p[i] =
            std::uint8_t(int(double(p[i]) + a * (double(target[i]) - double(p[i]))));  // in 0..255: truncates
    }
}

// The unscaled, clipped copy: the equal-size path of dib_stretch_blit.
int clipped_copy(packed_dib* dst, int dx, int dy, int w, int h, const packed_dib* src, int sx, int sy) {
    const int bpp = dib_bytes_per_pixel(src);
    if (dx < 0 || dy < 0) {
        for (int i = 0; i < h; ++i) {
            for (int j = 0; j < w; ++j) {
                std::uint8_t* d = dib_pixel_ptr(dst, dx + j, dy + i);
                const std::uint8_t* s = dib_pixel_ptr(src, sx + j, sy + i);
                if (d != nullptr && s != nullptr) std::memcpy(d, s, std::size_t(bpp));
            }
        }
        return 1;
    }
    // 64-bit so that hostile origins cannot overflow the clipping arithmetic.
    std::int64_t cw = w, ch = h, cdx = dx, cdy = dy, csx = sx, csy = sy;
    if (csx < 0) {
        cw += csx;
        cdx -= csx;
        csx = 0;
    }
    if (csy < 0) {
        ch += csy;
        cdy -= csy;
        csy = 0;
    }
    cw = std::min({cw, std::int64_t(dst->biWidth) - cdx, std::int64_t(src->biWidth) - csx});
    ch = std::min({ch, std::int64_t(dst->biHeight) - cdy, std::int64_t(src->biHeight) - csy});
    if (cw <= 0 || ch <= 0) return 0;
    w = int(cw), h = int(ch), dx = int(cdx), dy = int(cdy), sx = int(csx), sy = int(csy);
    const std::size_t span = std::size_t(w) * std::size_t(bpp);
    for (int i = 0; i < h; ++i) {
        std::memcpy(row_from_top(dst, dy + i) + std::size_t(dx) * bpp,
                    row_from_top(src, sy + i) + std::size_t(sx) * bpp, span);
    }
    return 1;
}

bool same_depth(const packed_dib* a, const packed_dib* b) {
    return is_dib(a) && is_dib(b) && a->biBitCount == b->biBitCount;
}

// Only whole-byte depths can be copied or sampled pixel by pixel.
bool byte_depth(const packed_dib* dib) {
    return dib->biBitCount == 8 || dib->biBitCount == 24;
}

inline void copy_pixel(std::uint8_t* d, const std::uint8_t* s, int bpp) {
    d[0] = s[0];
    if (bpp == 3) {
        d[1] = s[1];
        d[2] = s[2];
    }
}

inline std::uint8_t bilerp_byte(int p00, int p01, int p10, int p11, double fx, double fy) {
    const double top = p00 + fx * double(p10 - p00);
    const double bottom = p01 + fx * double(p11 - p01);
    // Each term mixes bytes with fractions in 0..1, so the value lies within a rounding error of
    // 0..255 and truncation is defined; the limits are applied to the integer, without branches.
    const int value = int(top + fy * (bottom - top));
    return std::uint8_t(std::clamp(value, 0, 255));
}

// One axis of a scaled blit: for each visible destination position, the source position reached by
// repeated addition of the step (as the per-pixel samplers would see it), its floor and ceiling as
// source indices (-1 when outside) and the fraction.
struct AxisSample {
    int dst;     // destination index
    int lo, hi;  // floor and ceiling, -1 when outside the source
    double frac;
};

std::vector<AxisSample> axis_samples(int d0, int dn, int dst_size, int s0, int sn, int src_size) {
    std::vector<AxisSample> out;
    const int first = std::max(0, -d0);
    const std::int64_t last = std::min<std::int64_t>(dn, std::int64_t(dst_size) - d0);  // exclusive
    if (last <= first) return out;
    out.reserve(std::size_t(last - first));
    const double step = double(sn) / double(dn);
    double pos = s0;
    for (int j = 0; j < last; ++j, pos += step) {
        if (j < first) continue;
        AxisSample a{d0 + j, -1, -1, 0.0};
        if (std::fabs(pos) < 1e9) {
            const double fl = std::floor(pos);
            const int lo = int(fl), hi = int(std::ceil(pos));
            a.lo = (lo >= 0 && lo < src_size) ? lo : -1;
            a.hi = (hi >= 0 && hi < src_size) ? hi : -1;
            a.frac = pos - fl;
        }
        out.push_back(a);
    }
    return out;
}

// The scaled path of dib_stretch_blit. It gives exactly what dib_sample_bilinear and dib_sample_nearest
// give pixel by pixel, with the positions and corner choices worked out once per row and column.
int scaled_blit(packed_dib* dst, int dx, int dy, int dw, int dh, const packed_dib* src, int sx, int sy,
                int sw, int sh, Sampling sampling) {
    const std::vector<AxisSample> cols = axis_samples(dx, dw, dst->biWidth, sx, sw, src->biWidth);
    const std::vector<AxisSample> rows = axis_samples(dy, dh, dst->biHeight, sy, sh, src->biHeight);
    const int bpp = dib_bytes_per_pixel(src);
    for (const AxisSample& r : rows) {
        if (r.lo < 0) continue;
        std::uint8_t* d_row = row_from_top(dst, r.dst);
        const std::uint8_t* top = row_from_top(src, r.lo);
        if (sampling == Sampling::Nearest) {
            for (const AxisSample& c : cols) {
                if (c.lo < 0) continue;
                std::memcpy(d_row + std::size_t(c.dst) * bpp, top + std::size_t(c.lo) * bpp,
                            std::size_t(bpp));
            }
            continue;
        }
        const std::uint8_t* bottom = r.hi >= 0 ? row_from_top(src, r.hi) : nullptr;
        for (const AxisSample& c : cols) {
            if (c.lo < 0) continue;
            const std::uint8_t* p00 = top + std::size_t(c.lo) * bpp;
            const std::uint8_t* p10 = c.hi >= 0 ? top + std::size_t(c.hi) * bpp : p00;
            const std::uint8_t* p01 = bottom != nullptr ? bottom + std::size_t(c.lo) * bpp : p00;
            const std::uint8_t* p11 =
                (bottom != nullptr && c.hi >= 0) ? bottom + std::size_t(c.hi) * bpp : p00;
            std::uint8_t* out = d_row + std::size_t(c.dst) * bpp;
            if (bpp == 3) {
                out[0] = bilerp_byte(p00[0], p01[0], p10[0], p11[0], c.frac, r.frac);
                out[1] = bilerp_byte(p00[1], p01[1], p10[1], p11[1], c.frac, r.frac);
                out[2] = bilerp_byte(p00[2], p01[2], p10[2], p11[2], c.frac, r.frac);
            } else {
                out[0] = bilerp_byte(p00[0], p01[0], p10[0], p11[0], c.frac, r.frac);
            }
        }
    }
    return 1;
}

}  // namespace

int dib_fill(packed_dib* dib, COLORREF colour, const RECT* rect) {
    if (!is_dib(dib) || !byte_depth(dib)) return 0;
    const int w = dib->biWidth, h = dib->biHeight;
    const int bpp = dib_bytes_per_pixel(dib);
    const bool byte_fill = bpp == 1 || three_equal_bytes(colour);
    const std::uint8_t byte = std::uint8_t(colour & 0xFF);
    if (rect == nullptr) {
        if (byte_fill) {
            std::memset(dib_bits(dib), byte, std::size_t(dib_stride(dib)) * std::size_t(h));
            return 1;
        }
        // One row pixel by pixel, then copies of its pixel bytes: the padding stays as it was.
        std::uint8_t* first = row_from_top(dib, 0);
        std::uint8_t* p = first;
        for (int x = 0; x < w; ++x, p += 3) put_colour(p, 3, colour);
        for (int y = 1; y < h; ++y) std::memcpy(row_from_top(dib, y), first, std::size_t(w) * 3);
        return 1;
    }
    const int left = std::max(rect->left, 0), top = std::max(rect->top, 0);
    const int right = std::min(rect->right, w), bottom = std::min(rect->bottom, h);
    if (left >= right || top >= bottom) return 0;
    const std::size_t span = std::size_t(right - left) * bpp;
    std::uint8_t* first = row_from_top(dib, top) + std::size_t(left) * bpp;
    if (byte_fill) {
        std::memset(first, byte, span);
    } else {
        std::uint8_t* p = first;
        for (int x = left; x < right; ++x, p += bpp) put_colour(p, bpp, colour);
    }
    for (int y = top + 1; y < bottom; ++y)
        std::memcpy(row_from_top(dib, y) + std::size_t(left) * bpp, first, span);
    return 1;
}

int dib_paste(packed_dib* dst, const packed_dib* src, int x, int y, const rgn_region* region) {
    if (!same_depth(dst, src)) return 0;
    if (region != nullptr) return dib_paste_region(dst, src, x, y, region);
    return dib_stretch_blit(dst, x, y, src->biWidth, src->biHeight, src, 0, 0, src->biWidth, src->biHeight,
                            Sampling::Nearest);
}

int dib_stretch_blit(packed_dib* dst, int dx, int dy, int dw, int dh, const packed_dib* src, int sx, int sy,
                     int sw, int sh, Sampling sampling) {
    if (!same_depth(dst, src) || !byte_depth(src)) return 0;
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return 0;
    if (dw == sw && dh == sh) return clipped_copy(dst, dx, dy, dw, dh, src, sx, sy);
    return scaled_blit(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, sampling);
}

void dib_sample_nearest(std::uint8_t* dst_pixel, const packed_dib* src, double x, double y) {
    if (dst_pixel == nullptr || !is_dib(src) || !byte_depth(src)) return;
    if (!(std::fabs(x) < 1e9) || !(std::fabs(y) < 1e9)) return;
    const std::uint8_t* s = dib_pixel_ptr(src, int(std::floor(x)), int(std::floor(y)));
    if (s != nullptr) std::memcpy(dst_pixel, s, std::size_t(dib_bytes_per_pixel(src)));
}

void dib_bilerp_bytes(std::uint8_t* out, const std::uint8_t* p00, const std::uint8_t* p01,
                      const std::uint8_t* p10, const std::uint8_t* p11, int count, double fx, double fy) {
    for (int i = 0; i < count; ++i) out[i] = bilerp_byte(p00[i], p01[i], p10[i], p11[i], fx, fy);
}

void dib_sample_bilinear(std::uint8_t* dst_pixel, const packed_dib* src, double x, double y) {
    if (dst_pixel == nullptr || !is_dib(src) || !byte_depth(src)) return;
    if (!(std::fabs(x) < 1e9) || !(std::fabs(y) < 1e9)) return;
    const double fl_x = std::floor(x), fl_y = std::floor(y);
    const int x0 = int(fl_x), y0 = int(fl_y);
    const int x1 = int(std::ceil(x)), y1 = int(std::ceil(y));
    const std::uint8_t* p00 = dib_pixel_ptr(src, x0, y0);
    if (p00 == nullptr) return;
    const std::uint8_t* p01 = dib_pixel_ptr(src, x0, y1);
    const std::uint8_t* p10 = dib_pixel_ptr(src, x1, y0);
    const std::uint8_t* p11 = dib_pixel_ptr(src, x1, y1);
    dib_bilerp_bytes(dst_pixel, p00, p01 ? p01 : p00, p10 ? p10 : p00, p11 ? p11 : p00,
                     dib_bytes_per_pixel(src), x - fl_x, y - fl_y);
}

int dib_resize_into(packed_dib* dst, const packed_dib* src, Sampling sampling) {
    if (!same_depth(dst, src) || !byte_depth(src)) return 0;
    const int dw = dst->biWidth, dh = dst->biHeight, sw = src->biWidth, sh = src->biHeight;
    if (dw == sw && dh == sh) return dib_copy_same(dst, src);
    if (sampling == Sampling::Bilinear)
        return dib_stretch_blit(dst, 0, 0, dw, dh, src, 0, 0, sw, sh, sampling);
    const int bpp = dib_bytes_per_pixel(src);
    const double step_x = double(sw) / double(dw);
    const double step_y = double(sh) / double(dh);
    double sy = 0.0;
    for (int i = 0; i < dh; ++i, sy += step_y) {
        const int row = int(sy);
        if (row >= sh) continue;
        const std::uint8_t* s_row = row_from_top(src, row);
        std::uint8_t* d = row_from_top(dst, i);
        double sx = 0.0;
        for (int j = 0; j < dw; ++j, sx += step_x, d += bpp) {
            const int col = int(sx);
            if (col >= sw) continue;
            copy_pixel(d, s_row + std::size_t(col) * bpp, bpp);
        }
    }
    return 1;
}

int dib_tile(packed_dib* dst, const packed_dib* src) {
    if (!same_depth(dst, src) || !byte_depth(src)) return 0;
    const int sw = src->biWidth, sh = src->biHeight;
    for (int y = 0; y < dst->biHeight; y += sh) {
        for (int x = 0; x < dst->biWidth; x += sw) clipped_copy(dst, x, y, sw, sh, src, 0, 0);
    }
    return 1;
}

int dib_set_pixel(packed_dib* dib, int x, int y, COLORREF colour, float opacity, bool invert) {
    // Three bytes are written, so only a 24-bit DIB will do: on an 8-bit one the last pixel's write
    // would run past the block.
    if (!is_dib(dib) || dib->biBitCount != 24) return 0;
    std::uint8_t* p = dib_pixel_ptr(dib, x, y);
    if (p == nullptr) return 0;
    if (invert) colour = ~((COLORREF(p[0]) << 16) | (COLORREF(p[1]) << 8) | p[2]) & 0xFFFFFF;
    if (counts_as_opaque(opacity)) {
        put_colour(p, 3, colour);
    } else {
        mix_bytes(p, colour, opacity);
    }
    return 1;
}

void dib_blend_pixel(std::uint8_t* pixel, COLORREF colour, float opacity) {
    if (pixel == nullptr) return;
    if (counts_as_opaque(opacity)) {
        put_colour(pixel, 3, colour);
    } else {
        mix_bytes(pixel, colour, opacity);
    }
}

}  // namespace raster
