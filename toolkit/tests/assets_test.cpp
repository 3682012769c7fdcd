// The generated install tree holds every text and resource name the whiteboard looks up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "toolkit/base/app_config.h"
#include "toolkit/base/app_xml.h"
#include "tools/wbassets/wb_texts.h"

namespace {

std::string stage_root() {
    const char* stage = std::getenv("QB_STAGE_DIR");
    return stage ? std::string(stage) + "/" : std::string();
}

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
