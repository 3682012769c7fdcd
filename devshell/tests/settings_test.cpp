#include "devshell/settings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "devshell/autostart_xdg.h"
#include "devshell/command_line.h"
#include "devshell/ini_file.h"
#include "devshell/language_choice.h"
#include "devshell/main_dlg.h"
#include "platform/tests/hostile_fs.h"

namespace devshell {
namespace {

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/devshell-settings-XXXXXX";
        m_path = mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path write(const std::string& name, const std::string& text) const {
        std::ofstream(m_path / name, std::ios::binary) << text;
        return m_path / name;
    }

private:
    std::filesystem::path m_path;
};

// "X3=7\n" without the string concatenation that trips a false warning of this compiler.
std::string line(char axis, int i, int value) {
    char text[48];
    if (axis == 'L')
        std::snprintf(text, sizeof text, "LastPointNum=%d\n", value);
    else
        std::snprintf(text, sizeof text, "%c%d=%d\n", axis, i, value);
    return text;
}

std::string points(int count, int x0) {
    std::string s = "[DetectPoint]\n";
    s += line('L', 0, count) + line('X', 0, x0) + line('Y', 0, 5);
    for (int i = 1; i < 49; ++i) s += line('X', i, i) + line('Y', i, 1);
    return s;
}

TEST(TextToInt, ReadsLikeTheSystemConversion) {
    const std::pair<const char*, int> cases[] = {
        {"  12abc", 12},
        {"-3", -3},
        {"+7", 7},
        {"abc", 0},
        {"", 0},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"\t42", 42},
        {"- 1", 0},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(text_to_int(text), want) << text;
}

TEST(IniFileFormat, ReadsLikeTheSystemReader) {
    const IniFile ini = IniFile::parse(
        "; comment\n[system config]\n  language = 4 \nLanguage=9\nhelpdoc=\"help.doc\"\nVersion='v'\n"
        "Quote=\"x\nempty=\n[System Config]\nDisplayMode=2\n");
    EXPECT_EQ(ini.get("System Config", "LANGUAGE"), "4");  // case-blind, first wins, trimmed
    EXPECT_EQ(ini.get("System Config", "helpdoc"), "help.doc");
    EXPECT_EQ(ini.get("System Config", "Version"), "v");
    EXPECT_EQ(ini.get("System Config", "Quote"), "\"x");
    EXPECT_EQ(ini.get("System Config", "empty"), "");
    EXPECT_FALSE(ini.get("System Config", "DisplayMode"));  // only in the second section of the name
    EXPECT_FALSE(ini.get("Other", "Language"));
    EXPECT_EQ(IniFile::parse("[a]\nk=" + std::string(5000, 'v')).get("a", "k")->size(), INI_MAX_VALUE_CHARS);
    // The cut counts characters: 1,000 two-byte letters keep 999 of them.
    std::string letters;
    for (int i = 0; i < 1000; ++i) letters += "\xC3\xA9";
    const std::string cut = *IniFile::parse("[a]\nk=" + letters).get("a", "k");
    EXPECT_EQ(cut.size(), 2 * INI_MAX_VALUE_CHARS);
    EXPECT_EQ(ini_char_count(cut), INI_MAX_VALUE_CHARS);
}

TEST(IniFileFormat, WritesInPlaceAndKeepsForeignLines) {
    IniFile ini =
        IniFile::parse("; keep me\r\n[System Config]\r\nLanguage=4\r\nMine=1\r\n\r\n[Linux]\r\nX=y\r\n");
    ini.set("System Config", "language", "2");
    ini.set("System Config", "DisplayMode", "0");
    ini.set("DetectPoint", "LastPointNum", "9");
    EXPECT_EQ(
        ini.serialize(),
        "; keep me\r\n[System Config]\r\nlanguage=2\r\nMine=1\r\nDisplayMode=0\r\n\r\n[Linux]\r\nX=y\r\n\r\n"
        "[DetectPoint]\r\nLastPointNum=9\r\n");

    // A file with a UTF-16LE byte-order mark goes back in that form.
    std::string wide = "\xFF\xFE";
    for (char c : std::string("[A]\nk=v\n")) wide += std::string{c, '\0'};
    IniFile utf16 = IniFile::parse(wide);
    EXPECT_EQ(utf16.get("A", "k"), "v");
    utf16.set("A", "k", "w");
    EXPECT_EQ(utf16.serialize().substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(IniFile::parse(utf16.serialize()).get("A", "k"), "w");
}

TEST(Settings, HostileAndMissingFilesGiveDefaults) {
    struct Case {
        const char* why;
        std::string text;
        int result;
        int point_count;
    };
    const Case cases[] = {
        {"missing", "", 0, 9},
        {"X0 within the width", points(9, 800), 1, 9},
        {"X0 past the width", points(9, 801), 0, 9},
        {"negative", points(9, -3), 0, 9},
        {"count 0", points(0, 10), 0, 0},
        {"count past the list", points(50, 10), 1, 49},
        {"huge count", points(2000000000, 10), 1, 49},
        {"all zero", "[DetectPoint]\nLastPointNum=3\n", 0, 3},
        {"garbage", std::string("\x01\xFF[\0=\n===\n[DetectPoint\nLastPointNum=x\n", 33), 0, 9},
        {"truncated", "[System Config]\nLanguage=1\n[DetectPo", 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DeviceSettings s;
        EXPECT_EQ(read_settings(IniFile::parse(c.text), s), c.result);
        EXPECT_EQ(s.point_count, c.point_count);
        EXPECT_EQ(s.helpdoc, "help.doc");
        EXPECT_EQ(s.version, "V4.3.4.5");
    }
    DeviceSettings s;
    read_settings(IniFile::parse("[System Config]\nDisplayMode=1\nLanguage=  5x\n"), s);
    EXPECT_EQ(s.display_mode, 0);
    EXPECT_EQ(s.language, 5);
    IniFile out;
    write_settings(out, s);
    EXPECT_EQ(out.get("System Config", "DisplayMode"), "0");
}

TEST(Settings, WriteBackKeepsTheStoredListAndItsFormat) {
    // A stored 16-point list survives a session that never calibrated.
    std::string text = "[System Config]\nForeign=1\n[DetectPoint]\nLastPointNum=16\n";
    for (int i = 0; i < 16; ++i) text += line('X', i, 10 + i) + line('Y', i, 20);
    IniFile ini = IniFile::parse(text);
    DeviceSettings s;
    EXPECT_EQ(read_settings(ini, s), 1);
    write_settings(ini, s);
    EXPECT_EQ(ini.get("DetectPoint", "LastPointNum"), "16");
    EXPECT_EQ(ini.get("DetectPoint", "X15"), "25");
    EXPECT_EQ(ini.get("DetectPoint", "X16"), "0");
    EXPECT_EQ(ini.get("DetectPoint", "Y48"), "0");
    EXPECT_EQ(ini.get("System Config", "Foreign"), "1");

    // A new file: the table's order, then the count, then X and Y interleaved.
    IniFile fresh;
    write_settings(fresh, DeviceSettings{});
    const std::string written = fresh.serialize();
    EXPECT_EQ(
        written.rfind("[System Config]\nRunApplicationAfterSystemBoot=0\nPopAssistentToolAferPPTRun=0\n"
                      "Language=0\nDetectDPILeft=0\nDetectDPITop=0\nDetectDPIRight=0\nDetectDPIBottom=0\n"
                      "DisplayMode=0\nhelpdoc=help.doc\nVersion=V4.3.4.5\n\n[DetectPoint]\nLastPointNum=9\n"
                      "X0=0\nY0=0\nX1=0\n",
                      0),
        0u);
    EXPECT_NE(written.find("X48=0\nY48=0\n"), std::string::npos);
}

TEST(Settings, SavingReplacesTheFileWhole) {
    TempDir dir;
    const auto file = dir.write("ini.config", "[System Config]\nLanguage=3\n");
    IniFile ini = IniFile::load(file);
    ini.set("System Config", "Language", "4");
    ASSERT_TRUE(ini.save(file));
    EXPECT_EQ(IniFile::load(file).get("System Config", "Language"), "4");
    EXPECT_FALSE(IniFile::load(dir.path() / "missing").get("System Config", "Language"));
    EXPECT_FALSE(IniFile::load(dir.path()).get("a", "b"));  // a folder reads as empty
}

TEST(Settings, FileBesideTheProgramOrInTheUserConfig) {
    TempDir dir;
    EXPECT_EQ(resolve_settings_file(dir.path()), dir.path() / "ini.config");

    TempDir config;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    // A folder that cannot take a file (here: one that does not exist) sends the file to the user's config.
    EXPECT_EQ(resolve_settings_file(dir.path() / "missing"), config.path() / "touchhost" / "ini.config");
    const std::filesystem::path readonly = dir.path() / "ro";
    std::filesystem::create_directories(readonly);
    std::ofstream(readonly / "ini.config") << "[System Config]\nLanguage=7\n";
    std::filesystem::permissions(readonly,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const auto file = resolve_settings_file(readonly);
    std::filesystem::permissions(readonly, std::filesystem::perms::owner_all);
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    EXPECT_EQ(file, config.path() / "touchhost" / "ini.config");
    EXPECT_EQ(IniFile::load(file).get("System Config", "Language"), "7");  // seeded from the program's copy
}

TEST(Settings, AFileThatCannotBeReadIsNeverWrittenOver) {
    TempDir program, config;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    const std::filesystem::path file = program.path() / "ini.config";
    const std::filesystem::path user = config.path() / "touchhost" / "ini.config";
    std::string calibrated = "[System Config]\nLanguage=3\n" + points(9, 100) + "[Other]\nKey=theirs\n";
    std::string oversized = calibrated;
    oversized.resize(INI_MAX_FILE_BYTES + 1, ';');
    DeviceSettings defaults;

    // Over the reader's size cap: read as defaults, saved to the per-user file, the file left alone.
    std::ofstream(file, std::ios::binary) << oversized;
    SettingsStore store = open_settings(program.path());
    EXPECT_EQ(store.file, user);
    DeviceSettings s;
    EXPECT_EQ(read_settings(store.ini, s), 0);
    EXPECT_EQ(s.language, 0);
    s.language = 5;
    EXPECT_TRUE(save_settings(store, s));
    EXPECT_EQ(std::filesystem::file_size(file), INI_MAX_FILE_BYTES + 1);
    EXPECT_EQ(IniFile::load(user).get("System Config", "Language"), "5");
    // The next start reads what that save kept.
    EXPECT_EQ(open_settings(program.path()).ini.get("System Config", "Language"), "5");

    // When the per-user file cannot be read either, nothing is written anywhere.
    std::filesystem::remove(user);
    std::filesystem::create_directories(user);
    store = open_settings(program.path());
    EXPECT_FALSE(store.file);
    EXPECT_FALSE(save_settings(store, defaults));
    EXPECT_EQ(std::filesystem::file_size(file), INI_MAX_FILE_BYTES + 1);
    std::filesystem::remove(user);

    // A file that turned unreadable after the start is not written over either.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << calibrated;
    store = open_settings(program.path());
    ASSERT_EQ(store.file, file);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << oversized;
    EXPECT_FALSE(save_settings(store, defaults));
    EXPECT_EQ(std::filesystem::file_size(file), INI_MAX_FILE_BYTES + 1);

    // No read permission; root reads anyway, so this runs as an unprivileged user.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << calibrated;
    std::filesystem::permissions(program.path(), std::filesystem::perms::all);
    std::filesystem::permissions(config.path(), std::filesystem::perms::all);
    std::filesystem::permissions(user.parent_path(), std::filesystem::perms::all);
    std::filesystem::permissions(file,
                                 std::filesystem::perms::owner_write | std::filesystem::perms::others_write);
    const test_support::ChildRun run = test_support::run_in_child(
        [&] {
            const SettingsStore unreadable = open_settings(program.path());
            DeviceSettings fresh;
            if (read_settings(unreadable.ini, fresh) != 0 || unreadable.file != user) return 1;
            return save_settings(unreadable, fresh) ? 0 : 2;
        },
        true);
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    if (run.code == test_support::CHILD_CANNOT_DROP_ROOT) GTEST_SKIP() << "cannot give up root here";
    EXPECT_EQ(run.code, 0);
    const IniFile kept = IniFile::load(file);
    EXPECT_EQ(kept.get("System Config", "Language"), "3");
    EXPECT_EQ(kept.get("DetectPoint", "X0"), "100");
    EXPECT_EQ(kept.get("Other", "Key"), "theirs");
}

TEST(LanguageChoice, SettingSystemLanguageAndMissingFiles) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "Lang");
    for (const char* l : {"CHT", "ENU", "TUK", "GEM"}) dir.write(std::string("Lang/") + l + ".xml", "<r/>");
    const LanguageTable table = build_language_table(dir.path());
    EXPECT_EQ(table[2].path, dir.path() / "Lang" / "ENU.xml");
    struct Case {
        int setting;
        std::uint16_t system;
        int want;
    };
    const Case cases[] = {
        {12, 0x0409, 2},
        {-1, 0x0409, 2},
        {12, 0x0C04, 1} /* zh-HK */,
        {12, 0x1004, 2} /* zh-SG, no CHS */,
        {12, 0x041F, 3},
        {12, 0x0416, 2},
        {4, 0x0409, 4},
        {0, 0x0409, 2} /* CHS missing */,
        {12, 0x0407, 4},
        {12, 0x0011, 2},
        {12, 0x1404, 1} /* zh-MO */,
        {11, 0x0401, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(choose_language(c.setting, c.system, table), c.want) << c.setting;
    EXPECT_EQ(language_for_system(0x0804), 0);  // zh-CN
    EXPECT_EQ(language_for_system(0x1004), 0);  // zh-SG
    EXPECT_EQ(language_for_system(0x0404), 1);  // zh-TW
    EXPECT_EQ(language_for_system(0x0004), 2);  // Chinese without a region
}

TEST(CommandLine, OnlyTheSimulateSwitch) {
    EXPECT_TRUE(parse_command_line({"--simulate"}).simulate);
    EXPECT_FALSE(parse_command_line({"--simulate"}).has_script);
    EXPECT_FALSE(parse_command_line({"/simulate", "-x", "file"}).simulate);
    EXPECT_FALSE(parse_command_line({"--simulated=x", "--simulate-x"}).simulate);
}

TEST(CommandLine, SimulateWithAContactScript) {
    CommandLine line = parse_command_line({"--simulate=demo.contacts"});
    EXPECT_TRUE(line.simulate);
    EXPECT_TRUE(line.has_script);
    EXPECT_EQ(line.script, "demo.contacts");
    line = parse_command_line({"--simulate="});  // names no file: refused when it is loaded
    EXPECT_TRUE(line.has_script);
    EXPECT_EQ(line.script, "");
    EXPECT_EQ(parse_command_line({"--simulate=a b=c", "other"}).script, "a b=c");
}

TEST(CommandLine, HelpAsksForTheUsage) {
    EXPECT_TRUE(parse_command_line({"--simulate", "--help"}).help);
    EXPECT_FALSE(parse_command_line({"-h", "help", "--simulate"}).help);
}

TEST(Autostart, DesktopEntryQuotesThePath) {
    EXPECT_EQ(desktop_exec_quote("/opt/touch host/touchhost"), "\"/opt/touch host/touchhost\"");
    EXPECT_EQ(desktop_exec_quote("/a\"b$c`d\\e%f"), "\"/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e%%f\"");
    TempDir config;
    XdgAutostart autostart(config.path());
    ASSERT_TRUE(autostart.add("/opt/touch host/touchhost"));
    std::ifstream in(autostart.entry());
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("Exec=\"/opt/touch host/touchhost\"\n"), std::string::npos);
    EXPECT_TRUE(autostart.remove());
    EXPECT_FALSE(std::filesystem::exists(autostart.entry()));
}

TEST(HelpDocument, OnlyAPlainDocumentInTheProgramFolder) {
    TempDir dir;
    dir.write("help.doc", "doc");
    dir.write("run.sh", "#!/bin/sh\n");
    std::filesystem::permissions(dir.path() / "run.sh", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(dir.path() / "sub");
    dir.write("sub/x.doc", "doc");
    EXPECT_TRUE(help_document_allowed(dir.path(), "help.doc"));
    for (const char* bad :
         {"../help.doc", "/bin/sh", "run.sh", "sub/x.doc", "sub", "..", "", "missing.doc", "a\\b"})
        EXPECT_FALSE(help_document_allowed(dir.path(), bad)) << bad;
}

}  // namespace
}  // namespace devshell
