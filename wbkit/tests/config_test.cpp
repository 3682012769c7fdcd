#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "platform/registry.h"
#include "wbkit/base/app_config.h"
#include "wbkit/base/app_ini.h"

namespace fs = std::filesystem;

namespace {

// A temporary install tree, removed at the end of the test.
class TempTree {
public:
    TempTree() {
        // Other builds run this test at the same time: the folder is this run's alone.
        m_root =
            fs::temp_directory_path() / ("toolkit_cfg_" + std::to_string(std::random_device{}()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }
    ~TempTree() {
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    std::string root() const { return m_root.string() + "/"; }
    void write(const std::string& relative, const std::string& text = "x") const {
        const fs::path p = m_root / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }

private:
    fs::path m_root;
};

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override { app_set_registry(&m_registry); }
    void TearDown() override {
        app_set_registry(nullptr);
        app_set_program_folder(nullptr);
        app_paths() = app_config_paths{};
    }
    platform::MemoryRegistry m_registry;
    TempTree m_tree;
};

}  // namespace

TEST_F(ConfigTest, ResourceNamesPickTheirFolders) {
    m_tree.write("RES/dlg/msg/ok.jpg");
    m_tree.write("LAN/enu/c_main.xml");
    fs::create_directories(m_tree.root() + "WORK/temp");
    const std::string root = m_tree.root();
    struct Case {
        const char* name;
        const char* language;
        std::string want;
    };
    const Case cases[] = {
        {"Rdlg\\msg\\ok.jpg", nullptr, root + "RES/dlg/msg/ok.jpg"},
        {"rdlg\\msg\\ok.jpg", nullptr, root + "RES/dlg/msg/ok.jpg"},
        {".c_main.xml", "enu", root + "LAN/enu/c_main.xml"},
        {"Wtemp", nullptr, root + "WORK/temp/"},
        {"Bquillbox.bin", nullptr, root + "BIN/quillbox.bin"},
        {"Fa.txt", nullptr, root + "FILE/a.txt"},
        {"Gb.txt", nullptr, root + "GLIB/b.txt"},
        {"Mc.wav", nullptr, root + "MEDIA/c.wav"},
        {"Td.tmp", nullptr, root + "TEMP/d.tmp"},
        {"Xnone.txt", nullptr, root + "none.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char out[APP_PATH_CHARS];
        EXPECT_EQ(app_resource_path(root.c_str(), c.language, out, sizeof out, c.name, root.c_str()), 1);
        EXPECT_EQ(out, c.want);
    }
    char out[APP_PATH_CHARS];
    EXPECT_EQ(app_resource_path(root.c_str(), nullptr, out, sizeof out, "", root.c_str()), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(app_resource_path(root.c_str(), nullptr, out, 8, "Rdlg\\msg\\ok.jpg", root.c_str()), 0);
}

TEST_F(ConfigTest, MissingUnderTheInstallRootFallsBack) {
    TempTree other;
    other.write("RES/only_here.jpg");
    char out[APP_PATH_CHARS];
    EXPECT_EQ(app_resource_path(m_tree.root().c_str(), nullptr, out, sizeof out, "Ronly_here.jpg",
                                other.root().c_str()),
              1);
    EXPECT_EQ(std::string(out), other.root() + "RES/only_here.jpg");
    // Missing everywhere: the fallback's path is returned all the same.
    EXPECT_EQ(app_resource_path(m_tree.root().c_str(), nullptr, out, sizeof out, "Rnowhere.jpg",
                                other.root().c_str()),
              1);
    EXPECT_EQ(std::string(out), other.root() + "RES/nowhere.jpg");
}

TEST_F(ConfigTest, ComponentsAreFoundWhateverTheirCase) {
    m_tree.write("Lan/ENU/C_Main.xml");
    char out[APP_PATH_CHARS];
    ASSERT_EQ(app_resource_path(m_tree.root().c_str(), "enu", out, sizeof out, ".c_main.xml", nullptr), 1);
    EXPECT_EQ(std::string(out), m_tree.root() + "Lan/ENU/C_Main.xml");
}

TEST_F(ConfigTest, IniNameMakesTheSettingsKey) {
    m_tree.write("zr_conf.ini",
                 "; comment\n[other]\nINI=wrong\n[config]\n  ini = Board1 \r\nWHITE=2\nEMPTY=\n");
    app_set_program_folder(m_tree.root().c_str());
    ASSERT_EQ(app_read_ini_name(), 1);
    EXPECT_STREQ(app_paths().ini_name, "Board1");
    EXPECT_TRUE(
        m_registry.key_exists(platform::RegistryRoot::LocalMachine, "SOFTWARE\\Velmar Software\\Board1"));
    char value[64];
    EXPECT_EQ(app_read_config("WHITE", value, sizeof value), 1);
    EXPECT_STREQ(value, "2");
    EXPECT_EQ(app_read_config("EMPTY", value, sizeof value), 0);
    EXPECT_EQ(app_read_config("MISSING", value, sizeof value), 0);

    char key[1600];
    app_reg_settings_key(key, sizeof key);
    EXPECT_STREQ(key, "SOFTWARE\\Velmar Software\\Board1");
    EXPECT_EQ(app_install_root(value, sizeof value), 0);
    ASSERT_EQ(app_reg_write("/opt/board", "ZRInstallPath", key), 1);
    EXPECT_EQ(app_install_root(value, sizeof value), 1);
    EXPECT_STREQ(value, "/opt/board/");
}

TEST_F(ConfigTest, HostileIniNamesAreRefused) {
    for (const char* bad : {"../../etc", "a/b", "a\\b", "..", "x\x01y"}) {
        SCOPED_TRACE(bad);
        m_tree.write("zr_conf.ini", std::string("[CONFIG]\nINI=") + bad + "\n");
        app_set_program_folder(m_tree.root().c_str());
        EXPECT_EQ(app_read_ini_name(), 0);
        EXPECT_STREQ(app_paths().ini_name, "");
    }
}

TEST_F(ConfigTest, RegistryNeedsAnExistingKey) {
    const char* key = "SOFTWARE\\Velmar Software\\T";
    EXPECT_EQ(app_reg_write("1", "para_first", key), 0);
    EXPECT_EQ(app_reg_key_exists(key), 0);
    ASSERT_EQ(app_reg_create_key(key), 1);
    EXPECT_EQ(app_reg_key_exists(key), 1);
    ASSERT_EQ(app_reg_write("0", "para_first", key), 1);
    char buffer[APP_REG_VALUE_CHARS];
    EXPECT_EQ(app_reg_read("para_first", buffer, key), 1);
    EXPECT_STREQ(buffer, "0");
    EXPECT_EQ(app_reg_read("missing", buffer, key), 0);
    ASSERT_TRUE(m_registry.write(platform::RegistryRoot::LocalMachine, key, "number", std::uint32_t{5}));
    EXPECT_EQ(app_reg_read("number", buffer, key), 0);  // not a string value
    ASSERT_EQ(app_reg_write(std::string(3000, 'v').c_str(), "long", key), 1);
    EXPECT_EQ(app_reg_read("long", buffer, key), 1);
    EXPECT_EQ(std::strlen(buffer), 1023u);
}

TEST_F(ConfigTest, IniKeysSurviveInTheFileStore) {
    TempTree store;
    platform::IniRegistry ini(store.root());
    app_set_registry(&ini);
    const char* key = "SOFTWARE\\Velmar Software\\Board1";
    EXPECT_EQ(app_reg_key_exists(key), 0);
    ASSERT_EQ(app_reg_create_key(key), 1);
    platform::IniRegistry again(store.root());
    app_set_registry(&again);
    EXPECT_EQ(app_reg_key_exists(key), 1);
    ASSERT_EQ(app_reg_write("50", "para_size", key), 1);
    char buffer[APP_REG_VALUE_CHARS];
    EXPECT_EQ(app_reg_read("para_size", buffer, key), 1);
    EXPECT_STREQ(buffer, "50");
}

TEST_F(ConfigTest, AnUnreadableSettingsKeyIsReadAsDefaultsAndNeverWritten) {
    TempTree store;
    platform::IniRegistry ini(store.root());
    app_set_registry(&ini);
    const char* key = "SOFTWARE\\Velmar Software\\Board1";
    ASSERT_EQ(app_reg_create_key(key), 1);
    ASSERT_EQ(app_reg_write("50", "para_size", key), 1);
    const auto file = ini.key_file(platform::RegistryRoot::LocalMachine, key);
    ASSERT_TRUE(file);
    // Larger than the reader takes: someone else's data, or a damaged file, that must survive.
    std::string kept = "PARA_SIZE=s:50\nOTHER=s:theirs\n";
    kept.resize(platform::REGISTRY_MAX_FILE_BYTES + 1, '#');
    std::ofstream(*file, std::ios::binary | std::ios::trunc) << kept;
    char buffer[APP_REG_VALUE_CHARS];
    EXPECT_EQ(app_reg_read("para_size", buffer, key), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(app_reg_create_key(key), 1);
    EXPECT_EQ(app_reg_write("60", "para_size", key), 0);
    std::ifstream in(*file, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(after == kept);
}

TEST(LanguageCode, LocalesMapToSystemCodes) {
    struct Case {
        const char* locale;
        const char* code;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", "deu"},
        {"en_US.UTF-8", "enu"},
        {"zh_CN.UTF-8", "chs"},
        {"zh_TW", "cht"},
        {"C", "enu"},
        {"POSIX", "enu"},
        {"", "enu"},
        {"ja_JP", "jpn"},
        {"fr", "fra"},
        {"frx_FR", "enu"},
        {"../../x", "enu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        char out[APP_LANGUAGE_CHARS];
        app_language_from_locale(c.locale, out, sizeof out);
        EXPECT_STREQ(out, c.code);
    }
    setenv("LC_ALL", "ru_RU.UTF-8", 1);
    char out[APP_LANGUAGE_CHARS];
    app_language_code(out, sizeof out);
    EXPECT_STREQ(out, "rus");
    unsetenv("LC_ALL");
}

TEST_F(ConfigTest, EmptyingAFolderKeepsSubfoldersAndRefusesRoots) {
    m_tree.write("WORK/temp/a.jpg");
    m_tree.write("WORK/temp/b.jpg");
    m_tree.write("WORK/temp/sub/c.jpg");
    const std::string folder = m_tree.root() + "WORK/temp/";
    fs::permissions(folder + "a.jpg", fs::perms::owner_read, fs::perm_options::replace);
    EXPECT_EQ(app_empty_folder(folder.c_str()), 2);
    EXPECT_FALSE(fs::exists(folder + "a.jpg"));
    EXPECT_TRUE(fs::exists(folder + "sub/c.jpg"));
    for (const char* refused : {"", "/", "relative/dir", "//", "/./"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(app_empty_folder(refused), -1);
    }
}

TEST(AppIni, FindsValuesInHostileText) {
    const std::string text = "[CONFIG]\nA=1\n[CONFIG\nB=2\n[config]\nC=\"quoted\"\nD\n=5\nA=again\n";
    char v[8];
    EXPECT_EQ(app_ini_find(text.data(), text.size(), "CONFIG", "A", v, sizeof v), 1);
    EXPECT_STREQ(v, "1");
    EXPECT_EQ(app_ini_find(text.data(), text.size(), "CONFIG", "B", v, sizeof v), 0);
    EXPECT_EQ(app_ini_find(text.data(), text.size(), "CONFIG", "C", v, sizeof v), 1);
    EXPECT_STREQ(v, "quoted");
    const std::string nul("[CONFIG]\nX=a\0b\n", 15);
    EXPECT_EQ(app_ini_find(nul.data(), nul.size(), "CONFIG", "X", v, sizeof v), 1);
    EXPECT_STREQ(v, "a b");
    const std::string longer = "[CONFIG]\nL=" + std::string(5000, 'z');
    char big[4096];
    EXPECT_EQ(app_ini_find(longer.data(), longer.size(), "CONFIG", "L", big, sizeof big), 1);
    EXPECT_EQ(std::strlen(big), 1023u);
}
