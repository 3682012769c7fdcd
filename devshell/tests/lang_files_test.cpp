// The shipped language files hold every key the program looks up, in every language.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <map>

#include "devshell/lang_keys.h"
#include "devshell/lang_lookup.h"
#include "devshell/xml_reader.h"

namespace devshell {
namespace {

std::filesystem::path lang_dir() {
    const char* stage = std::getenv("QB_STAGE_DIR");
    return std::filesystem::path(stage ? stage : "stage") / "Lang";
}

TEST(LanguageFiles, EveryKeyInEveryLanguage) {
    for (std::string_view language : LANGUAGE_FILES) {
        SCOPED_TRACE(language);
        const auto file = lang_dir() / (std::string(language) + ".xml");
        CXmlReader reader;
        EXPECT_TRUE(reader.Load(file)) << utf16_to_utf8(reader.report());
        const LangLookup lookup(file);
        std::map<std::u16string, int> seen;
        for (const LangKey& key : LANG_KEYS) {
            SCOPED_TRACE(key.key);
            const std::u16string text =
                key.group.empty() ? lookup.text(key.key) : lookup.group(key.section, key.group, {key.key})[0];
            EXPECT_FALSE(text.empty());
            if (key.key == "ID_TRAY_WIDETH") {
                const std::string digits = utf16_to_utf8(text);
                int width = 0;
                const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), width);
                EXPECT_TRUE(ec == std::errc() && p == digits.data() + digits.size() && width > 50) << digits;
            }
        }
    }
}

TEST(LanguageFiles, ForwardSearchInFileOrderFindsEveryKey) {
    // The plain reader searches forward only; the files hold the keys in lookup order, so one pass over
    // each dialog finds every control.
    const auto file = lang_dir() / "ENU.xml";
    CXmlReader reader;
    reader.Load(file);
    ASSERT_TRUE(reader.FindElement(u"Dialog"));
    reader.IntoElement();
    ASSERT_TRUE(reader.FindElement(u"IDD_ABOUTBOX"));
    reader.IntoElement();
    for (const char16_t* key : {u"CAPTION", u"IDC_STATIC_PROGRAM", u"IDC_STATIC_COPYRIGHT", u"IDC_STATIC_OK"})
        EXPECT_TRUE(reader.FindElement(key));
    EXPECT_EQ(utf16_to_utf8(reader.GetElementText()), "OK");
}

}  // namespace
}  // namespace devshell
