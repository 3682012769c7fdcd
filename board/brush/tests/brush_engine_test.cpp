// Stroke stepping, the paint modes, the changed rectangle and the segment plotters.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "board/brush/brush_engine.h"
#include "board/brush/tests/brush_test_support.h"
#include "raster/region/region.h"
#include "tools/brushdata/brush_data.h"

namespace board {
namespace {

using testing::alpha_of;
using testing::layer_snapshot;
using testing::pixel_changed;
using testing::temp_folder;

struct point {
    double x, y;
};

constexpr raster::COLORREF RED = raster::rgb(220, 20, 30);

class BrushEngine : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        brush_set_fixed_seed(77);
        s_data = new temp_folder("engine");
        const std::string stage = s_data->root() + "stage/";
        ASSERT_EQ(brushdata::write_all(stage), 1);
        s_folder = stage + "GLIB/penpat/";
    }
    static void TearDownTestSuite() {
        delete s_data;
        s_data = nullptr;
        brush_set_fixed_seed(std::nullopt);
    }
    static draw_layer_ptr inked_layer(int w, int h) {
        draw_layer_ptr layer = draw_layer_new(w, h, 8, 6);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) draw_layer_blend_pixel(*layer, x, y, raster::rgb(10, 120, 200), 1.0f);
        return layer;
    }
    static std::vector<point> record_stroke(brush_context& c, draw_layer& layer,
                                            const std::vector<point>& path) {
        std::vector<point> stamps;
        c.on_stamp = [&](double x, double y, double) { stamps.push_back({x, y}); };
        brush_begin_stroke(&layer, c, path[0].x, path[0].y, 1.0, 0);
        for (std::size_t i = 1; i < path.size(); ++i)
            brush_continue_stroke(&layer, c, nullptr, path[i].x, path[i].y, 1.0, 1.0, RED, nullptr, 0,
                                  nullptr);
        brush_end_stroke(c);
        c.on_stamp = nullptr;
        return stamps;
    }
    static temp_folder* s_data;
    static std::string s_folder;
};
temp_folder* BrushEngine::s_data = nullptr;
std::string BrushEngine::s_folder;

TEST_F(BrushEngine, StampsAreTheSameForOneLongMoveOrManyShortOnes) {
    for (int kind : {1, 3, 5, 10}) {
        brush_context c;
        ASSERT_EQ(brush_build(kind, c, 0, 8, s_folder), 1);
        draw_layer_ptr layer = draw_layer_new(120, 80, 8, 6);
        const point a{10.3, 12.7}, b{97.9, 61.2};
        const std::vector<point> one = record_stroke(c, *layer, {a, b});
        std::vector<point> many{a};
        for (int i = 1; i <= 173; ++i) {
            const double t = i / 173.0;
            many.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        }
        const std::vector<point> pieces = record_stroke(c, *layer, many);
        ASSERT_EQ(one.size(), pieces.size()) << kind;
        ASSERT_GT(one.size(), 5u);
        EXPECT_DOUBLE_EQ(one[0].x, a.x);  // the begin point gets the first stamp
        EXPECT_DOUBLE_EQ(one[0].y, a.y);
        for (std::size_t i = 0; i < one.size(); ++i) {
            EXPECT_NEAR(one[i].x, pieces[i].x, 1e-6) << kind << " stamp " << i;
            EXPECT_NEAR(one[i].y, pieces[i].y, 1e-6) << kind << " stamp " << i;
        }
        const double step = (c.tips.side - 1) * c.spacing;
        for (std::size_t i = 1; i < one.size(); ++i)
            EXPECT_NEAR(std::hypot(one[i].x - one[i - 1].x, one[i].y - one[i - 1].y), step, 1e-9);
    }
}

TEST_F(BrushEngine, ShortMovesAddUp) {
    brush_context c;
    ASSERT_EQ(brush_build(1, c, 0, 16, ""), 1);
    draw_layer_ptr layer = draw_layer_new(40, 40, 8, 6);
    std::vector<point> stamps;
    c.on_stamp = [&](double x, double y, double) { stamps.push_back({x, y}); };
    ASSERT_EQ(brush_begin_stroke(layer.get(), c, 10, 10, 1, 0), 1);
    raster::RECT out{1, 1, 2, 2};
    EXPECT_EQ(brush_continue_stroke(layer.get(), c, nullptr, 10.1, 10, 1, 1, RED, nullptr, 0, &out), 0);
    EXPECT_EQ(out.right, 0);
    EXPECT_TRUE(stamps.empty());
    EXPECT_EQ(brush_continue_stroke(layer.get(), c, nullptr, 10.15, 10.05, 1, 1, RED, nullptr, 0, &out), 0);
    // Measured from the older point, not from the refused ones.
    EXPECT_EQ(brush_continue_stroke(layer.get(), c, nullptr, 10.25, 10, 1, 1, RED, nullptr, 0, &out), 1);
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0].x, 10);
    EXPECT_GT(out.right, out.left);
}

TEST_F(BrushEngine, RefusedCalls) {
    brush_context c;
    draw_layer_ptr layer = draw_layer_new(20, 20, 8, 6);
    raster::RECT out{};
    EXPECT_EQ(brush_begin_stroke(layer.get(), c, 5, 5, 1, 0), 0);  // not built
    EXPECT_EQ(brush_continue_stroke(layer.get(), c, nullptr, 9, 9, 1, 1, RED, nullptr, 0, &out), 0);
    EXPECT_EQ(brush_end_stroke(c), 0);
    ASSERT_EQ(brush_build(12, c, 0, 4, ""), 1);
    EXPECT_EQ(brush_continue_stroke(layer.get(), c, nullptr, 9, 9, 1, 1, RED, nullptr, 0, &out),
              0);  // no begin
    EXPECT_EQ(brush_begin_stroke(nullptr, c, 5, 5, 1, 0), 0);
    ASSERT_EQ(brush_begin_stroke(layer.get(), c, 5, 5, 0.5, 1), 1);
    EXPECT_EQ(brush_continue_stroke(layer.get(), c, nullptr, 9, 9, 1, 1, RED, nullptr, 0, &out), 0);  // flag
    EXPECT_EQ(brush_continue_stroke(nullptr, c, nullptr, 9, 9, 1, 1, RED, nullptr, 1, &out), 0);
    EXPECT_EQ(brush_continue_stroke(layer.get(), c, nullptr, NAN, 9, 1, 1, RED, nullptr, 1, &out), 0);
    EXPECT_EQ(brush_continue_stroke(layer.get(), c, nullptr, 9, 9, 1, 1, RED, nullptr, 1, &out), 1);
    EXPECT_EQ(alpha_of(*layer, 0, 0), 0);
}

// Every kind, drawing and erasing, across the layer's edges and through a clip: no pixel outside the
// clip changes, and the changed rectangle of each call covers every pixel it changed.
TEST_F(BrushEngine, ChangesStayInsideTheClipAndTheReportedRectangle) {
    raster::rgn_region* clip = raster::rgn_circle(40, 30, 22);
    ASSERT_NE(clip, nullptr);
    const std::vector<point> path{{-15, -9}, {12, 8}, {33.6, 21.2}, {51, 44}, {90, 75}, {60, 20.5}, {-3, 58}};
    for (int eraser = 0; eraser <= 1; ++eraser)
        for (int kind = 1; kind <= 13; ++kind)
            for (const raster::rgn_region* region : {static_cast<const raster::rgn_region*>(nullptr),
                                                     static_cast<const raster::rgn_region*>(clip)}) {
                brush_context c;
                ASSERT_EQ(brush_build(kind, c, eraser, 10, s_folder), 1) << kind;
                draw_layer_ptr layer = eraser ? inked_layer(80, 60) : draw_layer_new(80, 60, 8, 6);
                const testing::layer_bytes start = layer_snapshot(*layer);
                ASSERT_EQ(brush_begin_stroke(layer.get(), c, path[0].x, path[0].y, 1, 0), 1);
                bool any = false;
                for (std::size_t i = 1; i < path.size(); ++i) {
                    const testing::layer_bytes before = layer_snapshot(*layer);
                    raster::RECT out{};
                    brush_continue_stroke(layer.get(), c, region, path[i].x, path[i].y, 0.8, 1, RED, nullptr,
                                          0, &out);
                    const testing::layer_bytes after = layer_snapshot(*layer);
                    EXPECT_GE(out.left, 0);
                    EXPECT_GE(out.top, 0);
                    EXPECT_LE(out.right, 80);
                    EXPECT_LE(out.bottom, 60);
                    for (int y = 0; y < 60; ++y)
                        for (int x = 0; x < 80; ++x) {
                            if (!pixel_changed(before, after, x, y)) continue;
                            any = true;
                            ASSERT_TRUE(x >= out.left && x < out.right && y >= out.top && y < out.bottom)
                                << "kind " << kind << " eraser " << eraser << " pixel " << x << "," << y;
                            if (region) {
                                ASSERT_EQ(raster::rgn_cell_at(region, x, y, nullptr), 1) << kind;
                            }
                        }
                }
                brush_end_stroke(c);
                EXPECT_TRUE(any) << "kind " << kind << " eraser " << eraser << " painted nothing";
                if (region) {
                    const testing::layer_bytes end = layer_snapshot(*layer);
                    EXPECT_FALSE(pixel_changed(start, end, 0, 0));
                    EXPECT_FALSE(pixel_changed(start, end, 79, 59));
                }
            }
    raster::rgn_free(clip);
}

TEST_F(BrushEngine, FarOffStrokesPaintNothingAndReturnAtOnce) {
    brush_context c;
    ASSERT_EQ(brush_build(1, c, 0, 2, ""), 1);  // a stamp every 0.1 px
    draw_layer_ptr layer = draw_layer_new(30, 30, 8, 6);
    int stamps = 0;
    c.on_stamp = [&](double, double, double) { ++stamps; };
    ASSERT_EQ(brush_begin_stroke(layer.get(), c, -5e8, 15, 1, 0), 1);
    raster::RECT out{};
    EXPECT_EQ(brush_continue_stroke(layer.get(), c, nullptr, 5e8, 15, 1, 1, RED, nullptr, 0, &out), 1);
    EXPECT_GT(stamps, 100);   // the stamps across the layer
    EXPECT_LT(stamps, 2000);  // and none of the billions outside it
    EXPECT_EQ(out.left, 0);
    EXPECT_EQ(out.right, 30);
    EXPECT_EQ(brush_continue_stroke(layer.get(), c, nullptr, 1e300, 1e300, 1, 1, RED, nullptr, 0, &out), 0);
    EXPECT_EQ(brush_continue_stroke(layer.get(), c, nullptr, 1e30, -1e30, 1, 1, RED, nullptr, 0, &out), 0);
}

TEST_F(BrushEngine, BlendPaintsTheColour) {
    brush_context c;
    ASSERT_EQ(brush_build(12, c, 0, 6, ""), 1);
    draw_layer_ptr layer = draw_layer_new(32, 32, 8, 6);
    raster::RECT out{};
    ASSERT_EQ(brush_draw_segment(c, layer.get(), nullptr, 10, 10, 20, 10, 1.0, RED, nullptr, 1.0, &out), 1);
    EXPECT_EQ(alpha_of(*layer, 15, 10), 255);
    const std::uint8_t* p = layer->colour_at(15, 10);
    EXPECT_EQ(raster::rgb(p[2], p[1], p[0]), RED);
    EXPECT_EQ(alpha_of(*layer, 15, 20), 0);
    EXPECT_EQ(c.started, 0u);  // the one-shot stroke ended
    EXPECT_EQ(brush_draw_segment(c, layer.get(), nullptr, 5, 5, 5.1, 5, 1.0, RED, nullptr, 1.0, &out), 0);
    EXPECT_EQ(alpha_of(*layer, 5, 5), 0);
}

TEST_F(BrushEngine, MultiplyDarkens) {
    brush_context c;
    ASSERT_EQ(brush_build(7, c, 0, 12, ""), 1);
    draw_layer_ptr layer = draw_layer_new_opaque(32, 32, 8, 6);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) draw_layer_blend_pixel(*layer, x, y, raster::rgb(200, 180, 160), 1.0f);
    const testing::layer_bytes before = layer_snapshot(*layer);
    ASSERT_EQ(brush_begin_stroke(layer.get(), c, 8, 16, 1, 0), 1);
    for (int i = 0; i < 4; ++i)
        brush_continue_stroke(layer.get(), c, nullptr, i % 2 ? 8 : 24, 16, 1, 1, raster::rgb(40, 200, 255),
                              nullptr, 0, nullptr);
    const testing::layer_bytes after = layer_snapshot(*layer);
    int darker = 0;
    for (std::size_t i = 0; i < after.colour.size(); ++i) {
        ASSERT_LE(after.colour[i], before.colour[i] + 1);
        darker += after.colour[i] + 2 < before.colour[i];
    }
    EXPECT_GT(darker, 20);
}

TEST_F(BrushEngine, EraserFlagTurnsAnyKindIntoErasing) {
    for (int kind : {1, 3, 12}) {
        brush_context c;
        ASSERT_EQ(brush_build(kind, c, 1, 8, ""), 1);
        draw_layer_ptr layer = inked_layer(32, 32);
        ASSERT_EQ(brush_draw_segment(c, layer.get(), nullptr, 16, 16, 16.5, 16, 1, RED, nullptr, 1, nullptr),
                  1);
        EXPECT_LT(alpha_of(*layer, 16, 16), 255) << kind;
        EXPECT_EQ(alpha_of(*layer, 0, 0), 255) << kind;
        const std::uint8_t* p = layer->colour_at(16, 16);
        EXPECT_NE(raster::rgb(p[2], p[1], p[0]), RED);
    }
}

TEST_F(BrushEngine, SingleCoatDoesNotBuildUp) {
    temp_folder data("coat");
    for (int n = 2; n <= 12; n += 2)
        data.write_grey("wa" + std::to_string(n) + ".bmp", n, n,
                        [](int x, int y) { return std::uint8_t(x == 0 || y == 0 ? 100 : 255); });
    brush_context wash, plain;
    ASSERT_EQ(brush_build(5, wash, 0, 12, data.root()), 1);
    ASSERT_EQ(brush_build(12, plain, 0, 12, ""), 1);
    for (brush_context* c : {&wash, &plain}) {
        draw_layer_ptr layer = draw_layer_new(48, 32, 8, 6);
        ASSERT_EQ(brush_begin_stroke(layer.get(), *c, 12, 16, 1, 0), 1);
        for (int i = 0; i < 6; ++i)
            brush_continue_stroke(layer.get(), *c, nullptr, i % 2 ? 12 : 36, 16, 0.6, 1, RED, nullptr, 0,
                                  nullptr);
        brush_end_stroke(*c);
        int highest = 0, rim_coats = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 48; ++x) {
                highest = std::max(highest, alpha_of(*layer, x, y));
                const int a = alpha_of(*layer, x, y);
                rim_coats += a > 90 && a < 100;
            }
        if (c == &wash) {
            EXPECT_LE(highest, 154);  // one coat at 0.6
            EXPECT_GT(rim_coats, 0);  // later rims lightened earlier cores
            EXPECT_EQ(c->single_coat, nullptr);
        } else {
            EXPECT_GT(highest, 200);  // plain blending builds up
        }
    }
}

// Without a clip the single-coat pixels of a stamp are mixed together; with a clip that holds the whole
// layer they go one by one. Both give the same ink and the same thumbnail, also where the thumbnail's
// steps are not whole and two ink pixels feed one thumbnail pixel.
TEST_F(BrushEngine, SingleCoatGivesTheSameInkAndThumbnailWithOrWithoutAClip) {
    raster::packed_dib* paper = brushdata::make_texture(4);
    const raster::dib_point corners[] = {{-20, -20}, {270, -20}, {270, 190}, {-20, 190}};
    raster::rgn_region* everything = raster::rgn_from_polygon(corners, 4);
    ASSERT_NE(everything, nullptr);
    for (int size : {3, 8, 32}) {
        std::vector<std::uint8_t> thumbs[2];
        testing::layer_bytes ink[2];
        for (int clipped = 0; clipped <= 1; ++clipped) {
            brush_context c;
            ASSERT_EQ(brush_build(5, c, 0, size, s_folder), 1);
            draw_layer_ptr layer = draw_layer_new(250, 170, 80, 60);
            ASSERT_EQ(brush_begin_stroke(layer.get(), c, 30, 40, 1, 0), 1);
            for (int i = 1; i <= 12; ++i)
                brush_continue_stroke(layer.get(), c, clipped ? everything : nullptr, 30 + 17.3 * i,
                                      40 + (i % 3) * 31.7, 0.8, 0.5 + 0.04 * i, RED, paper, 0, nullptr);
            brush_end_stroke(c);
            ink[clipped] = layer_snapshot(*layer);
            const std::uint8_t* t = raster::dib_bits(layer->thumb);
            thumbs[clipped].assign(t,
                                   t + raster::dib_stride(layer->thumb) * raster::dib_height(layer->thumb));
        }
        EXPECT_EQ(ink[0].colour, ink[1].colour) << size;
        EXPECT_EQ(ink[0].alpha, ink[1].alpha) << size;
        EXPECT_EQ(thumbs[0], thumbs[1]) << size;
    }
    raster::rgn_free(everything);
    raster::dib_free(paper);
}

TEST_F(BrushEngine, SingleCoatRaisesFaintTipPixelsToItsMinimumCoverage) {
    // A tip that is faint everywhere: kind 5 lays every touched pixel at its minimum coverage of 160.
    temp_folder data("faint");
    for (int n = 2; n <= 12; n += 2)
        data.write_grey("wa" + std::to_string(n) + ".bmp", n, n, [](int, int) { return std::uint8_t(40); });
    brush_context c;
    ASSERT_EQ(brush_build(5, c, 0, 12, data.root()), 1);
    draw_layer_ptr layer = draw_layer_new(48, 32, 8, 6);
    ASSERT_EQ(brush_begin_stroke(layer.get(), c, 12, 16, 1, 0), 1);
    brush_continue_stroke(layer.get(), c, nullptr, 30, 16, 1, 1, RED, nullptr, 0, nullptr);
    brush_end_stroke(c);
    int painted = 0, lowest = 255, highest = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) {
            const int a = alpha_of(*layer, x, y);
            if (a == 0) continue;
            ++painted;
            lowest = std::min(lowest, a);
            highest = std::max(highest, a);
        }
    EXPECT_GT(painted, 0);
    EXPECT_GE(lowest, 159);
    EXPECT_LE(highest, 160);
}

TEST_F(BrushEngine, SingleCoatRefusesAnotherLayerMidStroke) {
    brush_context c;
    ASSERT_EQ(brush_build(5, c, 0, 8, s_folder), 1);
    draw_layer_ptr layer = draw_layer_new(40, 40, 8, 6);
    draw_layer_ptr same_size = draw_layer_new(40, 40, 8, 6);
    draw_layer_ptr bigger = draw_layer_new(80, 80, 8, 6);
    ASSERT_EQ(brush_begin_stroke(layer.get(), c, 10, 10, 1, 0), 1);
    EXPECT_EQ(brush_continue_stroke(bigger.get(), c, nullptr, 70, 70, 1, 1, RED, nullptr, 0, nullptr), 0);
    EXPECT_EQ(brush_continue_stroke(same_size.get(), c, nullptr, 30, 30, 1, 1, RED, nullptr, 0, nullptr), 0);
    EXPECT_EQ(alpha_of(*bigger, 70, 70), 0);
    EXPECT_EQ(brush_continue_stroke(layer.get(), c, nullptr, 30, 30, 1, 1, RED, nullptr, 0, nullptr), 1);
    EXPECT_GT(alpha_of(*layer, 20, 20), 0);
}

TEST_F(BrushEngine, ShadedDabIsLighterUpperLeft) {
    brush_context c;
    ASSERT_EQ(brush_build(10, c, 0, 8, ""), 1);
    draw_layer_ptr layer = draw_layer_new_opaque(32, 32, 8, 6);
    const raster::COLORREF blue = raster::rgb(40, 80, 200);
    ASSERT_EQ(brush_begin_stroke(layer.get(), c, 16, 16, 1, 0), 1);
    ASSERT_EQ(brush_continue_stroke(layer.get(), c, nullptr, 16.5, 16, 1, 1, blue, nullptr, 0, nullptr), 1);
    auto lightness = [&](int x, int y) {
        const std::uint8_t* p = layer->colour_at(x, y);
        return std::max({p[0], p[1], p[2]}) + std::min({p[0], p[1], p[2]});
    };
    EXPECT_GT(lightness(14, 14), lightness(18, 18) + 20);
    EXPECT_GT(lightness(16, 13), lightness(16, 19));
    // Black, the usual pen colour, shades as grey without NaN.
    brush_context black;
    ASSERT_EQ(brush_build(10, black, 0, 8, ""), 1);
    ASSERT_EQ(brush_begin_stroke(layer.get(), black, 8, 8, 1, 0), 1);
    ASSERT_EQ(brush_continue_stroke(layer.get(), black, nullptr, 8.5, 8, 1, 1, 0, nullptr, 0, nullptr), 1);
    const std::uint8_t* p = layer->colour_at(6, 6);
    EXPECT_EQ(p[0], p[1]);
    EXPECT_EQ(p[1], p[2]);
}

TEST_F(BrushEngine, PaperIsIgnoredByKinds12And13OnlyWhenContinuing) {
    const raster::packed_dib* blank = testing::grey_dib(4, 4, [](int, int) { return std::uint8_t(0); });
    for (int kind : {12, 13, 1}) {
        brush_context c;
        ASSERT_EQ(brush_build(kind, c, 0, 6, ""), 1);
        draw_layer_ptr layer = draw_layer_new(32, 32, 8, 6);
        brush_begin_stroke(layer.get(), c, 8, 8, 1, 0);
        brush_continue_stroke(layer.get(), c, nullptr, 20, 8, 1, 1, RED, blank, 0, nullptr);
        EXPECT_EQ(alpha_of(*layer, 14, 8) > 0, kind != 1) << kind;
        brush_draw_segment(c, layer.get(), nullptr, 8, 20, 20, 20, 1, RED, blank, 1, nullptr);
        EXPECT_EQ(alpha_of(*layer, 14, 20), 0) << kind;
    }
    raster::dib_free(const_cast<raster::packed_dib*>(blank));
}

TEST_F(BrushEngine, PaperScalesCoverageTiledFromTheTop) {
    raster::packed_dib* paper =
        testing::grey_dib(2, 2, [](int x, int y) { return std::uint8_t(y == 0 ? 255 : 51 * x); });
    EXPECT_DOUBLE_EQ(brush_paper_factor(paper, 0, 0), 1.0);
    EXPECT_DOUBLE_EQ(brush_paper_factor(paper, 2, 4), 1.0);
    EXPECT_DOUBLE_EQ(brush_paper_factor(paper, 0, 1), 0.0);
    EXPECT_DOUBLE_EQ(brush_paper_factor(paper, -3, -1), 0.2);
    EXPECT_DOUBLE_EQ(brush_paper_factor(nullptr, 5, 5), 1.0);
    raster::dib_free(paper);
}

TEST(BrushColours, HslRoundTripAndGreys) {
    for (raster::COLORREF c : {raster::rgb(255, 0, 0), raster::rgb(10, 200, 90), raster::rgb(30, 40, 250),
                               raster::rgb(128, 64, 200), raster::rgb(250, 250, 10)}) {
        const hsl_colour h = rgb_to_hsl(c);
        const raster::COLORREF back = hsl_to_rgb(h.h, h.l, h.s);
        EXPECT_NEAR(raster::red_of(back), raster::red_of(c), 1);
        EXPECT_NEAR(raster::green_of(back), raster::green_of(c), 1);
        EXPECT_NEAR(raster::blue_of(back), raster::blue_of(c), 1);
    }
    for (int v : {0, 77, 255}) {
        const hsl_colour h = rgb_to_hsl(raster::rgb(v, v, v));
        EXPECT_EQ(h.h, 0);
        EXPECT_EQ(h.s, 0);
        EXPECT_NEAR(h.l, v / 255.0, 1e-12);
    }
    EXPECT_EQ(hsl_to_rgb(0.3, 0.5, 0), raster::rgb(127, 127, 127));
}

TEST_F(BrushEngine, PlotLinePixelsAndPoints) {
    draw_layer_ptr layer = draw_layer_new(40, 40, 8, 6);
    brush_plot_select(1, nullptr);
    brush_plot_segment(nullptr, RED, nullptr, layer.get(), 5, 5, 5, 15, 1);     // vertical, 11 pixels
    brush_plot_segment(nullptr, RED, nullptr, layer.get(), 20, 3, 10, 3, 1);    // horizontal, 11 pixels
    brush_plot_segment(nullptr, RED, nullptr, layer.get(), 20, 20, 30, 25, 1);  // x steps: 11 pixels
    raster::RECT r = brush_plot_end();
    int painted = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) painted += alpha_of(*layer, x, y) > 0;
    EXPECT_EQ(painted, 33);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 3);
    EXPECT_EQ(r.right, 32);
    EXPECT_EQ(r.bottom, 27);
    EXPECT_GT(alpha_of(*layer, 26, 23), 0);  // y = 20 + 6 x 0.5

    // Off-layer and clipped pixels are skipped.
    raster::rgn_region* clip = raster::rgn_circle(35, 35, 3);
    brush_plot_select(1, nullptr);
    brush_plot_segment(nullptr, RED, clip, layer.get(), -100, 35, 1000, 35, 1);
    r = brush_plot_end();
    EXPECT_EQ(alpha_of(*layer, 20, 35), 0);
    EXPECT_GT(alpha_of(*layer, 35, 35), 0);
    EXPECT_GE(r.left, 31);
    raster::rgn_free(clip);

    // Wider plots go through the brush; points begin and continue one stroke.
    brush_context c;
    ASSERT_EQ(brush_build(1, c, 0, 4, ""), 1);
    draw_layer_ptr second = draw_layer_new(40, 40, 8, 6);
    brush_plot_select(4, &c);
    brush_plot_point(second.get(), nullptr, RED, 1, nullptr, 10, 10);
    EXPECT_EQ(c.started, 1u);
    brush_plot_point(second.get(), nullptr, RED, 1, nullptr, 30, 10);
    r = brush_plot_end();
    EXPECT_EQ(c.started, 0u);
    EXPECT_GT(alpha_of(*second, 20, 10), 0);
    EXPECT_LE(r.left, 10);
    EXPECT_GE(r.right, 30);
    brush_plot_select(4, &c);
    brush_plot_segment(nullptr, RED, nullptr, second.get(), 10, 30, 30, 30, 1);
    r = brush_plot_end();
    EXPECT_GT(alpha_of(*second, 20, 30), 0);
    EXPECT_GE(r.bottom, 31);
}

}  // namespace
}  // namespace board
