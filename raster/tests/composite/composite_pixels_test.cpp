// Today's masked and alpha compositing, pinned byte for byte: a patterned source through a mask with
// every value, at several opacities, from the picture or in colour mode, with offsets that take the
// pointer path and negative ones that take the bounds-tested path.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "raster/composite/composite.h"
#include "raster/composite/mask_mix.h"
#include "raster/tests/pixel_hash.h"

namespace raster {
namespace {

// Odd sizes, so that no row is a multiple of any vector width.
constexpr int W = 203, H = 77;

struct Pictures {
    packed_dib* src = dib_create(W, H, true, 0);
    packed_dib* mask = dib_create(W, H, false, 0);
    packed_dib* dst = dib_create(W, H, true, 0);
    Pictures() {
        for (int y = 0; y < H; ++y) {
            std::uint8_t* s = dib_pixel_ptr(src, 0, y);
            std::uint8_t* m = dib_pixel_ptr(mask, 0, y);
            std::uint8_t* d = dib_pixel_ptr(dst, 0, y);
            for (int x = 0; x < W; ++x) {
                s[3 * x] = std::uint8_t(x * 7);
                s[3 * x + 1] = std::uint8_t(y * 11 + x);
                s[3 * x + 2] = std::uint8_t(255 - x - y);
                d[3 * x] = std::uint8_t(x ^ (y * 3));
                d[3 * x + 1] = std::uint8_t(200 - y);
                d[3 * x + 2] = std::uint8_t(x * y);
                // Every mask value occurs, the ends 0 and 255 in runs.
                const int v = (x * 3 + y * 5) % 320;
                m[x] = v < 40 ? 0 : (v >= 295 ? 255 : std::uint8_t(v - 40));
            }
        }
    }
    ~Pictures() {
        dib_free(src);
        dib_free(mask);
        dib_free(dst);
    }
    std::uint64_t hash() const {
        testing::pixel_hash h;
        h.add_dib(dst);
        return h.value();
    }
};

struct Placement {
    int dx, dy, sx, sy, mx, my, width, height;
};
const Placement PLACES[] = {{0, 0, 0, 0, 0, 0, W, H},
                            {5, 3, 1, 2, 7, 0, W, H},
                            {0, 0, 0, 0, 0, 0, 61, 9},
                            {-4, -2, 3, 0, 0, 1, W, H}};

TEST(CompositePixels, MaskedKeepsItsPixels) {
    const std::uint64_t expected[][2] = {{0x33b3504405cb221ull, 0x65be74ef7f203935ull},
                                         {0x74510018b8b89bccull, 0xa79c38f404af3ab5ull},
                                         {0xcf08843d427fac5cull, 0x913f8652e5b3685dull},
                                         {0xb5597932fc6ac847ull, 0x16eee560e5268e3bull}};
    for (int i = 0; i < 4; ++i) {
        for (int colour_mode = 0; colour_mode < 2; ++colour_mode) {
            Pictures p;
            const Placement& a = PLACES[i];
            const dib_mask_job job{p.dst,   a.dx,
                                   a.dy,    colour_mode ? nullptr : p.src,
                                   a.sx,    a.sy,
                                   p.mask,  a.mx,
                                   a.my,    rgb(30, 140, 250),
                                   a.width, a.height};
            EXPECT_EQ(dib_composite_masked(job, nullptr), 1);
            EXPECT_EQ(p.hash(), expected[i][colour_mode])
                << "{" << i << ", " << colour_mode << "}: 0x" << std::hex << p.hash();
        }
    }
}

TEST(CompositePixels, AlphaKeepsItsPixels) {
    const float opacities[] = {1.0f, 0.75f, 0.3f, 1.5f};
    const std::uint64_t expected[4][4][2] = {{{0x33b3504405cb221ull, 0x8ff8c712e46a27cull},
                                              {0x806b324bd7551140ull, 0x85f08a8211c65218ull},
                                              {0x145b1631111cdb4ull, 0xa4b880f9f5582f6cull},
                                              {0xc5335eca482ac14dull, 0xabdba8ccc531dd99ull}},
                                             {{0x74510018b8b89bccull, 0xee30ae371a2a3dccull},
                                              {0x857861d1150d44e5ull, 0xc76e320eeea5e559ull},
                                              {0x132ca7aaa32c420full, 0xfc716aaa7063ffaaull},
                                              {0xc7282e1d08772d51ull, 0x244634ad1e528860ull}},
                                             {{0xcf08843d427fac5cull, 0xca2ab6779bdaf3e3ull},
                                              {0x1c4dc56e37451d77ull, 0x7e37adbab6b6a046ull},
                                              {0xd024e37bd56cfddfull, 0x3d774e54582a5202ull},
                                              {0x23a346e4f84489d4ull, 0x4a53e54108b0ed2cull}},
                                             {{0xb5597932fc6ac847ull, 0x210559f362c9e8bfull},
                                              {0x34a92cfd3797d179ull, 0x787e1f2abc6dc69aull},
                                              {0x9f317dc7fe83447eull, 0xea3c652fa9ab5568ull},
                                              {0x3ecde88f7fd082ebull, 0x852e25e420ec4a1bull}}};
    for (int i = 0; i < 4; ++i) {
        for (int o = 0; o < 4; ++o) {
            for (int colour_mode = 0; colour_mode < 2; ++colour_mode) {
                Pictures p;
                const Placement& a = PLACES[i];
                dib_alpha_job job;
                job.dst = p.dst;
                job.dx = a.dx;
                job.dy = a.dy;
                job.src = colour_mode ? nullptr : p.src;
                job.sx = colour_mode ? a.dx : a.sx;
                job.sy = colour_mode ? a.dy : a.sy;
                job.mask = p.mask;
                job.mx = a.mx;
                job.my = a.my;
                job.colour = rgb(250, 10, 90);
                job.width = a.width;
                job.height = a.height;
                job.opacity = opacities[o];
                EXPECT_EQ(dib_composite_alpha(job, nullptr), 1);
                EXPECT_EQ(p.hash(), expected[i][o][colour_mode])
                    << "{" << i << ", " << o << ", " << colour_mode << "}: 0x" << std::hex << p.hash();
            }
        }
    }
}

// Every vector path the processor has gives the scalar path's bytes: lengths around the block size,
// every mask value beside many byte distances, opacities beyond 0..1, with and without source and mask.
TEST(CompositePixels, VectorRowsMatchTheScalarRows) {
    if (!mix_path_available(mix_path::ssse3)) GTEST_SKIP() << "no vector path on this processor";
    const std::uint8_t colour[3] = {7, 250, 128};
    std::vector<std::uint8_t> src(3 * 300), mask(300), dst(3 * 300);
    for (int round = 0; round < 40; ++round) {
        for (std::size_t i = 0; i < src.size(); ++i) {
            src[i] = std::uint8_t(i * 13 + round * 31);
            dst[i] = std::uint8_t(i * 7 + round * 5 + (i >> 4));
        }
        for (std::size_t i = 0; i < mask.size(); ++i)
            mask[i] = round % 4 == 0 ? std::uint8_t(255 * ((i / 16) % 2)) : std::uint8_t(i * 17 + round);
        for (int n : {0, 1, 15, 16, 17, 31, 33, 64, 255, 300})
            for (float opacity : {1.0f, 0.75f, 0.3f, 1.5f, 0.999f, -0.5f})
                for (int kind = 0; kind < 4; ++kind) {
                    const std::uint8_t* s = kind % 2 ? nullptr : src.data();
                    const std::uint8_t* m = kind < 2 ? mask.data() : nullptr;
                    std::vector<std::uint8_t> want = dst;
                    mask_mix_row(want.data(), s, m, opacity, colour, n, mix_path::scalar);
                    for (mix_path path : {mix_path::ssse3, mix_path::avx2}) {
                        if (!mix_path_available(path)) continue;
                        std::vector<std::uint8_t> got = dst;
                        mask_mix_row(got.data(), s, m, opacity, colour, n, path);
                        ASSERT_EQ(got, want) << "round " << round << " n " << n << " opacity " << opacity
                                             << " kind " << kind << " path " << int(path);
                    }
                }
    }
}

// The fixed-point form of a colour's tables, where one is found, gives every table entry; the vector
// row then gives the scalar row's bytes, whatever the cells and the length.
TEST(CompositePixels, FixedPointColourMixMatchesTheTables) {
    int linear = 0, tried = 0;
    std::vector<std::uint32_t> cells(300);
    std::vector<std::uint8_t> row(3 * 300);
    for (float opacity : {0.8f, 0.5f, 0.3f, 0.25f, 0.999f, 1.0f, 0.05f, 0.6667f, 0.0f})
        for (COLORREF colour : {rgb(20, 60, 200), rgb(0, 0, 0), rgb(255, 255, 255), rgb(1, 254, 128)}) {
            colour_mix mix;
            for (int v = 0; v < 256; ++v) {
                std::uint8_t px[3] = {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)};
                dib_blend_pixel(px, colour, opacity);
                for (int k = 0; k < 3; ++k) mix.table[k][v] = px[k];
            }
            colour_mix_fit(mix, std::fabs(opacity - 1.0f) <= 0.01f ? 0.0 : 1.0 - double(opacity));
            ++tried;
            if (!mix.linear) continue;
            ++linear;
            for (int k = 0; k < 3; ++k)
                for (int v = 0; v < 256; ++v)
                    ASSERT_EQ((v * mix.mul[k] + mix.add[k]) >> 16, mix.table[k][v])
                        << opacity << " " << k << " " << v;
            if (!mix_path_available(mix_path::ssse3)) continue;
            for (std::size_t i = 0; i < cells.size(); ++i)
                cells[i] = (i * 7 + std::size_t(opacity * 100)) % 5 ? 1 : 0;
            for (std::size_t i = 40; i < 80; ++i) cells[i] = 0;
            for (std::size_t i = 200; i < 240; ++i) cells[i] = RGN_INSIDE;
            for (std::size_t i = 0; i < row.size(); ++i) row[i] = std::uint8_t(i * 89 + 3);
            for (int n : {0, 5, 16, 17, 47, 48, 300}) {
                std::vector<std::uint8_t> want = row;
                colour_mix_row(mix, want.data(), cells.data(), n, mix_path::scalar);
                for (mix_path path : {mix_path::ssse3, mix_path::avx2}) {
                    if (!mix_path_available(path)) continue;
                    std::vector<std::uint8_t> got = row;
                    colour_mix_row(mix, got.data(), cells.data(), n, path);
                    ASSERT_EQ(got, want) << opacity << " " << n << " path " << int(path);
                }
            }
        }
    // Most opacities have an exact form; the tables stay the rule where none is found.
    EXPECT_GT(linear, tried / 2);
}

}  // namespace
}  // namespace raster
