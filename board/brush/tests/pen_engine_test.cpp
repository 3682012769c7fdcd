// The pen engine: pen kinds and sizes, pressure from speed, contacts drawing side by side, and every
// pen button drawing with the generated brush data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <utility>

#include "board/brush/pen_engine.h"
#include "board/brush/tests/brush_test_support.h"
#include "tools/brushdata/brush_data.h"

namespace board {
namespace {

using testing::alpha_of;
using testing::layer_snapshot;
using testing::pixel_changed;
using testing::temp_folder;

constexpr raster::COLORREF INK = raster::rgb(20, 40, 160);

class PenEngine : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        brush_set_fixed_seed(5);
        s_data = new temp_folder("pen");
        const std::string stage = s_data->root() + "stage/";
        ASSERT_EQ(brushdata::write_all(stage), 1);
        s_resources.brush_folder = stage + "GLIB/penpat/";
        s_resources.texture_folder = stage + "GLIB/tex/file/";
    }
    static void TearDownTestSuite() {
        delete s_data;
        brush_set_fixed_seed(std::nullopt);
    }
    platform::ManualClock clock{1000};
    static temp_folder* s_data;
    static pen_resources s_resources;
};
temp_folder* PenEngine::s_data = nullptr;
pen_resources PenEngine::s_resources;

TEST(PenKinds, TableAndSizeRanges) {
    int lo = 0, hi = 0;
    pen_kind_size_range(&lo, 12, &hi);
    EXPECT_EQ(lo, 2);
    EXPECT_EQ(hi, 48);
    pen_kind_size_range(&lo, 13, &hi);
    EXPECT_EQ(lo, 2);
    EXPECT_EQ(hi, 16);
    pen_kind_size_range_by_brush(5, &lo, &hi);
    EXPECT_EQ(lo, 4);
    EXPECT_EQ(hi, 36);
    pen_kind_size_range_by_brush(99, &lo, &hi);
    EXPECT_EQ(lo, 2);
    EXPECT_EQ(hi, 16);
    for (int key = 0; key < PEN_KIND_COUNT; ++key) {
        ASSERT_NE(pen_kind_by_key(key), nullptr);
        EXPECT_EQ(pen_kind_by_key(key)->brush_kind, key + 1);
        EXPECT_EQ(pen_kind_by_key(key)->pressure, key == 0 ? 1 : 0);
    }
}

TEST_F(PenEngine, WidthGivesEvenSizesInTheRowRange) {
    kest_pen_touch_engine engine(pen_resources{}, clock);
    EXPECT_EQ(engine.set_width(0.5f), 0);  // no row
    struct row {
        int brush_kind;
        float w;
        int size;
    };
    for (const row& r :
         {row{6, 0, 8}, row{6, 1, 40}, row{6, 0.5f, 24}, row{2, 0.3f, 4}, row{1, 1.0f, 16}, row{1, 0.99f, 14},
          row{1, 0.1f, 2}, row{5, 0.05f, 4}, row{13, -3, 2}, row{13, 7, 48}}) {
        ASSERT_EQ(engine.select_pen_kind(r.brush_kind, 0), 1);
        ASSERT_EQ(engine.set_width(r.w), 1) << r.brush_kind;
        EXPECT_EQ(engine.size(), r.size) << r.brush_kind << " w " << r.w;
        EXPECT_EQ(engine.mouse_context().built, 1u);
        EXPECT_EQ(engine.mouse_context().kind, std::uint32_t(r.brush_kind));
    }
    EXPECT_EQ(engine.select_pen_kind(99, 0), 0);
}

TEST_F(PenEngine, RebuildsOnlyWhenTheSizeOrKindChanges) {
    kest_pen_touch_engine engine(s_resources, clock);
    engine.set_contact_count(2);
    ASSERT_EQ(engine.select_pen_kind(2, 0), 1);
    ASSERT_EQ(engine.set_width(0.5f), 1);
    const std::uint8_t* tips = engine.mouse_context().tips.tip(0);
    const raster::packed_dib* paper = engine.paper();
    ASSERT_NE(paper, nullptr);  // pen kind 1 draws on texture 3
    EXPECT_FLOAT_EQ(engine.width_factor(), 0.5f);
    ASSERT_EQ(engine.set_width(0.55f), 1);  // trunc(7.5) = 7 -> 6: the same size
    EXPECT_EQ(engine.mouse_context().tips.tip(0), tips);
    EXPECT_FLOAT_EQ(engine.width_factor(), 0.5f);
    ASSERT_EQ(engine.select_pen_kind(2, 0), 1);
    EXPECT_EQ(engine.mouse_context().tips.tip(0), tips);
    EXPECT_EQ(engine.paper(), paper);
    // The contacts got copies, not the same blocks.
    ASSERT_EQ(engine.contact_context(0)->built, 1u);
    EXPECT_NE(engine.contact_context(0)->tips.tip(0), tips);
    ASSERT_EQ(engine.set_width(1.0f), 1);
    EXPECT_EQ(engine.size(), 12);
    EXPECT_EQ(engine.mouse_context().tips.side, 12);
    EXPECT_EQ(engine.contact_context(1)->tips.side, 12);
    ASSERT_EQ(engine.select_pen_kind(3, 0), 1);  // another pen: everything cleared
    EXPECT_EQ(engine.mouse_context().built, 0u);
    EXPECT_EQ(engine.paper(), nullptr);
    EXPECT_EQ(engine.size(), -1);
}

TEST_F(PenEngine, OtherEraserFlagKeepsThePaperAndErasesAfterTheNextWidth) {
    kest_pen_touch_engine engine(s_resources, clock);
    ASSERT_EQ(engine.select_pen_kind(2, 0), 1);
    ASSERT_EQ(engine.set_width(0.5f), 1);
    const raster::packed_dib* paper = engine.paper();
    ASSERT_EQ(engine.select_pen_kind(2, 1), 1);
    EXPECT_EQ(engine.paper(), paper);
    EXPECT_EQ(engine.eraser(), 1);
    ASSERT_EQ(engine.set_width(0.5f), 1);
    EXPECT_EQ(engine.mouse_context().eraser, 1);

    draw_layer_ptr layer = draw_layer_new(60, 40, 8, 6);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) draw_layer_blend_pixel(*layer, x, y, INK, 1.0f);
    ASSERT_EQ(engine.begin_mouse_stroke(layer.get(), 10, 20), 1);
    raster::RECT out{};
    EXPECT_EQ(engine.continue_mouse_stroke(&out, layer.get(), 50, 20, INK, 1, nullptr), 1);
    EXPECT_LT(alpha_of(*layer, 30, 20), 128);  // erased, not painted white over the ink
    engine.end_mouse_stroke();
}

TEST_F(PenEngine, OnlyTheFirstPenSimulatesPressure) {
    kest_pen_touch_engine engine(pen_resources{}, clock);
    engine.set_contact_count(4);
    ASSERT_EQ(engine.select_pen_kind(1, 0), 1);
    EXPECT_NE(engine.mouse_pressure(), nullptr);
    ASSERT_EQ(engine.set_width(0.4f), 1);
    draw_layer_ptr layer = draw_layer_new(60, 40, 8, 6);
    ASSERT_EQ(engine.begin_mouse_stroke(layer.get(), 10, 10), 1);
    EXPECT_EQ(engine.mouse_context().pressure_flag, 1u);
    EXPECT_DOUBLE_EQ(engine.mouse_context().last_pressure, 0.5);
    raster::RECT out{};
    EXPECT_EQ(engine.continue_mouse_stroke(&out, layer.get(), 10, 10, INK, 1, nullptr), 0);  // first sample
    clock.advance(10);
    EXPECT_EQ(engine.continue_mouse_stroke(&out, layer.get(), 14, 10, INK, 1, nullptr), 1);
    clock.advance(10);
    EXPECT_EQ(engine.continue_mouse_stroke(&out, layer.get(), 14, 10, INK, 1, nullptr), 0);  // repeated point
    EXPECT_EQ(out.right, 0);
    engine.end_mouse_stroke();

    for (int kind = 2; kind <= 13; ++kind) {
        ASSERT_EQ(engine.select_pen_kind(kind, 0), 1);
        EXPECT_EQ(engine.mouse_pressure(), nullptr) << kind;
        ASSERT_EQ(engine.set_width(0.2f), 1);
        ASSERT_EQ(engine.begin_contact_stroke(3, layer.get(), 5, 5), 1);
        EXPECT_EQ(engine.contact_context(3)->pressure_flag, 0u);
        EXPECT_DOUBLE_EQ(engine.contact_context(3)->last_pressure, 1.0);
        engine.end_contact_stroke(3);
    }
}

TEST_F(PenEngine, ContactIndicesBeyondTheCountAreRefused) {
    kest_pen_touch_engine engine(pen_resources{}, clock);
    engine.set_contact_count(2);
    ASSERT_EQ(engine.select_pen_kind(3, 0), 1);
    ASSERT_EQ(engine.set_width(0.2f), 1);
    draw_layer_ptr layer = draw_layer_new(40, 40, 8, 6);
    raster::RECT out{};
    for (int i : {-1, 2, 3, 4}) {
        EXPECT_EQ(engine.begin_contact_stroke(i, layer.get(), 5, 5), 0) << i;
        EXPECT_EQ(engine.continue_contact_stroke(i, layer.get(), 20, 5, INK, 1, nullptr, &out), 0) << i;
        EXPECT_EQ(engine.end_contact_stroke(i), 0);
    }
    EXPECT_EQ(engine.begin_contact_stroke(1, layer.get(), 5, 5), 1);
    EXPECT_EQ(engine.continue_contact_stroke(1, layer.get(), 20, 5, INK, 1, nullptr, &out), 1);
    EXPECT_EQ(engine.end_contact_stroke(1), 0);
    EXPECT_EQ(engine.reset_strokes(), 0);
    kest_pen_touch_engine idle(pen_resources{}, clock);
    EXPECT_EQ(idle.reset_strokes(), 0);
    EXPECT_EQ(idle.begin_mouse_stroke(layer.get(), 1, 1), 0);
    EXPECT_EQ(idle.continue_mouse_stroke(&out, layer.get(), 9, 9, INK, 1, nullptr), 0);
}

// Two fingers drawing at once leave the same ink as the two strokes drawn one after the other.
TEST_F(PenEngine, TwoContactsDrawIndependently) {
    for (int kind : {2, 3, 5}) {
        kest_pen_touch_engine engine(s_resources, clock);
        engine.set_contact_count(2);
        ASSERT_EQ(engine.select_pen_kind(kind, 0), 1);
        ASSERT_EQ(engine.set_width(0.3f), 1);
        draw_layer_ptr together = draw_layer_new(120, 200, 8, 6);
        draw_layer_ptr apart = draw_layer_new(120, 200, 8, 6);
        auto a = [](int i) { return std::pair<double, double>(10 + 4 * i, 20 + (i % 3)); };
        auto b = [](int i) { return std::pair<double, double>(100 - 3 * i, 170 - 0.5 * i); };
        ASSERT_EQ(engine.begin_contact_stroke(0, together.get(), a(0).first, a(0).second), 1);
        ASSERT_EQ(engine.begin_contact_stroke(1, together.get(), b(0).first, b(0).second), 1);
        for (int i = 1; i <= 20; ++i) {
            engine.continue_contact_stroke(0, together.get(), a(i).first, a(i).second, INK, 0.9, nullptr,
                                           nullptr);
            engine.continue_contact_stroke(1, together.get(), b(i).first, b(i).second, INK, 0.9, nullptr,
                                           nullptr);
        }
        engine.end_contact_stroke(0);
        engine.end_contact_stroke(1);
        for (int c = 0; c < 2; ++c) {
            auto path = c == 0 ? +a : +b;
            ASSERT_EQ(engine.begin_contact_stroke(c, apart.get(), path(0).first, path(0).second), 1);
            for (int i = 1; i <= 20; ++i)
                engine.continue_contact_stroke(c, apart.get(), path(i).first, path(i).second, INK, 0.9,
                                               nullptr, nullptr);
            engine.end_contact_stroke(c);
        }
        const testing::layer_bytes x = layer_snapshot(*together), y = layer_snapshot(*apart);
        int inked = 0;
        for (int py = 0; py < 200; ++py)
            for (int px = 0; px < 120; ++px) {
                ASSERT_FALSE(pixel_changed(x, y, px, py)) << "kind " << kind << " at " << px << "," << py;
                inked += alpha_of(*together, px, py) > 0;
            }
        EXPECT_GT(inked, 100) << kind;
    }
}

TEST_F(PenEngine, AWidthChangeLeavesStrokesInProgressDrawing) {
    kest_pen_touch_engine engine(pen_resources{}, clock);
    engine.set_contact_count(2);
    ASSERT_EQ(engine.select_pen_kind(3, 0), 1);
    ASSERT_EQ(engine.set_width(0.0f), 1);
    draw_layer_ptr layer = draw_layer_new(200, 100, 8, 6);
    ASSERT_EQ(engine.begin_contact_stroke(0, layer.get(), 10, 20), 1);
    raster::RECT out{};
    ASSERT_EQ(engine.continue_contact_stroke(0, layer.get(), 40, 20, INK, 1, nullptr, &out), 1);
    // The second finger comes down with a new width.
    ASSERT_EQ(engine.set_width(1.0f), 1);
    ASSERT_EQ(engine.begin_contact_stroke(1, layer.get(), 10, 70), 1);
    EXPECT_EQ(engine.contact_context(1)->tips.side, 160);
    EXPECT_EQ(engine.contact_context(0)->tips.side, 8);
    EXPECT_EQ(engine.continue_contact_stroke(0, layer.get(), 80, 20, INK, 1, nullptr, &out), 1);
    EXPECT_GT(alpha_of(*layer, 70, 20), 0);
    engine.end_contact_stroke(0);
    ASSERT_EQ(engine.begin_contact_stroke(0, layer.get(), 10, 20), 1);
    EXPECT_EQ(engine.contact_context(0)->tips.side, 160);
    EXPECT_EQ(engine.mouse_context().tips.side, 160);
    // A contact that comes down again without having been lifted takes the new width as well.
    ASSERT_EQ(engine.set_width(0.0f), 1);
    ASSERT_EQ(engine.begin_contact_stroke(1, layer.get(), 10, 70), 1);
    EXPECT_EQ(engine.contact_context(1)->tips.side, 8);
}

TEST_F(PenEngine, MissingTexturesDrawUntextured) {
    pen_resources none;
    none.texture_folder = "/nonexistent/";
    kest_pen_touch_engine engine(none, clock);
    ASSERT_EQ(engine.select_pen_kind(2, 0), 1);
    EXPECT_EQ(engine.paper(), nullptr);
    ASSERT_EQ(engine.set_width(1.0f), 1);
    draw_layer_ptr layer = draw_layer_new(60, 30, 8, 6);
    ASSERT_EQ(engine.begin_mouse_stroke(layer.get(), 10, 15), 1);
    raster::RECT out{};
    EXPECT_EQ(engine.continue_mouse_stroke(&out, layer.get(), 50, 15, INK, 1, nullptr), 1);
    EXPECT_GT(alpha_of(*layer, 30, 15), 0);
}

// The buttons the tool tables reach: pens with brush kinds 1, 2 and 5, the eraser with kind 3.
TEST_F(PenEngine, EveryPenButtonDrawsWithTheGeneratedData) {
    struct row {
        int brush_kind;
        bool textured;
    };
    for (const row& r : {row{1, false}, row{2, true}, row{5, true}}) {
        kest_pen_touch_engine engine(s_resources, clock);
        ASSERT_EQ(engine.select_pen_kind(r.brush_kind, 0), 1);
        EXPECT_EQ(engine.paper() != nullptr, r.textured);
        ASSERT_EQ(engine.set_width(1.0f), 1);
        draw_layer_ptr layer = draw_layer_new(160, 80, 8, 6);
        ASSERT_EQ(engine.begin_mouse_stroke(layer.get(), 20, 40), 1);
        raster::RECT out{};
        for (int x = 24; x <= 140; x += 4) {
            clock.advance(16);
            engine.continue_mouse_stroke(&out, layer.get(), x, 40, INK, 1, nullptr);
        }
        engine.end_mouse_stroke();
        std::vector<int> core;
        for (int x = 50; x < 110; ++x) core.push_back(alpha_of(*layer, x, 40));
        const int lo = *std::min_element(core.begin(), core.end()),
                  hi = *std::max_element(core.begin(), core.end());
        EXPECT_GT(lo, 0) << r.brush_kind;
        if (r.textured)
            EXPECT_GT(hi - lo, 10) << r.brush_kind << ": the paper shows through";
        else
            EXPECT_LE(hi - lo, 3) << r.brush_kind;
    }
    kest_enum_pendata eraser(s_resources.brush_folder);
    ASSERT_EQ(eraser.set(1, 3, 16), 1);
    draw_layer_ptr layer = draw_layer_new(100, 100, 8, 6);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) draw_layer_blend_pixel(*layer, x, y, INK, 1.0f);
    raster::RECT out{};
    ASSERT_EQ(brush_draw_segment(eraser.context(), layer.get(), nullptr, 20, 50, 80, 50, 1, 0xFFFFFF, nullptr,
                                 1, &out),
              1);
    EXPECT_LT(alpha_of(*layer, 50, 50), 200);
    EXPECT_EQ(alpha_of(*layer, 50, 5), 255);
}

TEST_F(PenEngine, GeneratedTipSheetsHoldTheComputedTips) {
    for (const auto& [kind, size] : {std::pair{1, 12}, std::pair{1, 16}, std::pair{2, 12}}) {
        const std::string sheet =
            s_resources.brush_folder + "bmp/" + brush_kind_code(kind) + "$" + std::to_string(size) + ".bmp";
        EXPECT_TRUE(std::filesystem::exists(sheet)) << sheet;
        brush_context loaded, computed;
        ASSERT_EQ(brush_build(kind, loaded, 0, size, s_resources.brush_folder), 1);
        ASSERT_EQ(brush_build(kind, computed, 0, size, ""), 1);
        for (int t = 0; t < 100; ++t)
            ASSERT_EQ(std::memcmp(loaded.tips.tip(t), computed.tips.tip(t), std::size_t(size) * size), 0)
                << kind << " size " << size << " tip " << t;
    }
}

TEST_F(PenEngine, PendataAndPenpaperReuseWhatTheyHave) {
    kest_enum_pendata data("");
    ASSERT_EQ(data.set(0, 1, 8), 1);
    const std::uint8_t* tips = data.context().tips.tip(0);
    ASSERT_EQ(data.set(0, 1, 8), 1);
    EXPECT_EQ(data.context().tips.tip(0), tips);
    ASSERT_EQ(data.set(0, 1, 10), 1);
    EXPECT_EQ(data.context().tips.side, 10);
    ASSERT_EQ(data.set(1, 1, 10), 1);
    EXPECT_EQ(data.context().eraser, 1);
    EXPECT_EQ(data.set(0, 77, 10), 0);
    EXPECT_EQ(data.context().built, 0u);
    EXPECT_EQ(data.set(0, 1, 10), 1);

    kest_enum_penpaper paper(s_resources);
    for (int kind : {2, 5, 6, 8}) {
        ASSERT_EQ(paper.set(kind), 1);
        EXPECT_EQ(paper.texture_number(), kest_enum_penpaper::texture_of(kind));
        EXPECT_NE(paper.texture(), nullptr) << kind;
        EXPECT_EQ(raster::dib_width(paper.texture()), 128);
    }
    const raster::packed_dib* texture = paper.texture();
    ASSERT_EQ(paper.set(8), 1);
    EXPECT_EQ(paper.texture(), texture);
    ASSERT_EQ(paper.set(7), 1);
    EXPECT_EQ(paper.texture_number(), 0);
    EXPECT_EQ(paper.texture(), nullptr);
}

// ---- Pressure ---------------------------------------------------------------------------------

struct pressure_run {
    platform::ManualClock& clock;
    kest_enum_penpressure& pressure;
    int x = 0, y = 0;
    float w = 0.3f;
    float move(int dx, int dy, platform::TickMs dt, int times) {
        float f = pressure.current();
        for (int i = 0; i < times; ++i) {
            clock.advance(dt);
            x += dx;
            y += dy;
            if (pressure.sample(x, y)) f = pressure.factor(w);
        }
        return f;
    }
};

TEST_F(PenEngine, PressureFollowsSpeed) {
    kest_enum_penpressure pressure(clock);
    EXPECT_FLOAT_EQ(pressure.factor(0.3f), 0.5f);
    pressure_run run{clock, pressure};
    EXPECT_EQ(pressure.sample(0, 0), 1);  // the first sample only starts the clock
    EXPECT_EQ(pressure.new_estimate(), 0);
    EXPECT_EQ(pressure.sample(0, 0), 0);  // the same point again is refused
    run.move(3, 0, 10, 12);
    const float steady = pressure.current();
    EXPECT_FLOAT_EQ(run.move(3, 0, 10, 9), steady);  // constant speed: no change
    const float fast = run.move(9, 0, 10, 9);
    EXPECT_LT(fast, steady);
    const float slow = run.move(2, 0, 20, 12);
    EXPECT_GT(slow, fast);
}

TEST_F(PenEngine, PressureClampsAndBands) {
    for (float w : {0.2f, 0.8f}) {
        kest_enum_penpressure pressure(clock);
        pressure_run run{clock, pressure};
        run.w = w;
        pressure.sample(0, 0);
        run.move(2, 0, 10, 6);
        for (int step = 2; step < 5000; step *= 3) {
            run.move(step, 0, 10, 3);
            EXPECT_GE(pressure.current(), w < 0.5f ? 0.1f : 0.05f);
        }
        EXPECT_NEAR(pressure.current(), w < 0.5f ? 0.1f : 0.05f, 1e-6) << w;
        for (platform::TickMs dt = 10; dt < 1000000; dt *= 4) {
            run.move(2, 0, dt, 3);
            EXPECT_LE(pressure.current(), 1.0f);
        }
        EXPECT_NEAR(pressure.current(), 1.0f, 1e-6) << w;
    }
    EXPECT_FLOAT_EQ(kest_enum_penpressure::clamp(0.07f, 0.4f), 0.1f);
    EXPECT_FLOAT_EQ(kest_enum_penpressure::clamp(0.07f, 0.5f), 0.07f);
    EXPECT_FLOAT_EQ(kest_enum_penpressure::clamp(0.01f, 0.9f), 0.05f);
    EXPECT_FLOAT_EQ(kest_enum_penpressure::clamp(3.0f, 0.9f), 1.0f);

    // A thousandfold speed-up moves the ratio by the band of 6 only.
    kest_enum_penpressure pressure(clock);
    pressure_run run{clock, pressure};
    pressure.sample(0, 0);
    run.move(1, 0, 100, 6);
    const float before = pressure.ratio();
    run.move(11, 0, 1, 1);  // a jump: estimated at once
    EXPECT_FLOAT_EQ(pressure.ratio(), before * 6);
}

TEST_F(PenEngine, SharpSlowTurnPullsTheRatioBack) {
    kest_enum_penpressure pressure(clock);
    pressure_run run{clock, pressure};
    pressure.sample(0, 0);
    run.move(6, 0, 10, 6);  // two estimates at one speed, heading 180 degrees
    run.move(6, 0, 20, 3);  // slower: ratio 0.5
    ASSERT_NEAR(pressure.ratio(), 0.5f, 1e-6);
    const float before = pressure.current();
    EXPECT_EQ(pressure.is_sharp_turn(), 0);
    run.move(0, 6, 20, 3);  // turn down (90 degrees) at the same slow speed
    EXPECT_NEAR(pressure.ratio(), std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(pressure.current(), kest_enum_penpressure::clamp(before * std::sqrt(0.5f), run.w), 1e-6);
}

}  // namespace
}  // namespace board
