// The row runs of the layer blend against the single-pixel mix: every 8-bit pixel, alpha and coverage
// opacity, through the vector path (where the machine has one) and the plain loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "raster/composite/layer_blend.h"

namespace raster {
namespace {

// The opacities a brush stamp makes: coverage byte / 255 in double, narrowed to float.
float coverage_opacity(int cover) {
    return float(cover / 255.0);
}

class LayerBlendRuns : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        if (blend_limit_run_paths(GetParam()) != GetParam()) GTEST_SKIP() << "no such path on this machine";
    }
    void TearDown() override { blend_limit_run_paths(2); }
};

// 256 pixels with every byte in each channel, over one alpha, at one opacity.
struct row {
    std::vector<std::uint8_t> pixels, alpha;
    explicit row(int shift) : pixels(3 * 256), alpha(256) {
        for (int i = 0; i < 256; ++i) {
            pixels[3 * std::size_t(i)] = std::uint8_t(i);
            pixels[3 * std::size_t(i) + 1] = std::uint8_t(255 - i);
            pixels[3 * std::size_t(i) + 2] = std::uint8_t(i * 37 + shift);
        }
    }
};

// The run mixed in pieces of many lengths, so that the paths for short runs see every byte too.
void color_run_in_pieces(const std::uint8_t* colour, std::uint8_t* pixels, std::uint8_t* alpha,
                         const float* opacity, int count) {
    constexpr int LENGTHS[] = {1, 2, 3, 4, 5, 16, 17, 40};
    for (int i = 0, k = 0; i < count; k = (k + 1) % int(std::size(LENGTHS))) {
        const int n = std::min(LENGTHS[k], count - i);
        blend_color_alpha_run(colour[0], colour[1], colour[2], pixels + 3 * i, alpha ? alpha + i : nullptr,
                              opacity + i, n);
        i += n;
    }
}

TEST_P(LayerBlendRuns, ColourRunsMatchThePixelMixForEveryByte) {
    const std::uint8_t colours[][3] = {{0, 128, 255}, {254, 1, 77}};
    std::vector<float> opacity(256);
    for (const auto& colour : colours)
        for (int with_alpha = 0; with_alpha <= 1; ++with_alpha)
            for (int a = 0; a < (with_alpha ? 256 : 1); ++a)
                for (int cover = 0; cover < 256; ++cover) {
                    row run(a), pixel(a);
                    std::fill(run.alpha.begin(), run.alpha.end(), std::uint8_t(a));
                    pixel.alpha = run.alpha;
                    row pieces = run;
                    std::fill(opacity.begin(), opacity.end(), coverage_opacity(cover));
                    blend_color_alpha_run(colour[0], colour[1], colour[2], run.pixels.data(),
                                          with_alpha ? run.alpha.data() : nullptr, opacity.data(), 256);
                    color_run_in_pieces(colour, pieces.pixels.data(),
                                        with_alpha ? pieces.alpha.data() : nullptr, opacity.data(), 256);
                    for (int i = 0; i < 256; ++i)
                        blend_color_alpha(colour[0], colour[1], colour[2], nullptr,
                                          &pixel.pixels[3 * std::size_t(i)],
                                          with_alpha ? &pixel.alpha[std::size_t(i)] : nullptr, opacity[0]);
                    ASSERT_EQ(run.pixels, pixel.pixels) << "alpha " << a << " cover " << cover;
                    ASSERT_EQ(run.alpha, pixel.alpha) << "alpha " << a << " cover " << cover;
                    ASSERT_EQ(pieces.pixels, pixel.pixels) << "in pieces, alpha " << a << " cover " << cover;
                    ASSERT_EQ(pieces.alpha, pixel.alpha) << "in pieces, alpha " << a << " cover " << cover;
                }
}

// Opacities anywhere in 0..1, as coverage times paper gives them, over every alpha.
TEST_P(LayerBlendRuns, ColourRunsMatchThePixelMixForAnyOpacity) {
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    std::vector<float> opacity(256);
    for (int round = 0; round < 64; ++round)
        for (int a = 0; a < 256; ++a) {
            row run(a + round), pixel(a + round);
            std::fill(run.alpha.begin(), run.alpha.end(), std::uint8_t(a));
            pixel.alpha = run.alpha;
            row pieces = run;
            for (float& o : opacity) o = float(next()) / float(1u << 24);
            const std::uint8_t colour[3] = {std::uint8_t(next()), std::uint8_t(next()), std::uint8_t(next())};
            blend_color_alpha_run(colour[0], colour[1], colour[2], run.pixels.data(), run.alpha.data(),
                                  opacity.data(), 256);
            color_run_in_pieces(colour, pieces.pixels.data(), pieces.alpha.data(), opacity.data(), 256);
            for (int i = 0; i < 256; ++i)
                blend_color_alpha(colour[0], colour[1], colour[2], nullptr, &pixel.pixels[3 * std::size_t(i)],
                                  &pixel.alpha[std::size_t(i)], opacity[std::size_t(i)]);
            ASSERT_EQ(run.pixels, pixel.pixels) << "alpha " << a << " round " << round;
            ASSERT_EQ(run.alpha, pixel.alpha) << "alpha " << a << " round " << round;
            ASSERT_EQ(pieces.pixels, pixel.pixels) << "in pieces, alpha " << a << " round " << round;
            ASSERT_EQ(pieces.alpha, pixel.alpha) << "in pieces, alpha " << a << " round " << round;
        }
}

// Lanes of pixels each mixed by its own list of opacities (zeros past its end, as a list ends early),
// against the pixel mix step by step, with the values after every step.
TEST_P(LayerBlendRuns, LanesMatchThePixelMixStepByStep) {
    std::uint32_t seed = 777;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    constexpr int STEPS = 30;
    for (const int lanes : {1, 5, 16, 17, 40, BLEND_LANES})
        for (int with_alpha = 0; with_alpha <= 1; ++with_alpha)
            for (int round = 0; round < 40; ++round) {
                blend_lane_set set{};
                for (int i = 0; i < BLEND_LANES; ++i) {
                    set.blue[i] = std::uint8_t(next());
                    set.green[i] = std::uint8_t(next());
                    set.red[i] = std::uint8_t(next());
                    // Unpainted, opaque and everything between.
                    set.alpha[i] = std::uint8_t(round % 4 == 0 ? (i % 3 == 0 ? 0 : 255) : next());
                }
                std::vector<float> opacity(std::size_t(STEPS) * BLEND_LANES, 0.0f);
                for (int i = 0; i < lanes; ++i) {
                    const int own = int(next() % (STEPS + 1));
                    for (int t = 0; t < own; ++t)
                        opacity[std::size_t(t) * BLEND_LANES + std::size_t(i)] =
                            next() % 5 == 0 ? coverage_opacity(int(next() % 256))
                                            : float(next()) / float(1u << 24);
                }
                const std::uint8_t colour[3] = {std::uint8_t(next()), std::uint8_t(next()),
                                                std::uint8_t(next())};
                const blend_lane_set start = set;
                std::vector<std::uint8_t> after(std::size_t(STEPS) * 4 * BLEND_LANES);
                blend_color_alpha_lanes(colour[0], colour[1], colour[2], set, with_alpha != 0, lanes,
                                        opacity.data(), STEPS, after.data());
                for (int i = 0; i < lanes; ++i) {
                    std::uint8_t pixel[3] = {start.blue[i], start.green[i], start.red[i]};
                    std::uint8_t alpha = start.alpha[i];
                    for (int t = 0; t < STEPS; ++t) {
                        blend_color_alpha(colour[0], colour[1], colour[2], nullptr, pixel,
                                          with_alpha ? &alpha : nullptr,
                                          opacity[std::size_t(t) * BLEND_LANES + std::size_t(i)]);
                        const std::uint8_t* out =
                            after.data() + std::size_t(t) * 4 * BLEND_LANES + std::size_t(i);
                        const std::uint8_t expected[4] = {pixel[0], pixel[1], pixel[2],
                                                          std::uint8_t(with_alpha ? alpha : 255)};
                        for (int c = 0; c < 4; ++c)
                            ASSERT_EQ(out[c * BLEND_LANES], expected[c])
                                << "lane " << i << " of " << lanes << ", step " << t << ", plane " << c;
                    }
                    ASSERT_EQ(set.blue[i], pixel[0]) << "lane " << i;
                    ASSERT_EQ(set.green[i], pixel[1]) << "lane " << i;
                    ASSERT_EQ(set.red[i], pixel[2]) << "lane " << i;
                    ASSERT_EQ(set.alpha[i], with_alpha ? alpha : start.alpha[i]) << "lane " << i;
                }
            }
}

TEST_P(LayerBlendRuns, EraseRunsMatchThePixelEraseForEveryByte) {
    std::vector<float> opacity(256);
    for (int with_alpha = 0; with_alpha <= 1; ++with_alpha)
        for (int cover = 0; cover < 256; ++cover) {
            row run(cover), pixel(cover);
            for (int i = 0; i < 256; ++i) run.alpha[std::size_t(i)] = std::uint8_t(i);
            pixel.alpha = run.alpha;
            std::fill(opacity.begin(), opacity.end(), coverage_opacity(cover));
            blend_erase_alpha_run(with_alpha ? run.alpha.data() : nullptr, run.pixels.data(), opacity.data(),
                                  256);
            for (int i = 0; i < 256; ++i)
                blend_erase_alpha(with_alpha ? &pixel.alpha[std::size_t(i)] : nullptr, nullptr,
                                  &pixel.pixels[3 * std::size_t(i)], opacity[0]);
            ASSERT_EQ(run.pixels, pixel.pixels) << "cover " << cover;
            ASSERT_EQ(run.alpha, pixel.alpha) << "cover " << cover;
        }
}

// Short and odd runs at odd offsets, with opacities outside 0..1 and not numbers, leave the bytes around
// them alone.
TEST_P(LayerBlendRuns, AnyLengthAndOpacityMatchesAndStaysInside) {
    const float odd[] = {
        std::numeric_limits<float>::quiet_NaN(), -0.5f, -0.0f, 0.0f, 1e-30f, 0.004f, 0.5f, 0.99f, 1.0f, 1.5f,
        std::numeric_limits<float>::infinity()};
    for (int length = 1; length <= 27; ++length)
        for (int offset = 0; offset < 3; ++offset)
            for (int with_alpha = 0; with_alpha <= 1; ++with_alpha)
                for (int erase = 0; erase <= 1; ++erase) {
                    row run(length), pixel(length);
                    for (int i = 0; i < 256; ++i) run.alpha[std::size_t(i)] = std::uint8_t(i * 101 + length);
                    pixel.alpha = run.alpha;
                    std::vector<float> opacity(static_cast<std::size_t>(length));
                    for (int i = 0; i < length; ++i)
                        opacity[std::size_t(i)] = odd[std::size_t(i + offset + length) % std::size(odd)];
                    std::uint8_t* a = with_alpha ? run.alpha.data() + offset + 5 : nullptr;
                    std::uint8_t* p = run.pixels.data() + 3 * (offset + 5);
                    if (erase)
                        blend_erase_alpha_run(a, p, opacity.data(), length);
                    else
                        blend_color_alpha_run(9, 180, 250, p, a, opacity.data(), length);
                    for (int i = 0; i < length; ++i) {
                        std::uint8_t* q = &pixel.pixels[3 * std::size_t(offset + 5 + i)];
                        std::uint8_t* b = with_alpha ? &pixel.alpha[std::size_t(offset + 5 + i)] : nullptr;
                        if (erase)
                            blend_erase_alpha(b, nullptr, q, opacity[std::size_t(i)]);
                        else
                            blend_color_alpha(9, 180, 250, nullptr, q, b, opacity[std::size_t(i)]);
                    }
                    ASSERT_EQ(run.pixels, pixel.pixels) << length << " " << offset;
                    ASSERT_EQ(run.alpha, pixel.alpha) << length << " " << offset;
                }
}

TEST_P(LayerBlendRuns, EmptyCallsDoNothing) {
    std::uint8_t pixel[3] = {1, 2, 3}, alpha = 4;
    const float opacity = 1;
    blend_color_alpha_run(9, 9, 9, pixel, &alpha, &opacity, 0);
    blend_color_alpha_run(9, 9, 9, nullptr, &alpha, &opacity, 1);
    blend_color_alpha_run(9, 9, 9, pixel, &alpha, nullptr, 1);
    blend_erase_alpha_run(&alpha, pixel, &opacity, -3);
    EXPECT_EQ(pixel[0] + pixel[1] + pixel[2] + alpha, 10);
}

std::string path_name(const ::testing::TestParamInfo<int>& info) {
    return info.param == 0 ? "Plain" : info.param == 1 ? "Vector8" : "Vector16";
}

INSTANTIATE_TEST_SUITE_P(Paths, LayerBlendRuns, ::testing::Values(0, 1, 2), path_name);

}  // namespace
}  // namespace raster
