#include "raster/composite/composite.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "raster/composite/mask_mix.h"
#include "raster/dib/dib_layout.h"
#include "raster/draw/geometry.h"

namespace raster {

namespace {

bool is24(const packed_dib* d) {
    return dib_width(d) > 0 && d->biBitCount == 24;
}
bool is8(const packed_dib* d) {
    return dib_width(d) > 0 && d->biBitCount == 8;
}

// The covered extent on one axis: what fits in every participant, at most the job's size.
int covered(int job_size, std::int64_t dst_left, std::int64_t src_left, std::int64_t mask_left) {
    const std::int64_t c = std::min({dst_left, src_left, mask_left, std::int64_t(job_size)});
    return c > 0 ? int(c) : 0;
}

COLORREF pixel_colour(const std::uint8_t* p) {
    return (COLORREF(p[0]) << 16) | (COLORREF(p[1]) << 8) | p[2];
}

float limited(float opacity) {
    if (!(opacity > 0.0f)) return 0.0f;
    return std::min(opacity, 1.0f);
}

// The parts every compositor shares: the participants, the covered rectangle and the walk. `paint`
// receives the destination pixel, the source pixel (null when painting the colour) and the mask value.
struct Walk {
    packed_dib* dst;
    int dx, dy;
    const packed_dib* src;  // null: the colour
    int sx, sy;
    const packed_dib* mask;  // null: 255 everywhere
    int mx, my;
    int width, height;
    const rgn_region* region;

    // False when nothing is covered.
    bool clip() {
        const std::int64_t big = std::int64_t(1) << 40;
        const std::int64_t dst_w = std::int64_t(dst->biWidth) - dx, dst_h = std::int64_t(dst->biHeight) - dy;
        const std::int64_t src_w = src ? std::int64_t(src->biWidth) - sx : big;
        const std::int64_t src_h = src ? std::int64_t(src->biHeight) - sy : big;
        const std::int64_t mask_w = mask ? std::int64_t(mask->biWidth) - mx : big;
        const std::int64_t mask_h = mask ? std::int64_t(mask->biHeight) - my : big;
        width = covered(width, dst_w, src_w, mask_w);
        height = covered(height, dst_h, src_h, mask_h);
        if (width == 0 || height == 0) return false;
        if (region != nullptr) {
            const RECT whole{0, 0, dst->biWidth, dst->biHeight};
            RECT clipped;
            if (rgn_clip_rect(&whole, &clipped, region) == 0) return false;
        }
        return true;
    }

    bool fast() const {
        return region == nullptr && dx >= 0 && dy >= 0 && sx >= 0 && sy >= 0 && mx >= 0 && my >= 0;
    }

    // The pointer path a row at a time: `row` receives the destination, source (null: the colour) and
    // mask (null: 255) rows and the width.
    template <typename Row>
    void run_rows(Row&& row) {
        for (int i = 0; i < height; ++i) {
            row(dib_pixel_ptr(dst, dx, dy + i), src ? dib_pixel_ptr(src, sx, sy + i) : nullptr,
                mask ? dib_pixel_ptr(mask, mx, my + i) : nullptr, width);
        }
    }

    template <typename Paint>
    void run(Paint&& paint) {
        if (fast()) {
            for (int i = 0; i < height; ++i) {
                std::uint8_t* d = dib_pixel_ptr(dst, dx, dy + i);
                const std::uint8_t* s = src ? dib_pixel_ptr(src, sx, sy + i) : nullptr;
                const std::uint8_t* m = mask ? dib_pixel_ptr(mask, mx, my + i) : nullptr;
                for (int j = 0; j < width; ++j, d += 3) {
                    paint(d, s ? s + 3 * j : nullptr, m ? m[j] : std::uint8_t(255));
                }
            }
            return;
        }
        for (int i = 0; i < height; ++i) {
            for (int j = 0; j < width; ++j) {
                std::uint8_t* d = dib_pixel_ptr(dst, dx + j, dy + i);
                if (d == nullptr) continue;
                const std::uint8_t* s = nullptr;
                if (src != nullptr) {
                    s = dib_pixel_ptr(src, sx + j, sy + i);
                    if (s == nullptr) continue;
                }
                std::uint8_t m = 255;
                if (mask != nullptr) {
                    const std::uint8_t* mp = dib_pixel_ptr(mask, mx + j, my + i);
                    if (mp == nullptr) continue;
                    m = *mp;
                }
                if (region != nullptr) {
                    rgn_cell_word w;
                    if (rgn_cell_at(region, dx + j, dy + i, &w) == 0) continue;
                }
                paint(d, s, m);
            }
        }
    }
};

// A null source, or the destination itself, paints the colour.
const packed_dib* real_source(const packed_dib* src, const packed_dib* dst) {
    return src == dst ? nullptr : src;
}

// The walk of a masked job (plain or at an opacity); none when its pictures do not fit or nothing is
// covered.
std::optional<Walk> masked_walk(const dib_mask_job& job, const rgn_region* region) {
    if (!is24(job.dst)) return std::nullopt;
    const packed_dib* src = real_source(job.src, job.dst);
    if ((src != nullptr && !is24(src)) || (job.mask != nullptr && !is8(job.mask))) return std::nullopt;
    Walk walk{job.dst,  job.dx, job.dy, src,       job.sx,     job.sy,
              job.mask, job.mx, job.my, job.width, job.height, region};
    if (!walk.clip()) return std::nullopt;
    return walk;
}

}  // namespace

int dib_composite_masked(const dib_mask_job& job, const rgn_region* region) {
    std::optional<Walk> walk = masked_walk(job, region);
    if (!walk) return 0;
    const std::uint8_t colour[3] = {blue_of(job.colour), green_of(job.colour), red_of(job.colour)};
    if (walk->fast()) {
        walk->run_rows([&](std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* m, int n) {
            mask_mix_row(d, s, m, 1.0f, colour, n);
        });
        return 1;
    }
    walk->run([&](std::uint8_t* d, const std::uint8_t* s, std::uint8_t m) {
        mask_mix_row(d, s, &m, 1.0f, colour, 1, mix_path::scalar);
    });
    return 1;
}

int dib_composite_alpha(const dib_alpha_job& job, const rgn_region* region) {
    if (!is24(job.dst) || std::fabs(job.opacity) <= 0.01f || std::isnan(job.opacity)) return 0;
    std::optional<Walk> walk = masked_walk(job, region);
    if (!walk) return 0;
    const std::uint8_t colour[3] = {blue_of(job.colour), green_of(job.colour), red_of(job.colour)};
    // a = trunc(opacity x m) taken as a byte (an opacity above 1 cannot push it past full).
    if (walk->fast()) {
        walk->run_rows([&](std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* m, int n) {
            mask_mix_row(d, s, m, job.opacity, colour, n);
        });
        return 1;
    }
    walk->run([&](std::uint8_t* d, const std::uint8_t* s, std::uint8_t m) {
        mask_mix_row(d, s, &m, job.opacity, colour, 1, mix_path::scalar);
    });
    return 1;
}

int dib_composite_colorkey(const dib_color_job& job, const rgn_region* region) {
    if (!is24(job.dst)) return 0;
    const packed_dib* src = real_source(job.src, job.dst);
    if (src != nullptr && !is24(src)) return 0;
    Walk walk{job.dst, job.dx, job.dy, src, job.sx, job.sy, nullptr, 0, 0, job.width, job.height, region};
    if (!walk.clip()) return 0;
    COLORREF key = job.key_colour;
    if (job.key_from_source) key = pixel_colour(dib_bits(src != nullptr ? src : job.dst));
    const int tolerance = job.key_tolerance & 0xFF;
    const bool opaque = std::fabs(job.opacity - 1.0f) <= 0.01f;
    const double opacity = limited(job.opacity);
    const std::uint8_t colour[3] = {blue_of(job.colour), green_of(job.colour), red_of(job.colour)};
    walk.run([&](std::uint8_t* d, const std::uint8_t* s, std::uint8_t) {
        if (job.invert) {
            for (int k = 0; k < 3; ++k) d[k] = std::uint8_t(~d[k]);
            return;
        }
        const std::uint8_t* from = colour;
        if (s == nullptr) {
            if (job.key && !dib_color_near(pixel_colour(d), key, tolerance)) return;
        } else {
            if (job.key && dib_color_near(pixel_colour(s), key, tolerance)) return;
            from = s;
        }
        for (int k = 0; k < 3; ++k) {
            d[k] = opaque ? from[k] : std::uint8_t(int(double(d[k]) + (double(from[k]) - d[k]) * opacity));
        }
    });
    return 1;
}

int dib_composite(packed_dib* dst, const packed_dib* src, const rgn_region* region, int dx, int dy, int sx,
                  int sy, const packed_dib* mask, int mx, int my, COLORREF colour, float opacity, int width,
                  int height) {
    if (dib_width(dst) <= 0) return 0;
    if (region != nullptr) {
        if (!is24(dst) || (src != nullptr && !is24(src)) || (mask != nullptr && !is8(mask))) return 0;
        const std::int64_t src_w = src ? std::int64_t(src->biWidth) - sx : std::int64_t(dst->biWidth) - dx;
        const std::int64_t src_h = src ? std::int64_t(src->biHeight) - sy : std::int64_t(dst->biHeight) - dy;
        const std::int64_t mask_w = mask ? std::int64_t(mask->biWidth) - mx : std::int64_t(dst->biWidth) - dx;
        const std::int64_t mask_h =
            mask ? std::int64_t(mask->biHeight) - my : std::int64_t(dst->biHeight) - dy;
        const int w = covered(width, std::int64_t(dst->biWidth) - dx, src_w, mask_w);
        const int h = covered(height, std::int64_t(dst->biHeight) - dy, src_h, mask_h);
        if (w == 0 || h == 0) return 0;
        const RECT rect{dx, dy, int(std::min<std::int64_t>(std::int64_t(dx) + w, INT32_MAX)),
                        int(std::min<std::int64_t>(std::int64_t(dy) + h, INT32_MAX))};
        RECT clip;
        if (rgn_clip_rect(&rect, &clip, region) == 0) return 0;
        // Decoding is off, so every non-zero cell is one dib_set_pixel at weight x opacity; pixels
        // beyond the destination would be ignored there, so the walk leaves them out up front.
        const int left = std::max(clip.left, 0), right = std::min(clip.right, dst->biWidth);
        const int top = std::max(clip.top, 0), bottom = std::min(clip.bottom, dst->biHeight);
        if (src == nullptr && mask == nullptr) {
            // One colour at one opacity: the mix of every possible byte is worked out once, by the
            // same rule dib_blend_pixel applies.
            colour_mix mix;
            for (int v = 0; v < 256; ++v) {
                std::uint8_t px[3] = {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)};
                dib_blend_pixel(px, colour, opacity);
                for (int k = 0; k < 3; ++k) mix.table[k][v] = px[k];
            }
            colour_mix_fit(mix, std::fabs(opacity - 1.0f) <= 0.01f ? 0.0 : 1.0 - double(limited(opacity)));
            if (left < right) {
                for (int y = top; y < bottom; ++y) {
                    const rgn_cell_word* cells =
                        region->cells + std::size_t(y - region->y) * std::size_t(region->width);
                    colour_mix_row(mix, dib_pixel_ptr(dst, left, y), cells + (left - region->x),
                                   right - left);
                }
            }
            return 1;
        }
        for (int y = top; y < bottom; ++y) {
            const rgn_cell_word* cells =
                region->cells + std::size_t(y - region->y) * std::size_t(region->width);
            std::uint8_t* d = dib_pixel_ptr(dst, 0, y);
            for (int x = left; x < right; ++x) {
                if (cells[x - region->x] == 0) continue;
                COLORREF c = colour;
                if (src != nullptr) {
                    const std::uint8_t* s = dib_pixel_ptr(src, sx + x - dx, sy + y - dy);
                    if (s == nullptr) continue;
                    c = pixel_colour(s);
                }
                float weight = 1.0f;
                if (mask != nullptr) {
                    const std::uint8_t* m = dib_pixel_ptr(mask, mx + x - dx, my + y - dy);
                    if (m == nullptr) continue;
                    weight = blend_alpha(*m);
                }
                dib_blend_pixel(d + 3 * std::size_t(x), c, weight * opacity);
            }
        }
        return 1;
    }
    if (src != nullptr && mask != nullptr) {
        return dib_composite_masked({dst, dx, dy, src, sx, sy, mask, mx, my, colour, width, height}, nullptr);
    }
    if (src != nullptr)
        return dib_stretch_blit(dst, dx, dy, width, height, src, sx, sy, width, height, Sampling::Nearest);
    if (mask != nullptr) {
        return dib_composite_alpha(
            {{dst, dx, dy, nullptr, dx, dy, mask, mx, my, colour, width, height}, opacity}, nullptr);
    }
    dib_color_job job;
    job.dst = dst;
    job.dx = job.sx = dx;
    job.dy = job.sy = dy;
    job.colour = colour;
    job.opacity = opacity;
    job.width = width;
    job.height = height;
    return dib_composite_colorkey(job, nullptr);
}

int dib_paste_region(packed_dib* dst, const packed_dib* src, int x, int y, const rgn_region* region) {
    if (!is24(dst) || !is24(src)) return 0;
    return dib_composite(dst, src, region, x, y, 0, 0, nullptr, 0, 0, 0, 1.0f, src->biWidth, src->biHeight);
}

}  // namespace raster
