#include <gtest/gtest.h>

#include "raster/dib/packed_dib.h"
#include "toolkit/colorpick/dlg_color_model.h"

using raster::packed_dib;
using raster::rgb;

namespace {

// A table whose pixel (x, y) is rgb(x * 10, y * 10, 100), with two equal pixels at (3, 2) and (7, 5)
// and a distinct one at the bottom right.
packed_dib* make_table(int w = 20, int h = 12) {
    packed_dib* t = raster::dib_create(w, h, true, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) raster::dib_set_pixel(t, x, y, rgb(x * 10, y * 10, 100), 1.0f, false);
    raster::dib_set_pixel(t, 3, 2, rgb(1, 250, 1), 1.0f, false);
    raster::dib_set_pixel(t, 7, 5, rgb(1, 250, 1), 1.0f, false);
    return t;
}

class ColorModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_table = make_table();
        ASSERT_EQ(m_model.setup(m_table, {156, 55}, {156, 245}), 1);
    }
    void TearDown() override { raster::dib_free(m_table); }
    packed_dib* m_table = nullptr;
    dlg_color_model m_model;
};

}  // namespace

TEST(ColorEditRule, TypedTexts) {
    struct Case {
        const char* typed;
        bool replace;
        const char* text;
        int value;
    };
    const Case cases[] = {
        {"300", true, "30", 30}, {"256", true, "25", 25},  {"255", false, "255", 255},
        {"1a2", true, "12", 12}, {"007", false, "007", 7}, {"", false, "", 0},
        {"a", true, "0", 0},     {"0", false, "0", 0},
    };
    for (const Case& c : cases) {
        const dlg_color_edit_result r = dlg_color_edit_rule(c.typed);
        EXPECT_EQ(r.replace, c.replace) << c.typed;
        if (r.replace) {
            EXPECT_EQ(r.text, c.text) << c.typed;
        }
        EXPECT_EQ(r.value, c.value) << c.typed;
    }
}

TEST(ColorShadeBar, WhiteThePureColourAndBlack) {
    for (int w : {180, 181, 2}) {
        packed_dib* t = make_table(w, 4);
        dlg_color_model m;
        ASSERT_EQ(m.setup(t, {0, 0}, {0, 10}), 1);
        m.set_colour(rgb(200, 40, 90));
        m.shade_bar(true, -1, false);
        EXPECT_EQ(raster::dib_get_pixel(m.bar(), 0, 0), w == 2 ? 0xFFFFFFu : 0xFFFFFFu) << w;
        EXPECT_EQ(raster::dib_get_pixel(m.bar(), w / 2, 23), w == 2 ? 0u : rgb(200, 40, 90)) << w;
        EXPECT_EQ(raster::dib_get_pixel(m.bar(), w - 1, 5), 0u) << w;
        EXPECT_EQ(m.shade_position(), w / 2);
        EXPECT_EQ(m.base(), rgb(200, 40, 90));
        raster::dib_free(t);
    }
}

TEST(ColorSetup, RefusesWhatItCannotUse) {
    dlg_color_model m;
    EXPECT_EQ(m.setup(nullptr, {0, 0}, {0, 0}), 0);
    packed_dib* narrow = raster::dib_create(1, 10, true, 0);
    EXPECT_EQ(m.setup(narrow, {0, 0}, {0, 0}), 0);
    raster::dib_free(narrow);
    // An 8-bit table is read through its palette.
    std::uint8_t pal[3 * 2] = {0, 0, 0, 10, 20, 30};
    packed_dib* grey = raster::dib_create_palette(4, 4, 2, pal);
    raster::dib_pixel_ptr(grey, 2, 1)[0] = 1;
    ASSERT_EQ(m.setup(grey, {0, 0}, {0, 10}), 1);
    m.set_colour(rgb(10, 20, 30));
    m.table_nearest();
    EXPECT_EQ(m.spot().x, 2);
    EXPECT_EQ(m.spot().y, 1);
    raster::dib_free(grey);
}

TEST_F(ColorModelTest, NearestPicksTheTopLeftOfEqualPixels) {
    m_model.set_colour(rgb(1, 250, 1));
    m_model.table_nearest();
    EXPECT_EQ(m_model.spot().x, 3);
    EXPECT_EQ(m_model.spot().y, 2);
    EXPECT_EQ(m_model.colour(), rgb(1, 250, 1));  // without picking
}

TEST_F(ColorModelTest, SpotIsInvertedAndStaysInsideThePicture) {
    for (app_point p : {app_point{0, 0}, app_point{19, 11}, app_point{0, 11}, app_point{10, 6}}) {
        m_model.table_spot(p.x, p.y, false);
        const packed_dib* v = m_model.table_view();
        EXPECT_EQ(raster::dib_get_pixel(v, p.x, p.y), raster::dib_get_pixel(m_table, p.x, p.y) ^ 0xFFFFFFu);
        // A pixel of the outline inside the picture is inverted; one inside the square is not.
        if (p.x + 5 < 20) {
            EXPECT_EQ(raster::dib_get_pixel(v, p.x + 5, p.y),
                      raster::dib_get_pixel(m_table, p.x + 5, p.y) ^ 0xFFFFFFu);
        }
        if (p.x + 2 < 20) {
            EXPECT_EQ(raster::dib_get_pixel(v, p.x + 2, p.y), raster::dib_get_pixel(m_table, p.x + 2, p.y));
        }
    }
}

TEST_F(ColorModelTest, UnconfirmedRecordOpensOnTheNearestPixelAndTheMiddle) {
    const std::int32_t record[6] = {0, 99, 99, 3, 0, static_cast<std::int32_t>(rgb(1, 250, 1))};
    m_model.load_record(record);
    EXPECT_EQ(m_model.spot().x, 3);
    EXPECT_EQ(m_model.spot().y, 2);
    EXPECT_EQ(m_model.shade_position(), 10);
    EXPECT_EQ(m_model.colour(), rgb(1, 250, 1));
}

TEST_F(ColorModelTest, ConfirmedRecordReopensTheSame) {
    ASSERT_EQ(m_model.down(156 + 12, 55 + 4), 1);
    EXPECT_EQ(m_model.drag_mode(), 1);
    m_model.up();
    ASSERT_EQ(m_model.down(156 + 4, 245 + 3), 1);
    EXPECT_EQ(m_model.drag_mode(), 2);
    m_model.up();
    std::int32_t record[6] = {};
    m_model.store_record(record);
    EXPECT_EQ(record[0], 1);
    EXPECT_EQ(record[1], 12);
    EXPECT_EQ(record[2], 4);
    EXPECT_EQ(record[3], 4);
    EXPECT_EQ(record[4], static_cast<std::int32_t>(rgb(120, 40, 100)));
    EXPECT_EQ(raster::dib_get_pixel(m_model.bar(), 4, 0), static_cast<raster::COLORREF>(record[5]));

    dlg_color_model again;
    ASSERT_EQ(again.setup(m_table, {156, 55}, {156, 245}), 1);
    again.load_record(record);
    std::int32_t back[6] = {};
    again.store_record(back);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(back[i], record[i]) << i;
}

TEST_F(ColorModelTest, StoredPlacesThatDoNotFitFallBack) {
    const std::int32_t record[6] = {
        1, 500, -3, 900, static_cast<std::int32_t>(rgb(9, 9, 9)), static_cast<std::int32_t>(rgb(1, 250, 1))};
    m_model.load_record(record);
    EXPECT_EQ(m_model.spot().x, 3);
    EXPECT_EQ(m_model.shade_position(), 10);
}

TEST_F(ColorModelTest, DragPicksOnlyInsideAndPressOutsideDoesNothing) {
    EXPECT_EQ(m_model.down(10, 10), 0);
    EXPECT_EQ(m_model.drag_mode(), 0);
    ASSERT_EQ(m_model.down(156 + 1, 55 + 1), 1);
    EXPECT_EQ(m_model.move(156 + 5, 55 + 1), 1);
    EXPECT_EQ(m_model.spot().x, 5);
    EXPECT_EQ(m_model.move(156 + 50, 55 + 1), 0);  // left the table
    EXPECT_EQ(m_model.spot().x, 5);
}

TEST_F(ColorModelTest, ABoxValueMovesTheSpotAndRebuildsTheBar) {
    m_model.set_colour(rgb(0, 0, 0));
    m_model.set_channel(1, 250);
    m_model.set_channel(0, 1);
    m_model.set_channel(2, 1);
    EXPECT_EQ(m_model.spot().x, 3);
    EXPECT_EQ(m_model.spot().y, 2);
    EXPECT_EQ(m_model.base(), rgb(1, 250, 1));
    EXPECT_EQ(m_model.shade_position(), 10);
    m_model.set_channel(0, 999);
    EXPECT_EQ(m_model.channel(0), 255);
}
