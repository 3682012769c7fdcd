#include "devshell/about/about_dlg.h"

#include <gtest/gtest.h>

#include <fstream>

#include "devshell/xml_reader.h"

namespace devshell {
namespace {

std::string narrow(const std::u16string& s) {
    return utf16_to_utf8(s);
}

TEST(AboutTexts, DeviceLineWithAndWithoutADevice) {
    EXPECT_EQ(narrow(device_version_line(std::nullopt)), "Device Version : 0000");
    EXPECT_EQ(narrow(device_version_line(0x1A2B)), "Device Version : 1a2b");
    EXPECT_EQ(narrow(device_version_line(0x0004)), "Device Version : 0004");
    EXPECT_EQ(narrow(device_version_line(0xFFFF)), "Device Version : ffff");
}

TEST(AboutTexts, FromTheLanguageFileAndTheSettings) {
    char pattern[] = "/tmp/about-XXXXXX";
    const std::filesystem::path folder = mkdtemp(pattern);
    const std::filesystem::path file = folder / "ENU.xml";
    std::ofstream(file, std::ios::binary)
        << "<Lang><Dialog><IDD_ABOUTBOX><CAPTION>About it</CAPTION>"
           "<IDC_STATIC_PROGRAM>Touch &lt;b&gt;host</IDC_STATIC_PROGRAM>"
           "<IDC_STATIC_COPYRIGHT>(c) us</IDC_STATIC_COPYRIGHT><IDC_STATIC_OK>Fine</IDC_STATIC_OK>"
           "</IDD_ABOUTBOX></Dialog></Lang>";
    const AboutTexts t = about_texts(LangLookup(file), "V4.3.4.5", 0x1A2B);
    EXPECT_EQ(narrow(t.title), "About it");
    EXPECT_EQ(narrow(t.program), "Touch <b>host");  // shown as plain text by the window
    EXPECT_EQ(narrow(t.copyright), "(c) us");
    EXPECT_EQ(narrow(t.ok), "Fine");
    EXPECT_EQ(narrow(t.version), "V4.3.4.5");
    EXPECT_EQ(narrow(t.device), "Device Version : 1a2b");

    // A missing file or key leaves the text empty, never another key's text.
    const AboutTexts none = about_texts(LangLookup(folder / "none.xml"), "", std::nullopt);
    EXPECT_TRUE(none.title.empty());
    EXPECT_TRUE(none.ok.empty());
    EXPECT_EQ(narrow(none.device), "Device Version : 0000");
    std::filesystem::remove_all(folder);
}

TEST(AboutBox, HoldsTheWindowOpenFlagWhileItLives) {
    bool window_open = false;
    {
        CAboutDlg box(window_open);
        ASSERT_TRUE(box.OnInitDialog());
        EXPECT_TRUE(window_open);
        // A second box (or one while the alignment window is open) ends at once and leaves the flag.
        {
            CAboutDlg second(window_open);
            EXPECT_FALSE(second.OnInitDialog());
        }
        EXPECT_TRUE(window_open);
    }
    EXPECT_FALSE(window_open);

    window_open = true;  // held by another window
    {
        CAboutDlg box(window_open);
        EXPECT_FALSE(box.OnInitDialog());
    }
    EXPECT_TRUE(window_open);
}

}  // namespace
}  // namespace devshell
