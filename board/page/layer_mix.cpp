#include "board/page/layer_mix.h"

#include <cstring>

namespace board {

namespace {

std::uint8_t to_byte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<std::uint8_t>(v);
}

float clamp_opacity(float g) {
    if (!(g > 0)) return 0;
    return g > 1 ? 1 : g;
}

}  // namespace

layer_change mix_over(std::uint8_t* bgr, std::uint8_t* alpha, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                      float opacity) {
    const float o = clamp_opacity(opacity);
    if (alpha) {
        const float a = *alpha / 255.0f;
        const float l = o + a - o * a;
        if (l != 0) {
            const float keep = (1 - o) * (a / l), take = o / l;
            bgr[0] = to_byte(keep * bgr[0] + take * b);
            bgr[1] = to_byte(keep * bgr[1] + take * g);
            bgr[2] = to_byte(keep * bgr[2] + take * r);
            *alpha = to_byte(l * 255);
        }
        return {bgr[2], bgr[1], bgr[0], *alpha};
    }
    bgr[0] = to_byte(bgr[0] + o * (b - bgr[0]));
    bgr[1] = to_byte(bgr[1] + o * (g - bgr[1]));
    bgr[2] = to_byte(bgr[2] + o * (r - bgr[2]));
    return {bgr[2], bgr[1], bgr[0], 255};
}

layer_change mix_set(std::uint8_t* bgr, std::uint8_t* alpha, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                     float opacity) {
    bgr[0] = b;
    bgr[1] = g;
    bgr[2] = r;
    std::uint8_t a = 255;
    if (alpha) a = *alpha = to_byte(clamp_opacity(opacity) * 255);
    return {r, g, b, a};
}

layer_change mix_erase(std::uint8_t* bgr, std::uint8_t* alpha, float opacity) {
    const float o = clamp_opacity(opacity);
    if (alpha) {
        if (*alpha != 0) {
            const float a = *alpha / 255.0f;
            if (o < a) {
                *alpha = to_byte((a - o) * 255);
            } else {
                *alpha = 0;
                bgr[0] = bgr[1] = bgr[2] = 255;
            }
        }
        return {bgr[2], bgr[1], bgr[0], *alpha};
    }
    for (int i = 0; i < 3; ++i) bgr[i] = to_byte(bgr[i] + o * (255 - bgr[i]));
    return {bgr[2], bgr[1], bgr[0], 255};
}

void composite_alpha(raster::packed_dib* dst, const raster::packed_dib* colour,
                     const raster::packed_dib* mask, const raster::RECT& rect, float opacity) {
    if (!(opacity > 0.01f || opacity < -0.01f)) return;
    for (int y = rect.top; y < rect.bottom; ++y) {
        std::uint8_t* d = raster::dib_pixel_ptr(dst, rect.left, y);
        const std::uint8_t* s = raster::dib_pixel_ptr(colour, rect.left, y);
        const std::uint8_t* m = raster::dib_pixel_ptr(mask, rect.left, y);
        if (!d || !s || !m) continue;
        for (int x = rect.left; x < rect.right; ++x, d += 3, s += 3, ++m) {
            const float weighted = opacity * *m;
            const int a = weighted >= 255 ? 255 : weighted > 0 ? static_cast<int>(weighted) : 0;
            if (a == 0) continue;
            if (a == 255) {
                std::memcpy(d, s, 3);
                continue;
            }
            for (int i = 0; i < 3; ++i) d[i] = static_cast<std::uint8_t>(d[i] + (s[i] - d[i]) * a / 256);
        }
    }
}

void composite_opacity(raster::packed_dib* dst, const raster::packed_dib* colour, const raster::RECT& rect,
                       float opacity) {
    const bool copy = near_one(opacity);
    for (int y = rect.top; y < rect.bottom; ++y) {
        std::uint8_t* d = raster::dib_pixel_ptr(dst, rect.left, y);
        const std::uint8_t* s = raster::dib_pixel_ptr(colour, rect.left, y);
        if (!d || !s) continue;
        if (copy) {
            std::memcpy(d, s, static_cast<std::size_t>(3 * (rect.right - rect.left)));
            continue;
        }
        for (int x = 3 * rect.left; x < 3 * rect.right; ++x, ++d, ++s) *d = to_byte(*d + (*s - *d) * opacity);
    }
}

}  // namespace board
