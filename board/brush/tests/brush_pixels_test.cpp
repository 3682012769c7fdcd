// Pinned pixels of every brush kind at three sizes: each case draws strokes with changing pressure over
// partly inked layers, through paper and a clip, erases, and draws one-shot segments; the hash of the
// ink, alpha, thumbnail, painted box and changed rectangles must stay exactly as recorded. Faster paint
// paths must keep every byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "board/brush/brush_engine.h"
#include "board/brush/tests/brush_test_support.h"
#include "raster/region/region.h"
#include "tools/brushdata/brush_data.h"

namespace board {
namespace {

using testing::temp_folder;

class pixel_hash {
public:
    void bytes(const std::uint8_t* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            m_value ^= p[i];
            m_value *= 1099511628211ull;
        }
    }
    void number(std::int64_t v) {
        std::uint8_t b[8];
        for (int i = 0; i < 8; ++i) b[i] = std::uint8_t(std::uint64_t(v) >> (8 * i));
        bytes(b, 8);
    }
    void rect(const raster::RECT& r) {
        number(r.left);
        number(r.top);
        number(r.right);
        number(r.bottom);
    }
    void layer(const draw_layer& l) {
        for (int y = 0; y < l.height; ++y) {
            bytes(l.colour_at(0, y), std::size_t(3) * std::size_t(l.width));
            if (l.alpha_at(0, y)) bytes(l.alpha_at(0, y), std::size_t(l.width));
        }
        if (l.thumb)
            for (int y = 0; y < l.thumb_height; ++y)
                bytes(raster::dib_pixel_ptr(l.thumb, 0, y), std::size_t(3) * std::size_t(l.thumb_width));
        rect(l.painted);
    }
    std::uint64_t value() const { return m_value; }

private:
    std::uint64_t m_value = 14695981039346656037ull;
};

struct point {
    double x, y, pressure;
};

// Uneven ink to draw over: alpha from 0 to 255 across, colours changing down.
void underpaint(draw_layer& layer) {
    for (int y = 0; y < layer.height; y += 1)
        for (int x = 0; x < layer.width; x += 1) {
            if ((x + y) % 3 == 0) continue;
            const float opacity = float(x % 37) / 36.0f;
            draw_layer_blend_pixel(layer, x, y, raster::rgb(std::uint8_t(7 * y), 90, std::uint8_t(3 * x)),
                                   opacity);
        }
}

// A wavy path with rising then falling pressure that leaves the layer on the left.
std::vector<point> wavy_path(double x0, double y0, double length, int steps) {
    std::vector<point> path;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        path.push_back(
            {x0 - length * t, y0 + 14 * std::sin(6 * t) + 0.37 * i, 0.15 + 0.85 * std::sin(3.14159 * t)});
    }
    return path;
}

void stroke(brush_context& c, draw_layer& layer, const std::vector<point>& path,
            const raster::rgn_region* clip, double opacity, raster::COLORREF colour,
            const raster::packed_dib* paper, pixel_hash& h) {
    brush_begin_stroke(&layer, c, path[0].x, path[0].y, path[0].pressure, 1);
    for (std::size_t i = 1; i < path.size(); ++i) {
        raster::RECT out{};
        h.number(brush_continue_stroke(&layer, c, clip, path[i].x, path[i].y, opacity, path[i].pressure,
                                       colour, paper, 1, &out));
        h.rect(out);
    }
    brush_end_stroke(c);
}

class BrushPixels : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_data = new temp_folder("pixels");
        const std::string stage = s_data->root() + "stage/";
        ASSERT_EQ(brushdata::write_all(stage), 1);
        s_folder = stage + "GLIB/penpat/";
    }
    static void TearDownTestSuite() {
        delete s_data;
        s_data = nullptr;
        brush_set_fixed_seed(std::nullopt);
    }

    // Everything one kind and size paints, as one hash.
    static std::uint64_t paint_case(int kind, int size) {
        brush_set_fixed_seed(std::uint32_t(1000 + 16 * kind + size));
        pixel_hash h;
        raster::packed_dib* texture = brushdata::make_texture(3);
        raster::packed_dib* small_paper = testing::grey_dib(
            7, 5, [](int x, int y) { return std::uint8_t(x * 40 + y * 9 == 0 ? 255 : x * 31 + y * 17); });
        raster::rgn_region* clip = raster::rgn_circle(70, 50, 38);

        brush_context c;
        EXPECT_EQ(brush_build(kind, c, 0, size, s_folder), 1);
        // An ink layer whose thumbnail steps are not whole pixels.
        draw_layer_ptr ink = draw_layer_new(150, 110, 80, 60);
        underpaint(*ink);
        stroke(c, *ink, wavy_path(140, 30, 150, 23), nullptr, 1.0, raster::rgb(220, 20, 30), texture, h);
        stroke(c, *ink, wavy_path(120, 70, 110, 17), clip, 0.6, raster::rgb(30, 200, 120), small_paper, h);
        stroke(c, *ink, wavy_path(100, 8, 60, 9), nullptr, 0.35, raster::rgb(0, 0, 0), nullptr, h);
        raster::RECT out{};
        h.number(brush_draw_segment(c, ink.get(), nullptr, 12.3, 90.6, 131.7, 84.2, 0.9,
                                    raster::rgb(250, 240, 5), small_paper, 0.55, &out));
        h.rect(out);
        h.layer(*ink);

        brush_context eraser;
        EXPECT_EQ(brush_build(kind, eraser, 1, size, s_folder), 1);
        stroke(eraser, *ink, wavy_path(130, 55, 120, 13), nullptr, 0.8, 0, texture, h);
        stroke(eraser, *ink, wavy_path(90, 20, 40, 5), clip, 1.0, 0, nullptr, h);
        h.layer(*ink);

        // An opaque layer with thumbnail steps of whole pixels above 1.
        draw_layer_ptr page = draw_layer_new_opaque(170, 130, 8, 6);
        stroke(c, *page, wavy_path(160, 60, 170, 19), nullptr, 0.85, raster::rgb(40, 80, 200), small_paper,
               h);
        stroke(eraser, *page, wavy_path(150, 40, 80, 7), nullptr, 0.5, 0, nullptr, h);
        h.layer(*page);

        raster::rgn_free(clip);
        raster::dib_free(small_paper);
        raster::dib_free(texture);
        return h.value();
    }
    static temp_folder* s_data;
    static std::string s_folder;
};
temp_folder* BrushPixels::s_data = nullptr;
std::string BrushPixels::s_folder;

struct pinned {
    int kind, size;
    std::uint64_t hash;
};

// Recorded from the per-pixel paint paths.
constexpr pinned PINNED[] = {
    {1, 2, 0xd8f5735d6b260ebfull},  {1, 8, 0xe8bdb43da12ad87full},  {1, 32, 0xeb88d70db2eb9887ull},
    {2, 2, 0xb6cb5853339eeea9ull},  {2, 8, 0xa26986bc7f102059ull},  {2, 32, 0x5e0feed7391e1e59ull},
    {3, 2, 0xaa28ffdc21f610f8ull},  {3, 8, 0x120599950d0db46dull},  {3, 32, 0x505eaf08e8767b31ull},
    {4, 2, 0x96c644039bc72a77ull},  {4, 8, 0xb3195cbf6f000f1full},  {4, 32, 0x3109c04b27969563ull},
    {5, 2, 0x221add3dadea50a7ull},  {5, 8, 0xce817ec3612d9e1dull},  {5, 32, 0x9cf635407762caaeull},
    {6, 2, 0xb8a9b314992c98bcull},  {6, 8, 0x3acc1bd17a55e6ccull},  {6, 32, 0x9cb6c47dc48ab341ull},
    {7, 2, 0xd7af7f3ea1725f51ull},  {7, 8, 0x5997301cabc791f2ull},  {7, 32, 0x2782a7114a5ceb1eull},
    {8, 2, 0x7ccb88c6948eb040ull},  {8, 8, 0xb7034df6983b1c7eull},  {8, 32, 0xdd78ac94a2759402ull},
    {9, 2, 0x6e4284adf1fa8701ull},  {9, 8, 0x9fcca44f527aa750ull},  {9, 32, 0x50bb7d8e40959372ull},
    {10, 2, 0x18ad8a6d5bac4130ull}, {10, 8, 0xaa5aa24b4fa790b5ull}, {10, 32, 0x931e7d471103936dull},
    {11, 2, 0xc6d4d0e9e476e14full}, {11, 8, 0xaac2c7e339562134ull}, {11, 32, 0xdaa0ba28de63cedaull},
    {12, 2, 0x40097e0d27fda252ull}, {12, 8, 0x1f2a6f55b52144f5ull}, {12, 32, 0x9fbab536b054d0a6ull},
    {13, 2, 0xe83eab0bbe37c07dull}, {13, 8, 0xeb4c14c5e13b5037ull}, {13, 32, 0x3479b9aa72edf928ull},
};

TEST_F(BrushPixels, EveryKindAndSizePaintsThePinnedPixels) {
    for (const pinned& p : PINNED) {
        const std::uint64_t got = paint_case(p.kind, p.size);
        EXPECT_EQ(got, p.hash) << "{" << p.kind << ", " << p.size << ", 0x" << std::hex << got << "ull},";
    }
}

// Sizes whose tips fill no whole number of vector blocks, so every partial block and tail is met, and
// the small tips whose stamps are gathered before they are mixed.
TEST_F(BrushPixels, VectorLookUpsPaintWhatThePlainLoopsPaint) {
    for (const int kind : {1, 2, 5, 6, 12})
        for (const int size : {2, 3, 4, 5, 13, 21, 40}) {
            std::uint64_t hashes[3];
            for (int level = 0; level < 3; ++level) {
                brush_limit_vector_paths(level);
                hashes[level] = paint_case(kind, size);
            }
            brush_limit_vector_paths(2);
            EXPECT_EQ(hashes[1], hashes[0]) << "kind " << kind << ", size " << size;
            EXPECT_EQ(hashes[2], hashes[0]) << "kind " << kind << ", size " << size;
        }
}

// Small pens scribbled back and forth in long straight segments over layers of several sizes and
// thumbnail steps, in and out of the layer: the gathered stamps fill and empty their window, lanes and
// lists many times over, and must paint what the plain per-stamp paths paint.
TEST_F(BrushPixels, ScribblesWithSmallPensPaintWhatThePlainPathsPaint) {
    struct layer_shape {
        int width, height, thumb_width, thumb_height;
        bool opaque;
    };
    constexpr layer_shape SHAPES[] = {{40, 30, 40, 30, false}, {97, 61, 12, 7, false}, {64, 64, 8, 8, true}};
    std::uint32_t seed = 4242;
    auto next = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % std::uint32_t(n));
    };
    raster::packed_dib* texture = brushdata::make_texture(3);
    for (const int kind : {1, 2, 6, 8, 12, 13})
        for (const int size : {2, 3, 4})
            for (const layer_shape& shape : SHAPES) {
                const std::uint32_t start = seed;
                std::uint64_t hashes[2];
                for (int level = 0; level < 2; ++level) {
                    seed = start;
                    brush_limit_vector_paths(level == 0 ? 0 : 2);
                    brush_set_fixed_seed(std::uint32_t(kind * 100 + size));
                    brush_context c;
                    EXPECT_EQ(brush_build(kind, c, 0, size, s_folder), 1);
                    draw_layer_ptr layer = shape.opaque
                                               ? draw_layer_new_opaque(shape.width, shape.height,
                                                                       shape.thumb_width, shape.thumb_height)
                                               : draw_layer_new(shape.width, shape.height, shape.thumb_width,
                                                                shape.thumb_height);
                    underpaint(*layer);
                    pixel_hash h;
                    std::vector<point> path;
                    for (int k = 0; k < 24; ++k)
                        path.push_back({next(shape.width + 20) - 10 + next(100) / 100.0,
                                        next(shape.height + 20) - 10 + next(100) / 100.0,
                                        0.2 + next(80) / 100.0});
                    const double opacity = next(2) ? 1.0 : 0.3 + next(60) / 100.0;
                    stroke(c, *layer, path, nullptr, opacity, raster::rgb(10, 120, 250),
                           next(2) ? texture : nullptr, h);
                    h.layer(*layer);
                    hashes[level] = h.value();
                }
                brush_limit_vector_paths(2);
                EXPECT_EQ(hashes[1], hashes[0]) << "kind " << kind << ", size " << size << ", layer "
                                                << shape.width << " x " << shape.height;
            }
    raster::dib_free(texture);
}

// At stroke opacity 1 the paper products are worked out as one float division: for every coverage and
// paper byte it must give what the double products narrowed give.
TEST(BrushPaperProducts, AtFullOpacityOneFloatDivisionGivesTheNarrowedDoubleProduct) {
    for (int cover = 0; cover < 256; ++cover)
        for (int texel = 0; texel < 256; ++texel)
            ASSERT_EQ(float(cover / 255.0 * 1.0 * (texel / 255.0)), float(cover * texel) / 65025.0f)
                << "cover " << cover << ", texel " << texel;
}

// The shape plotters' pixel lines read the paper one pixel at a time.
TEST_F(BrushPixels, PlottedLinePixelsArePinned) {
    raster::packed_dib* small_paper =
        testing::grey_dib(7, 5, [](int x, int y) { return std::uint8_t(x * 31 + y * 17 + 20); });
    draw_layer_ptr ink = draw_layer_new(90, 70, 80, 60);
    underpaint(*ink);
    brush_plot_select(1, nullptr);
    brush_plot_line_pixels(small_paper, raster::rgb(9, 99, 199), nullptr, ink.get(), -5, 3, 95, 61, 0.7);
    brush_plot_line_pixels(small_paper, raster::rgb(9, 99, 199), nullptr, ink.get(), 40, -3, 44, 80, 0.9);
    pixel_hash h;
    h.rect(brush_plot_end());
    h.layer(*ink);
    EXPECT_EQ(h.value(), 0x16deb19d5aacfe5aull) << std::hex << h.value();
    raster::dib_free(small_paper);
}

}  // namespace
}  // namespace board
