#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/whiteboard/wb_fake.h"
#include "raster/dib/packed_dib.h"
#include "wbkit/base/app_fonts.h"
#include "wbkit/base/app_system.h"

namespace {

class FontsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_system.fake_fonts().set_families({"DejaVu Sans", "Liberation Sans", "Liberation Serif"});
        app_set_system(&m_system);
    }
    void TearDown() override {
        app_set_system(nullptr);
        app_free_role_fonts();
    }
    platform::ManualClock m_clock;
    platform::wb::FakeSystem m_system{m_clock};
};

}  // namespace

TEST_F(FontsTest, RolesPickTheShellsFonts) {
    EXPECT_EQ(app_font_by_role("normal"), nullptr);  // not made yet
    app_logfont base;
    ASSERT_EQ(app_parse_font_list("Missing Face, liberation sans ,DejaVu Sans", base, nullptr, 0), 1);
    EXPECT_STREQ(base.face, "Liberation Sans");
    app_make_role_fonts(base);
    struct Case {
        const char* role;
        const char* face;
        int height;
        int weight;
    };
    const Case cases[] = {
        {"normal", "Liberation Sans", 16, 400}, {"MENU", "Liberation Sans", 16, 400},
        {"Info", "Liberation Sans", 16, 400},   {"number", "Arial", 15, 700},
        {"title", "Liberation Sans", 18, 700},  {"button", "Liberation Sans", 14, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        const app_font* f = app_font_by_role(c.role);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->face, c.face);
        EXPECT_EQ(f->height, c.height);
        EXPECT_EQ(f->weight, c.weight);
    }
    EXPECT_EQ(app_font_by_role("caption"), nullptr);
    EXPECT_EQ(app_font_by_role(nullptr), nullptr);
}

TEST_F(FontsTest, AListWithoutAnInstalledFaceGivesNone) {
    app_logfont base;
    char face[APP_FACE_CHARS] = "x";
    EXPECT_EQ(app_parse_font_list("Nope,Neither", base, face, sizeof face), 0);
    EXPECT_STREQ(base.face, "");
    EXPECT_STREQ(face, "");
    EXPECT_EQ(app_parse_font_list("", base, face, sizeof face), 0);
    EXPECT_EQ(app_find_font("dejavu sans", base), 1);
    EXPECT_STREQ(base.face, "DejaVu Sans");
}

TEST_F(FontsTest, TextIsMeasuredAndDrawnIntoTheDib) {
    app_make_role_fonts(app_logfont{});
    const app_font* normal = app_font_by_role("normal");
    EXPECT_EQ(app_text_width("abcd", normal), 32);  // the fake advances height / 2
    EXPECT_EQ(app_text_height("abcd", normal), 16);
    raster::packed_dib* dib = raster::dib_create(100, 40, true, 0xFFFFFF);
    ASSERT_NE(dib, nullptr);
    app_draw_text(dib, "ab", app_rect{0, 0, 100, 40}, normal, 0x0000FF);  // narrower: centred
    EXPECT_EQ(raster::dib_get_pixel(dib, 41, 2), 0xFFFFFFu);
    EXPECT_EQ(raster::dib_get_pixel(dib, 42, 2), 0x0000FFu);
    app_draw_text_centred(app_rect{0, 0, 100, 40}, "a", dib, normal, 0x00FF00);
    EXPECT_EQ(raster::dib_get_pixel(dib, 50, 20), 0x00FF00u);
    EXPECT_EQ(raster::dib_get_pixel(dib, 50, 5), 0x0000FFu);
    raster::dib_free(dib);
    app_set_system(nullptr);
    EXPECT_EQ(app_text_width("abcd", normal), 0);
}

TEST_F(FontsTest, TheLauncherStartsByArgumentsOnly) {
    EXPECT_EQ(app_start_program("/usr/bin/onboard"), 1);
    ASSERT_EQ(m_system.started().size(), 1u);
    EXPECT_EQ(m_system.started()[0], (std::vector<std::string>{"/usr/bin/onboard"}));
    EXPECT_EQ(app_start_program(""), 0);
}
