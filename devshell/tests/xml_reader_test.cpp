#include "devshell/xml_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "devshell/lang_lookup.h"

namespace devshell {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

Bytes utf16(std::u16string_view text, bool big_endian, bool bom) {
    Bytes out;
    auto put = [&](char16_t u) {
        const auto hi = static_cast<std::uint8_t>(u >> 8), lo = static_cast<std::uint8_t>(u & 0xFF);
        if (big_endian)
            out.insert(out.end(), {hi, lo});
        else
            out.insert(out.end(), {lo, hi});
    };
    if (bom) put(0xFEFF);
    for (char16_t u : text) put(u);
    return out;
}

std::string narrow(std::u16string_view s) {
    return utf16_to_utf8(s);
}

// The program's calling pattern for String/<key>, on a loaded reader.
std::u16string string_text(CXmlReader& reader, std::u16string_view key) {
    std::u16string text;
    while (reader.FindElement(u"String")) {
        reader.IntoElement();
        reader.FindElement(key);
        text = reader.GetElementText();
        reader.OutOfElement();
    }
    return text;
}

void check_tree(const CXmlReader& reader) {
    const std::uint32_t count = reader.element_count();
    for (std::uint32_t i = 1; i < count; ++i) {
        const XmlElement& e = reader.element(i);
        ASSERT_LT(e.parent, count);
        ASSERT_LT(e.next_sibling, count);
        ASSERT_LT(e.first_child, count);
        ASSERT_LE(std::uint64_t(e.start) + e.length, reader.document().size());
        if (e.next_sibling) {
            ASSERT_EQ(reader.element(e.next_sibling).previous_sibling, i);
        }
    }
}

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/xmlreader-XXXXXX";
        m_path = mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    std::filesystem::path write(const std::string& name, const Bytes& data) const {
        const auto p = m_path / name;
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
        return p;
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

const std::u16string DOC = u"<r><String><IDS_A>中文 &amp; x</IDS_A></String></r>";

TEST(XmlReaderLoad, EveryEncodingGivesTheSameText) {
    // "中文" in code page 936 is D6 D0 CE C4.
    const std::string gb_body = "<r><String><IDS_A>\xD6\xD0\xCE\xC4 &amp; x</IDS_A></String></r>";
    struct Case {
        const char* why;
        Bytes in;
        const char* report_start;
    };
    const Case cases[] = {
        {"UTF-16LE with BOM", utf16(DOC, false, true), "UTF-16LE BOM + length"},
        {"UTF-16BE with BOM", utf16(DOC, true, true), "UTF-16BE BOM + length"},
        {"UTF-8 with BOM", bytes("\xEF\xBB\xBF" + narrow(DOC)), "UTF-8 BOM + length"},
        {"UTF-8 without BOM", bytes(narrow(DOC)), "UTF-8 length"},
        {"declared gb2312", bytes("<?xml version=\"1.0\" encoding=\"gb2312\"?>" + gb_body), "gb2312 length"},
        {"declared GB2312", bytes("<?xml version='1.0' encoding='GB2312' ?>\r\n" + gb_body), "GB2312 length"},
        {"html meta charset",
         bytes("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
               "charset=gbk\"/></head><String><IDS_A>\xD6\xD0\xCE\xC4 &amp; x</IDS_A>"
               "</String></html>"),
         "gbk length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CXmlReader reader;
        EXPECT_TRUE(reader.LoadBytes(c.in));
        EXPECT_EQ(narrow(string_text(reader, u"IDS_A")), "中文 & x");
        EXPECT_EQ(narrow(reader.report()).rfind(c.report_start, 0), 0u) << narrow(reader.report());
    }
}

TEST(XmlReaderLoad, ZeroUnitsAndBytesAreRemoved) {
    CXmlReader reader;
    EXPECT_TRUE(reader.LoadBytes(utf16(u"<r><String><IDS_A>plain</IDS_A></String></r>", false, false)));
    EXPECT_EQ(narrow(string_text(reader, u"IDS_A")), "plain");
    EXPECT_NE(narrow(reader.report()).find("nulls removed"), std::string::npos);
}

TEST(XmlReaderLoad, UndeclaredBytesAreTestedAsUtf8ThenTakeTheLanguageCodePage) {
    CXmlReader utf8;
    utf8.LoadBytes(bytes(" <r><String><IDS_A>caf\xC3\xA9</IDS_A></String></r>"));
    EXPECT_EQ(narrow(string_text(utf8, u"IDS_A")), "café");
    EXPECT_EQ(narrow(utf8.report()).rfind("UTF-8 length 45 (used UTF-8 detection) to 44 wide chars", 0), 0u)
        << narrow(utf8.report());

    CXmlReader latin;
    latin.LoadBytes(bytes(" <r><String><IDS_A>caf\xE9</IDS_A></String></r>"));
    EXPECT_EQ(narrow(string_text(latin, u"IDS_A")), "café");
    EXPECT_EQ(narrow(latin.report()).rfind("ANSI length 44 (used UTF-8 detection) to 44 wide chars", 0), 0u)
        << narrow(latin.report());

    // B5 C4 fails the UTF-8 test (B5 would need three more bytes); in code page 936 it is one character.
    CXmlReader chinese;
    chinese.LoadBytes(bytes(" <r><String><IDS_A>\xB5\xC4</IDS_A></String></r>"), 936);
    EXPECT_EQ(narrow(string_text(chinese, u"IDS_A")), "的");

    TempDir dir;
    CXmlReader from_file;
    from_file.Load(dir.write("CHS.xml", bytes(" <r><String><IDS_A>\xB5\xC4</IDS_A></String></r>")));
    EXPECT_EQ(narrow(string_text(from_file, u"IDS_A")), "的");
}

TEST(XmlReaderLoad, ReportsAndFailures) {
    struct Case {
        const char* why;
        std::string in;
        bool well_formed;
        const char* report;  // the whole report, or a fragment of it when `whole` is false
        bool whole;
    };
    const Case cases[] = {
        {"empty", "", false, "ANSI 0 length  Empty document", true},
        {"text only", "hello", false, "No root element", false},
        {"root with a sibling", "<a>1</a><b>2</b>", false, "Root element has sibling", false},
        {"stray end tag", "<r></z><a>t</a></r>", false, "No start tag for end tag 'z' at offset 3", false},
        {"end tag over an open one", "<r><a><b>x</a></r>", false,
         "End tag 'a' at offset 11 does not match start tag 'b' at offset 6", false},
        {"not ended", "<r>x", false, "Element 'r' at offset 0 not ended", false},
        {"not ended root lifts its children", "<r><a>x</a>", false, "Root element has sibling", false},
        {"unterminated comment", "<r><!-- abc", false, "Comment at offset 3 unterminated", false},
        {"unterminated tag", "<r><a x='>", false, "Element tag at offset 3 unterminated", false},
        {"bad tag name", "<r>< a/></r>", false, "Incorrect tag name character at offset 3", false},
        {"bad bang", "<r><!x></r>", false, "Incorrect ! tag at offset 3", false},
        {"declared UTF-32", "<?xml version=\"1.0\" encoding=\"UTF-32\"?><r/>", false, "unsupported encoding",
         false},
        {"doctype with a subset", "<!DOCTYPE r [<!ENTITY x '>'>]><r>t</r>", true, "UTF-8 length", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CXmlReader reader;
        EXPECT_EQ(reader.LoadBytes(bytes(c.in)), c.well_formed);
        const std::string report = narrow(reader.report());
        if (c.whole) {
            EXPECT_EQ(report, c.report);
        } else {
            EXPECT_NE(report.find(c.report), std::string::npos) << report;
        }
        check_tree(reader);
    }
}

TEST(XmlReaderParse, RecoveryKeepsWhatWasParsed) {
    const std::string doc = "<r><String><b><IDS_A>x</IDS_A><IDS_B>y</String></r>";
    // b is not ended: its children follow it as siblings, so the keys inside it are still found.
    for (const auto& [key, want] : {std::pair{u"IDS_A", "x"}, std::pair{u"IDS_B", ""}}) {
        CXmlReader reader;
        EXPECT_FALSE(reader.LoadBytes(bytes(doc)));
        EXPECT_EQ(narrow(string_text(reader, key)), want);
        check_tree(reader);
    }
    CXmlReader reader;
    reader.LoadBytes(bytes(doc));
    ASSERT_TRUE(reader.FindElement(u"String"));
    reader.IntoElement();
    ASSERT_TRUE(reader.FindElement(u"b"));
    EXPECT_TRUE(reader.FindElement(u"IDS_A"));
    EXPECT_TRUE(reader.FindElement(u"IDS_B"));
    EXPECT_EQ(
        narrow(reader.report()),
        "UTF-8 length 51 to 51 wide chars  End tag 'String' at offset 39 does not match start tag 'IDS_B' "
        "at offset 30");
}

TEST(XmlReaderCursor, ForwardOnlySearchAndTheLookupThatMendsIt) {
    const std::string dialog =
        "<r><Dialog><IDD_X><IDC_STATIC_OK>ok</IDC_STATIC_OK><CAPTION>cap</CAPTION></IDD_X></Dialog>"
        "<String><IDS_A>first</IDS_A><IDS_B>b</IDS_B></String><String><IDS_B>b2</IDS_B></String></r>";
    CXmlReader reader;
    ASSERT_TRUE(reader.LoadBytes(bytes(dialog)));
    ASSERT_TRUE(reader.FindElement(u"Dialog"));
    reader.IntoElement();
    ASSERT_TRUE(reader.FindElement(u"IDD_X"));
    reader.IntoElement();
    EXPECT_TRUE(reader.FindElement(u"CAPTION"));
    EXPECT_EQ(narrow(reader.GetElementText()), "cap");
    EXPECT_FALSE(reader.FindElement(u"IDC_STATIC_OK"));  // behind the cursor
    EXPECT_EQ(narrow(reader.GetElementText()), "cap");   // the text found before
    EXPECT_TRUE(reader.OutOfElement());
    EXPECT_TRUE(reader.OutOfElement());
    EXPECT_FALSE(reader.OutOfElement());

    TempDir dir;
    LangLookup lookup(dir.write("ENU.xml", bytes(dialog)));
    const auto texts = lookup.dialog("IDD_X", {"CAPTION", "IDC_STATIC_OK", "IDC_MISSING"});
    EXPECT_EQ(narrow(texts[0]), "cap");
    EXPECT_EQ(narrow(texts[1]), "ok");
    EXPECT_EQ(narrow(texts[2]), "");
    // The last section holding the key wins; a later section without it does not empty it.
    EXPECT_EQ(narrow(lookup.text("IDS_B")), "b2");
    EXPECT_EQ(narrow(lookup.text("IDS_A")), "first");
    EXPECT_EQ(narrow(lookup.text("IDS_NONE")), "");
    EXPECT_EQ(narrow(LangLookup(dir.path() / "missing.xml").text("IDS_A")), "");
}

TEST(XmlReaderCursor, EmptyReaderFindsNothing) {
    CXmlReader reader;
    EXPECT_FALSE(reader.FindElement(u"String"));
    EXPECT_FALSE(reader.IntoElement());
    EXPECT_FALSE(reader.OutOfElement());
    EXPECT_EQ(reader.GetElementText(), u"");
    TempDir dir;
    EXPECT_FALSE(reader.Load(dir.path() / "nothing.xml"));
    EXPECT_FALSE(reader.report().empty());
    EXPECT_FALSE(reader.FindElement());
}

TEST(XmlReaderText, DecodingAndContent) {
    struct Case {
        std::u16string in;
        std::u16string want;
    };
    const Case cases[] = {
        {u"&amp;&#65;&#x41;", u"&AA"},
        {u"& b", u"& b"},
        {u"&#x110000;", u"&#x110000;"},
        {u"&#xD800;", u"&#xD800;"},
        {u"&#0;", u"&#0;"},
        {u"&#12ab;", u"&#12ab;"},
        {u"&#;", u"&#;"},
        {u"&alpha;&Alpha;", u"\u03B1\u0391"},
        {u"&AMP;&apos;&nbsp;", u"&'\u00A0"},
        {u"&#x1F600;", u"\U0001F600"},
        {u"&nosuchname;", u"&nosuchname;"},
        {u"&averyveryverylongname;", u"&averyveryverylongname;"},
        {u"tail &", u"tail &"},
    };
    for (const Case& c : cases) EXPECT_EQ(CXmlReader::DecodeText(c.in), c.want) << narrow(c.in);

    CXmlReader reader;
    reader.SetDocument(
        u"<r><String><IDS_A>  a<![CDATA[<b>&amp;]]><!-- c --><?pi x?>z  </IDS_A></String></r>");
    EXPECT_EQ(narrow(string_text(reader, u"IDS_A")), "  a<b>&amp;z  ");
    reader.SetDocument(u"<r><String><IDS_A>x<k/>y</IDS_A></String></r>");
    EXPECT_EQ(narrow(string_text(reader, u"IDS_A")), "");  // an element with children has no text
}

TEST(XmlReaderEncoding, CodePageNamesAndDeclarations) {
    const std::pair<std::u16string, unsigned> names[] = {
        {u"gb2312", 936},  {u"GB2312", 936},        {u"Shift_JIS", 932}, {u"ks_c_5601-1987", 949},
        {u"big5", 950},    {u"UTF-32LE", 65005},    {u"utf-32", 0},      {u"", 0},
        {u"x-unknown", 0}, {u"Windows-1251", 1251}, {u"koi8-r", 20866},  {std::u16string(100, u'a'), 0},
        {u"utf-8", 65001}, {u"latin1", 28591},
    };
    for (const auto& [name, cp] : names) EXPECT_EQ(CXmlReader::GetCodePage(name), cp) << narrow(name);

    const std::pair<std::u16string, std::u16string> declarations[] = {
        {u"<?xml version=\"1.0\" encoding=\"koi8-r\"?><r/>", u"koi8-r"},
        {u"<?XML encoding=utf-8?><r/>", u"utf-8"},
        {u"<?xml version=\"1.0\"?><r/>", u""},
        {u"<r/><?xml encoding=\"x\"?>", u""},
        {u"<html><meta http-equiv='content-type' content='text/html;charset = big5'></html>", u"big5"},
        {u"<html><head></head><meta http-equiv='Content-Type' content='charset=x'></html>", u""},
        {u"<body><meta http-equiv='Content-Type' content='charset=x'></body>", u""},
    };
    for (const auto& [text, want] : declarations)
        EXPECT_EQ(CXmlReader::GetDeclaredEncoding(text), want) << narrow(text);
}

TEST(XmlReaderBounds, HostileFilesStayInside) {
    const std::string doc =
        "<?xml version=\"1.0\"?><!DOCTYPE r><r a='x>y'><String><!-- c --><IDS_A>&#x41;<![CDATA[z]]></IDS_A>"
        "<e/></String></r>";
    for (std::size_t n = 1; n <= doc.size(); ++n) {
        CXmlReader reader;
        reader.LoadBytes(bytes(doc.substr(0, n)));
        check_tree(reader);
        string_text(reader, u"IDS_A");
    }
    std::string noise;
    std::uint32_t seed = 7;
    for (int i = 0; i < 300; ++i) {
        seed = seed * 1103515245 + 12345;
        noise += "<>/!?-[]&;#x'\"a \0"[seed >> 16 & 15];
        CXmlReader reader;
        reader.LoadBytes(bytes(noise));
        check_tree(reader);
        string_text(reader, u"a");
    }

    const std::string name(2000, 'N');
    CXmlReader long_name;
    EXPECT_TRUE(long_name.LoadBytes(bytes("<r><String><" + name + ">long</" + name + "></String></r>")));
    EXPECT_EQ(narrow(string_text(long_name, std::u16string(name.begin(), name.end()))), "long");

    std::string deep;
    for (int i = 0; i < 10000; ++i) deep += "<d>";
    CXmlReader capped;
    EXPECT_FALSE(capped.LoadBytes(bytes("<r>" + deep + "</r>")));
    EXPECT_NE(narrow(capped.report()).find("nested too deeply"), std::string::npos);
    EXPECT_LE(capped.element_count(), XML_MAX_DEPTH + 1);
    check_tree(capped);

    TempDir dir;
    CXmlReader big;
    EXPECT_FALSE(big.Load(dir.write("ENU.xml", Bytes(5u << 20, 'a'))));
    EXPECT_EQ(narrow(big.report()), "File too large");
    EXPECT_FALSE(big.Load(dir.path()));  // a folder
}

}  // namespace
}  // namespace devshell
