#include "platform/artwork/symbols.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct temp_theme {
    fs::path root = fs::temp_directory_path() / ("wbassets_theme_" + std::to_string(::getpid()));
    temp_theme() { fs::create_directories(root / "actions" / "22"); }
    ~temp_theme() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void write(const char* name, const std::string& text) const {
        std::ofstream(root / "actions" / "22" / (std::string(name) + ".svg")) << text;
    }
};

TEST(Symbols, AMissingOrBrokenSymbolIsAnErrorThatNamesIt) {
    temp_theme theme;
    theme.write("good-one",
                "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 22 22\">"
                "<rect width=\"22\" height=\"22\" fill=\"#232629\"/></svg>");
    theme.write("cut-short", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 22 22\"><rect wid");
    theme.write("draws-nothing", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 22 22\"></svg>");
    theme.write("not-svg", "GIF89a");
    platform::art::rgba_image img;
    std::string error;
    ASSERT_TRUE(platform::art::render_symbol(theme.root.string(), "good-one", 16, 0xFF0000, img, error))
        << error;
    // The theme's text colour takes the button's ink.
    EXPECT_EQ(img.rgba[0], 255);
    EXPECT_EQ(img.rgba[1], 0);
    for (const char* name :
         {"no-such-icon", "cut-short", "draws-nothing", "not-svg", "glyph:no-such-glyph", "../escape", ""}) {
        error.clear();
        EXPECT_FALSE(platform::art::render_symbol(theme.root.string(), name, 16, 0, img, error)) << name;
        const std::string bare = std::string(name).substr(std::string(name).rfind(':') + 1);
        EXPECT_NE(error.find("\"" + bare + "\""), std::string::npos) << name << ": " << error;
    }
}

TEST(Symbols, SymbolSizesLeaveAMargin) {
    EXPECT_EQ(platform::art::symbol_size_for(40, 36), 22);
    EXPECT_EQ(platform::art::symbol_size_for(24, 24), 16);
    EXPECT_EQ(platform::art::symbol_size_for(30, 16), 12);
    EXPECT_GE(platform::art::symbol_size_for(4, 4), 8);
}

}  // namespace
