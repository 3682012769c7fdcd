/*
 * Checks the reader of the section and key text files, feeding it text from memory. The tests go
 * through two helpers: parsed() loads a text and value_of() looks up one value, or call the line
 * buffer directly where piece lengths and the encoding matter. Broken text is not a load error
 * here; it shows up as a key that cannot be found.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "wbkit/base/app_xml.h"

namespace {

// A missing key gives a marker instead of an empty string, so that a key with an empty value can
// be told from one that is not there.
std::string value_of(const app_xmlobj& x, const char* section, const char* key) {
    char buffer[APP_XML_VALUE_CHARS];
    if (!x.get_value(section, key, buffer, sizeof buffer)) return "<missing>";
    return buffer;
}

// EXPECT_EQ is used because ASSERT_EQ cannot stand in a function that returns a value. The load
// must give 1 for malformed and empty text too.
app_xmlobj parsed(const std::string& text) {
    app_xmlobj x;
    EXPECT_EQ(x.load_bytes(text.data(), text.size()), 1);
    return x;
}

}  // namespace

TEST(AppXml, ReadsSectionsKeysAndEntities) {
    const app_xmlobj x = parsed(
        "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n"
        "<kest>\r\n"
        "  # a comment\r\n"
        "\t<app>\r\n"
        "    <appname>Quill Box</appname>   \r\n"
        "    <empty></empty>\r\n"
        "    ; another comment\r\n"
        "    <!-- and another -->\r\n"
        "\r\n"
        "  </app>\r\n"
        "  <MSG>\r\n"
        "    <text>a&lt;br&gt;b &lt;x&gt; &amp;lt; &amp;amp;</text>\r\n"
        "  </msg>\r\n"
        "</kest>\r\n");
    EXPECT_EQ(value_of(x, "app", "appname"), "Quill Box");
    EXPECT_EQ(value_of(x, "APP", "AppName"), "Quill Box");
    EXPECT_EQ(value_of(x, "app", "empty"), "");
    // Entities are decoded once: &amp;lt; becomes &lt; and is not turned into a bare bracket. An
    // encoded br tag becomes a CR LF pair.
    EXPECT_EQ(value_of(x, "msg", "text"), "a\r\nb <x> &lt; &amp;");
    EXPECT_EQ(value_of(x, "msg", "none"), "<missing>");
    EXPECT_EQ(value_of(x, "none", "text"), "<missing>");
    // A value too long for the buffer is cut to three characters and the terminator, and the call
    // still returns 1.
    char small[4] = "zzz";
    EXPECT_EQ(x.get_value("app", "appname", small, sizeof small), 1);
    EXPECT_STREQ(small, "Qui");
}

TEST(AppXml, MalformedFilesGiveWhatCameBefore) {
    struct Case {
        const char* why;
        std::string text;
        const char* section;
        const char* key;
        std::string want;
    };
    // The two split-key cases read the same text: the key broken over two lines is missing, while
    // the font read before it stays.
    const Case cases[] = {
        {"key outside a section", "<kest>\n<appname>A</appname>\n</kest>\n", "app", "appname", "<missing>"},
        {"root is not kest", "<board>\n<app>\n<appname>A</appname>\n</app>\n</board>\n", "app", "appname",
         "<missing>"},
        {"key split over two lines",
         "<kest>\n<app>\n<font>Arial</font>\n<appname>A\n</appname>\n</app>\n</kest>\n", "app", "appname",
         "<missing>"},
        {"keys before a split key stay",
         "<kest>\n<app>\n<font>Arial</font>\n<appname>A\n</appname>\n</app>\n</kest>\n", "app", "font",
         "Arial"},
        {"unclosed section keeps its keys", "<kest>\n<app>\n<font>F</font>\n", "app", "font", "F"},
        {"closing tag of another name ends the key", "<kest>\n<app>\n<font>F</fonts>\n</app>\n</kest>\n",
         "app", "font", "<missing>"},
        {"text after the closing tag", "<kest>\n<app>\n<font>F</font>junk\n</app>\n</kest>\n", "app", "font",
         "<missing>"},
        {"names compared without case", "<KEST>\n<App>\n<Font>F</FONT>\n</app>\n</Kest>\n", "app", "font",
         "F"},
        {"only the first section of a name",
         "<kest>\n<app>\n<a>1</a>\n</app>\n<app>\n<b>2</b>\n</app>\n</kest>\n", "app", "b", "<missing>"},
        {"a second kest root is not searched",
         "<kest>\n<app>\n<a>1</a>\n</app>\n</kest>\n<kest>\n<dlg>\n<b>2</b>\n</dlg>\n</kest>\n", "dlg", "b",
         "<missing>"},
        {"no declaration line", "<kest>\n<dlg>\n<open>Open</open>\n</dlg>\n</kest>", "dlg", "open", "Open"},
        {"lone CR line ends", "<kest>\r<dlg>\r<open>Open</open>\r</dlg>\r</kest>\r", "dlg", "open", "Open"},
        {"mixed line ends", "<kest>\n<dlg>\n<open>Open</open>\n<save>Save</save>\r\n</dlg>\n</kest>\n", "dlg",
         "open", "Open"},
        {"empty text", "", "app", "font", "<missing>"},
        {"overlong tag name", "<kest>\n<" + std::string(200, 'n') + ">\n<a>1</a>\n</kest>\n", "app", "a",
         "<missing>"},
    };
    // A lookup is the only sign of trouble, since parsed() expects the load itself to succeed in
    // every case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const app_xmlobj x = parsed(c.text);
        EXPECT_EQ(value_of(x, c.section, c.key), c.want);
    }
}

TEST(AppXml, LongLinesComeInPiecesAndValuesAreCut) {
    app_xmlbuf buf;
    const std::string text = std::string(2000, 'x') + "\nnext";
    ASSERT_EQ(buf.load_bytes(text.data(), text.size()), 1);
    char line[APP_XML_LINE_CHARS];
    // The 2000 characters come as pieces of 1557 and 443. The line end is not counted, and the
    // last line needs none: "next" gives 4.
    EXPECT_EQ(buf.next_line(line), 1557);
    EXPECT_EQ(buf.next_line(line), 2000 - 1557);
    EXPECT_EQ(buf.next_line(line), 4);
    EXPECT_STREQ(line, "next");
    EXPECT_TRUE(buf.at_end());
    EXPECT_EQ(buf.next_line(line), 0);

    // The line is 6 + 1500 + 7 = 1513 characters long and so fits in one piece of 1557; what is
    // cut is the value.
    const app_xmlobj x = parsed("<kest>\n<app>\n<long>" + std::string(1500, 'v') +
                                "</long>\n<after>ok</after>\n</app>\n</kest>\n");
    char value[2048];
    ASSERT_EQ(x.get_value("app", "long", value, sizeof value), 1);
    // The buffer has room for 2048, so the limit of 512 comes from the reader. The key after the
    // long one must still be found.
    EXPECT_EQ(std::strlen(value), 512u);
    EXPECT_EQ(value_of(x, "app", "after"), "ok");
}

// The declaration counts only in the exact spelling "utf-8"; in capitals it leaves the text 8-bit.
// The signature is enough without an encoding.
TEST(AppXml, EncodingFollowsSignatureOrExactDeclaration) {
    // 0xE9 alone is not UTF-8: it is mended in a UTF-8 text and kept in an 8-bit one.
    struct Case {
        const char* why;
        std::string head;
        bool utf8;
        std::string want;
    };
    const Case cases[] = {
        {"signature", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n", true, "caf?"},
        {"declaration", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n", true, "caf?"},
        {"declaration in capitals", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", false, "caf\xE9"},
        {"no declaration", "", false, "caf\xE9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A hex escape takes in as many hex digits as follow, so the character after \xE9 must not
        // be one; here the bracket ends it.
        const std::string text = c.head + "<kest>\n<app>\n<appname>caf\xE9</appname>\n</app>\n</kest>\n";
        app_xmlbuf buf;
        ASSERT_EQ(buf.load_bytes(text.data(), text.size()), 1);
        EXPECT_EQ(buf.is_utf8(), c.utf8);
        EXPECT_EQ(value_of(parsed(text), "app", "appname"), c.want);
    }
    // Well-formed two-byte characters pass through a UTF-8 text unchanged.
    const std::string valid =
        "\xEF\xBB\xBF<kest>\n<app>\n<appname>gr\xC3\xBC\xC3\x9F</appname>\n</app>\n</kest>\n";
    EXPECT_EQ(value_of(parsed(valid), "app", "appname"), "gr\xC3\xBC\xC3\x9F");
}

TEST(AppXml, MissingFileFails) {
    app_xmlobj x;
    EXPECT_EQ(x.load("/nonexistent/c_main.xml"), 0);
    EXPECT_EQ(x.load(""), 0);
    // After a failed load the object can still be asked and simply finds nothing.
    EXPECT_EQ(value_of(x, "app", "appname"), "<missing>");
}
