// Alpha compositing of a 1920x1080 layer through an 8-bit mask, beside pixman doing OVER with the same
// source, mask and destination bytes: once in pixman's 24-bit format (the same memory layout as ours)
// and once in its 32-bit format (its best case).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>

#include "raster/composite/composite.h"

namespace {

using namespace raster;

constexpr int W = 1920, H = 1080;

struct Layer {
    packed_dib* src = dib_create(W, H, true, 0);
    packed_dib* mask = dib_create(W, H, false, 0);
    packed_dib* dst = dib_create(W, H, true, 0);
    Layer() {
        for (int y = 0; y < H; ++y) {
            std::uint8_t* s = dib_pixel_ptr(src, 0, y);
            std::uint8_t* m = dib_pixel_ptr(mask, 0, y);
            for (int x = 0; x < W; ++x) {
                s[3 * x] = std::uint8_t(x);
                s[3 * x + 1] = std::uint8_t(y);
                s[3 * x + 2] = std::uint8_t(x + y);
                // A soft stroke layer: mostly empty, some full, edges in between.
                const int band = (x + 2 * y) % 64;
                m[x] = band < 40 ? 0 : (band < 50 ? std::uint8_t((band - 40) * 25) : 255);
            }
        }
        dib_fill(dst, rgb(240, 240, 230));
    }
    ~Layer() {
        dib_free(src);
        dib_free(mask);
        dib_free(dst);
    }
};

void Dib_AlphaComposite(benchmark::State& state) {
    Layer l;
    dib_alpha_job job;
    job.dst = l.dst;
    job.src = l.src;
    job.mask = l.mask;
    job.opacity = 1.0f;
    job.width = W;
    job.height = H;
    for (auto _ : state) {
        dib_composite_alpha(job, nullptr);
        benchmark::DoNotOptimize(dib_bits(l.dst));
    }
}
BENCHMARK(Dib_AlphaComposite);

void Dib_MaskedComposite(benchmark::State& state) {
    Layer l;
    dib_mask_job job{l.dst, 0, 0, l.src, 0, 0, l.mask, 0, 0, 0, W, H};
    for (auto _ : state) {
        dib_composite_masked(job, nullptr);
        benchmark::DoNotOptimize(dib_bits(l.dst));
    }
}
BENCHMARK(Dib_MaskedComposite);

pixman_image_t* wrap(packed_dib* d, pixman_format_code_t format) {
    // Pixman counts rows from the top; a negative stride walks the bottom-up rows from the last one.
    const int stride = dib_stride(d);
    std::uint8_t* top = dib_bits(d) + std::size_t(stride) * (dib_height(d) - 1);
    return pixman_image_create_bits(format, dib_width(d), dib_height(d),
                                    reinterpret_cast<std::uint32_t*>(top), -stride);
}

void Pixman_Over24(benchmark::State& state) {
    Layer l;
    pixman_image_t* s = wrap(l.src, PIXMAN_r8g8b8);
    pixman_image_t* m = wrap(l.mask, PIXMAN_a8);
    pixman_image_t* d = wrap(l.dst, PIXMAN_r8g8b8);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, s, m, d, 0, 0, 0, 0, 0, 0, W, H);
        benchmark::DoNotOptimize(dib_bits(l.dst));
    }
    pixman_image_unref(s);
    pixman_image_unref(m);
    pixman_image_unref(d);
}
BENCHMARK(Pixman_Over24);

void Pixman_Over32(benchmark::State& state) {
    Layer l;
    std::vector<std::uint32_t> src(std::size_t(W) * H), dst(std::size_t(W) * H, 0xFFF0F0E6);
    for (int y = 0; y < H; ++y) {
        const std::uint8_t* p = dib_pixel_ptr(l.src, 0, y);
        for (int x = 0; x < W; ++x, p += 3) {
            src[std::size_t(y) * W + x] =
                0xFF000000u | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
        }
    }
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_x8r8g8b8, W, H, src.data(), W * 4);
    pixman_image_t* m = wrap(l.mask, PIXMAN_a8);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_x8r8g8b8, W, H, dst.data(), W * 4);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, s, m, d, 0, 0, 0, 0, 0, 0, W, H);
        benchmark::DoNotOptimize(dst.data());
    }
    pixman_image_unref(s);
    pixman_image_unref(m);
    pixman_image_unref(d);
}
BENCHMARK(Pixman_Over32);

}  // namespace
