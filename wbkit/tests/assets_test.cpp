// The generated install tree holds every text and resource name the whiteboard looks up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "raster/dib/packed_dib.h"
#include "raster/formats/image_files.h"
#include "tools/wbassets/wb_skins.h"
#include "tools/wbassets/wb_texts.h"
#include "wbkit/base/app_config.h"
#include "wbkit/base/app_text.h"
#include "wbkit/base/app_xml.h"
#include "wbkit/widgets/app_skin.h"
#include "wbkit/widgets/app_widgets.h"

namespace {

// Ends in a slash so that names can be appended directly. An unset variable gives an empty string,
// which the tests refuse at once instead of looking relative to the current folder.
std::string stage_root() {
    const char* stage = std::getenv("QB_STAGE_DIR");
    return stage ? std::string(stage) + "/" : std::string();
}

// Turns "a<br>b" into "a\r\nb". Searching from the start each time still ends, because the
// replacement contains no "<br>".
std::string decoded(const char* english) {
    std::string s = english;
    for (std::size_t p; (p = s.find("<br>")) != std::string::npos;) s.replace(p, 4, "\r\n");
    return s;
}

}  // namespace

TEST(InstallTree, EveryTextKeyResolvesInEveryLanguage) {
    const std::string root = stage_root();
    ASSERT_FALSE(root.empty());
    for (const char* language : wbassets::LANGUAGES) {
        SCOPED_TRACE(language);
        char path[APP_PATH_CHARS];
        ASSERT_EQ(app_resource_path(root.c_str(), language, path, sizeof path, ".c_main.xml", root.c_str()),
                  1);
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        app_xmlobj texts;
        ASSERT_EQ(texts.load(path), 1);
        for (const wbassets::TextEntry& e : wbassets::TEXTS) {
            SCOPED_TRACE(std::string(e.section) + "/" + e.key);
            char value[APP_XML_VALUE_CHARS];
            ASSERT_EQ(texts.get_value(e.section, e.key, value, sizeof value), 1);
            // English must match its table entry exactly, line breaks included; for the other
            // languages a non-empty value is enough. The std::string on the right makes this a
            // comparison of characters, not of addresses.
            if (std::string(language) == "enu")
                EXPECT_EQ(value, decoded(e.english));
            else
                EXPECT_NE(value[0], '\0');
        }
    }
}

TEST(InstallTree, ConfigurationAndFoldersArePresent) {
    const std::string root = stage_root();
    ASSERT_FALSE(root.empty());
    EXPECT_TRUE(std::filesystem::exists(root + "cd.lst"));
    // Set before the two readers below, since neither takes a folder to read from.
    app_set_program_folder(root.c_str());
    ASSERT_EQ(app_read_ini_name(), 1);
    EXPECT_STREQ(app_paths().ini_name, "QuillBox");
    char value[16];
    for (const char* name : {"WHITE", "PPT_HIDE", "COLOR_SAME"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(app_read_config(name, value, sizeof value), 1);
    }
    app_set_program_folder(nullptr);
    for (const char* name : {"Wtemp", "Wsave", "Wbackground", "B", "F", "G", "M", "R", "T"}) {
        SCOPED_TRACE(name);
        char path[APP_PATH_CHARS];
        ASSERT_EQ(app_resource_path(root.c_str(), nullptr, path, sizeof path, name, root.c_str()), 1);
        EXPECT_TRUE(std::filesystem::is_directory(path)) << path;
    }
}

TEST(InstallTree, EverySkinResolvesWithItsGeometry) {
    const std::string root = stage_root();
    ASSERT_FALSE(root.empty());
    // Both roots point at the stage, so a name found through either one comes from the tree under
    // test.
    app_copy_bounded(app_paths().install_root, sizeof app_paths().install_root, root.c_str());
    app_copy_bounded(app_paths().fallback_root, sizeof app_paths().fallback_root, root.c_str());
    for (const wbassets::SkinEntry& e : wbassets::SKINS) {
        SCOPED_TRACE(e.picture);
        raster::packed_dib* picture = app_load_image(e.picture, 0);
        ASSERT_NE(picture, nullptr);
        // The frames lie side by side in one strip: six frames of 20 pixels need a picture 120
        // wide, while the height is that of a single frame.
        EXPECT_EQ(raster::dib_width(picture), e.frame_width * e.frames);
        EXPECT_EQ(raster::dib_height(picture), e.height);
        // Either name may be null in the table, hence the skip. The zone goes through the same
        // checks as the mask, with the same frame count.
        for (const char* mask_name : {e.mask, e.zone}) {
            if (!mask_name) continue;
            SCOPED_TRACE(mask_name);
            app_mask* mask = app_load_mask(mask_name, e.frames, 0);
            ASSERT_NE(mask, nullptr);
            EXPECT_EQ(mask->frame_width * mask->frames, raster::dib_width(picture));
            EXPECT_EQ(mask->frame_height, raster::dib_height(picture));
            // Hits use frame 0: its centre belongs to the shape. A cursor is drawn at its hot spot and
            // never hit: it needs only some visible pixels.
            const bool empty = std::string(e.picture).find("empty") != std::string::npos;
            // A cursor with "empty" in its picture name must have no visible pixels, and another
            // cursor at least one. For the other styles a 40 x 20 frame is probed at (20, 10),
            // expecting 0 for an empty shape and 1 otherwise.
            if (e.style == wbassets::SkinStyle::Cursor)
                EXPECT_EQ(mask->sprite->total_pixels > 0, !empty);
            else
                EXPECT_EQ(app_mask_alpha_at(mask, e.frame_width / 2, e.height / 2, nullptr), empty ? 0 : 1);
            app_mask_free(mask);
        }
        raster::dib_free(picture);
        char path[APP_PATH_CHARS];
        ASSERT_EQ(app_resolve(path, sizeof path, e.picture, 0), 1);
        std::string qa = path;
        // Swaps the extension after the last dot, so a path ending in "back.jpg" is checked as
        // "back.qa" in the same folder.
        qa = qa.substr(0, qa.rfind('.')) + ".qa";
        EXPECT_FALSE(std::filesystem::exists(qa)) << "a stale sprite cache would be read instead of the mask";
    }
    // The paths are shared by the whole process; default values keep the stage roots from reaching
    // later tests.
    app_paths() = app_config_paths{};
}

// A frame takes its size from its picture, so equal dimensions here mean that either skin gives a
// panel of the same extent.
TEST(InstallTree, BothFunctionPanelSkinsHaveOneSize) {
    const wbassets::SkinEntry* back0 = nullptr;
    const wbassets::SkinEntry* back1 = nullptr;
    for (const wbassets::SkinEntry& e : wbassets::SKINS) {
        if (std::string(e.picture) == "Rwin\\fun\\back0.jpg") back0 = &e;
        if (std::string(e.picture) == "Rwin\\fun\\back1.jpg") back1 = &e;
    }
    // Must come before the comparisons, which dereference both pointers: a name absent from the
    // table leaves its pointer null.
    ASSERT_TRUE(back0 && back1);
    EXPECT_EQ(back0->frame_width, back1->frame_width);
    EXPECT_EQ(back0->height, back1->height);
}

TEST(InstallTree, APanelOfButtonsShowsEachState) {
    const std::string root = stage_root();
    ASSERT_FALSE(root.empty());
    app_copy_bounded(app_paths().install_root, sizeof app_paths().install_root, root.c_str());
    app_copy_bounded(app_paths().fallback_root, sizeof app_paths().fallback_root, root.c_str());
    raster::packed_dib* screen = raster::dib_create(360, 120, true, 0x808080);
    ASSERT_NE(screen, nullptr);
    app_common_canvas panel;
    ASSERT_EQ(panel.load_skin("Rdlg\\msg\\back.jpg", "Rdlg\\msg\\backa.bmp"), 1);
    panel.paint(nullptr, screen);
    // One row per strip, one column per state: normal, pressed, disabled.
    struct Row {
        const char* picture;
        const char* mask;
        int frames;
        int pressed, disabled;
    };
    const Row rows[] = {{"Rfun1\\but0.jpg", "Rfun1\\but0a.bmp", 6, 4, 5},
                        {"Rdlg\\msg\\but.jpg", "Rdlg\\msg\\buta.bmp", 4, 2, 3}};
    std::uint32_t centre[2][3] = {};
    for (int r = 0; r < 2; ++r) {
        // The frame numbers depend on the strip: normal is frame 0 in both, but pressed and
        // disabled are 4 and 5 in the six-frame strip and 2 and 3 in the four-frame one.
        const int states[3] = {0, rows[r].pressed, rows[r].disabled};
        for (int s = 0; s < 3; ++s) {
            app_common_button_simple b;
            // Columns start at x = 20, 130 and 240, rows at y = 20 and 65, which spreads the six
            // buttons over the 360 x 120 screen.
            ASSERT_EQ(
                b.load_masked(rows[r].frames, 0, rows[r].picture, rows[r].mask, 20 + 110 * s, 20 + 45 * r),
                1);
            b.paint_frame(nullptr, screen, states[s]);
            const app_rect rect = b.get_rect();
            // Samples 4 pixels in from the left edge at half height. The spot is the same relative
            // to each button, so a row's colours can be compared between states.
            centre[r][s] = raster::dib_get_pixel(screen, rect.left + 4, rect.top + rect.height() / 2);
        }
        SCOPED_TRACE(rows[r].picture);
        // All three pairs are needed: normal differing from pressed, and pressed from disabled,
        // would still allow normal and disabled to look alike.
        EXPECT_NE(centre[r][0], centre[r][1]);
        EXPECT_NE(centre[r][1], centre[r][2]);
        EXPECT_NE(centre[r][0], centre[r][2]);
    }
    // Kept for a person to look at.
    EXPECT_EQ(raster::img_write_bmp("button_states.bmp", screen), 1);
    raster::dib_free(screen);
    app_paths() = app_config_paths{};
}
