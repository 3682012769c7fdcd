#pragma once
// Reader of the language files: loads one file as UTF-16 text (finding its encoding from the byte-order
// mark, a declaration or the bytes themselves), parses it into a tree of element records and walks that
// tree with a three-position cursor. It only reads. Every scan is bounded by the document's length, so a
// hostile file can end the parse early but never make it read outside the text.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace devshell {

// Document flags, from the byte-order mark.
constexpr std::uint32_t XML_FLAG_UTF16 = 0x1;
constexpr std::uint32_t XML_FLAG_UTF8_BOM = 0x4;
constexpr std::uint32_t XML_FLAG_BIG_ENDIAN = 0x80;

// Element flags.
constexpr std::uint32_t XML_FIRST_CHILD = 0x80000;
constexpr std::uint32_t XML_NOT_ENDED = 0x100000;
constexpr std::uint32_t XML_ERROR_INSIDE = 0x200000;
constexpr std::uint32_t XML_NOT_WELL_FORMED = 0x800000;  // document node only

// Caps against hostile files: a language file is a few KiB and a few levels deep.
constexpr std::uint64_t XML_MAX_FILE_BYTES = 1u << 20;
constexpr std::size_t XML_MAX_DEPTH = 256;

enum class XmlNodeKind : int {
    EndTag = 0,
    StartTag = 1,
    Text = 2,
    WhiteSpace = 4,
    CData = 8,
    ProcessingInstruction = 16,
    Comment = 32,
    DocType = 64,
    Error = -1,
    EndOfDocument = -2,
};

struct XmlNode {
    XmlNodeKind kind = XmlNodeKind::EndOfDocument;
    std::size_t start = 0;
    std::size_t length = 0;
    std::size_t name_start = 0;  // start and end tags: the name's offset and length
    std::size_t name_length = 0;
    bool empty_element = false;
    std::u16string message;  // errors and unterminated nodes
};

// One node of `text` from `offset`.
XmlNode xml_parse_node(std::u16string_view text, std::size_t offset);

// Full-width fields: the tag lengths and the level are kept apart from the flags, so long names or deep
// nesting cannot spill into other fields.
struct XmlElement {
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    std::uint32_t start_tag_length = 0;
    std::uint32_t end_tag_length = 0;
    std::uint32_t name_length = 0;
    std::uint32_t level = 0;
    std::uint32_t flags = 0;
    std::uint32_t parent = 0;
    std::uint32_t first_child = 0;
    std::uint32_t next_sibling = 0;
    std::uint32_t previous_sibling = 0;  // for a first child: the last child of the same parent
};

class CXmlReader {
public:
    CXmlReader();
    ~CXmlReader();
    CXmlReader(const CXmlReader&) = delete;
    CXmlReader& operator=(const CXmlReader&) = delete;

    void SetDocument(std::u16string_view text);
    // Reads and parses the file. True when it was read and the document is well-formed.
    bool Load(const std::filesystem::path& path);
    // The same from bytes already in memory; `fallback_codepage` stands in for the system's code page.
    bool LoadBytes(std::span<const std::uint8_t> bytes, unsigned fallback_codepage = 1252);

    bool FindElement(std::u16string_view name = {});
    bool IntoElement();
    bool OutOfElement();
    std::u16string GetElementText() const;

    const std::u16string& report() const { return m_report; }
    const std::u16string& document() const { return m_doc; }
    std::uint32_t document_flags() const { return m_doc_flags; }

    // The tree, for checks of its invariants.
    std::uint32_t element_count() const { return m_next_free; }
    const XmlElement& element(std::uint32_t index) const;
    std::u16string_view element_name(std::uint32_t index) const;

    static unsigned GetCodePage(std::u16string_view name);  // 0 = none known
    static std::u16string GetDeclaredEncoding(std::u16string_view text);
    static std::u16string DecodeText(std::u16string_view text);

private:
    bool ParseDocument(const std::u16string& load_report);
    std::uint32_t ParseElements(std::uint32_t parent);
    XmlElement& record(std::uint32_t index);
    std::uint32_t new_record();
    void clear_tree();
    void set_message(std::u16string message);
    void close_not_ended(std::uint32_t index);
    bool well_formed() const;

    std::u16string m_doc;
    std::u16string m_report;
    std::uint32_t m_parent = 0;
    std::uint32_t m_current = 0;
    std::uint32_t m_child = 0;
    bool m_current_is_element = false;
    std::uint32_t m_doc_flags = 0;
    std::vector<std::unique_ptr<XmlElement[]>> m_segments;  // 65,536 records each
    std::uint32_t m_next_free = 1;
};

// The code page a language file falls back on when its bytes are neither marked nor valid UTF-8: that
// of the file's language (from names such as "CHS.xml"), else 1252.
unsigned language_fallback_codepage(const std::filesystem::path& path);

// Bytes of a code page to UTF-16; invalid input becomes U+FFFD. False when the code page is unsupported.
bool codepage_to_utf16(unsigned codepage, std::string_view bytes, std::u16string& out);
// Lenient UTF-8 to UTF-16: bad or cut sequences give U+FFFD, never a read past the end.
std::u16string utf8_to_utf16(std::string_view bytes);
std::string utf16_to_utf8(std::u16string_view text);

}  // namespace devshell
