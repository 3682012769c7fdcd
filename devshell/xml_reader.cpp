#include "devshell/xml_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace devshell {
namespace {

constexpr std::uint32_t SEGMENT_RECORDS = 65536;

bool is_space(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}
bool is_quote(char16_t c) {
    return c == u'"' || c == u'\'';
}
bool is_name_start(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u':' || c == u'_' || c >= u'{';
}
char16_t lower_ascii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

bool equal_no_case(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
    return true;
}

std::u16string ascii(std::string_view s) {
    return std::u16string(s.begin(), s.end());
}
std::u16string number(std::uint64_t n) {
    return ascii(std::to_string(n));
}

// Offset of `pattern` in text at or after `from`, or npos.
std::size_t find(std::u16string_view text, std::u16string_view pattern, std::size_t from) {
    if (from > text.size()) return std::u16string_view::npos;
    return text.find(pattern, from);
}

std::u16string unterminated(const char* what, std::size_t offset) {
    return ascii(what) + u" at offset " + number(offset) + u" unterminated";
}

XmlNode error_node(std::u16string_view text, std::size_t offset, const char* kind) {
    XmlNode node;
    node.kind = XmlNodeKind::Error;
    node.start = offset;
    // Runs to the next '>', or to just before the next '<'.
    std::size_t end = offset + 1;
    while (end < text.size() && text[end] != u'>' && text[end] != u'<' && text[end] != 0) ++end;
    if (end < text.size() && text[end] == u'>') ++end;
    node.length = end - offset;
    node.message = u"Incorrect " + ascii(kind) + u" at offset " + number(offset);
    return node;
}

XmlNode open_node(XmlNodeKind kind, std::size_t offset, std::size_t end_or_npos, std::size_t text_size,
                  const char* unterminated_name) {
    XmlNode node;
    node.kind = kind;
    node.start = offset;
    if (end_or_npos == std::u16string_view::npos) {
        node.length = text_size - offset;
        node.message = unterminated(unterminated_name, offset);
    } else {
        node.length = end_or_npos - offset;
    }
    return node;
}

// The attribute `name` of a tag's text (from after its name to its '>'), quotes removed.
bool tag_attribute(std::u16string_view tag, std::u16string_view name, std::u16string& value) {
    std::size_t i = 0;
    while (i < tag.size()) {
        while (i < tag.size() && (is_space(tag[i]) || tag[i] == u'/')) ++i;
        const std::size_t name_start = i;
        while (i < tag.size() && !is_space(tag[i]) && tag[i] != u'=' && tag[i] != u'>' && tag[i] != u'?') ++i;
        const std::u16string_view attribute = tag.substr(name_start, i - name_start);
        while (i < tag.size() && is_space(tag[i])) ++i;
        std::u16string_view attribute_value;
        if (i < tag.size() && tag[i] == u'=') {
            ++i;
            while (i < tag.size() && is_space(tag[i])) ++i;
            if (i < tag.size() && is_quote(tag[i])) {
                const char16_t quote = tag[i++];
                const std::size_t v = i;
                while (i < tag.size() && tag[i] != quote) ++i;
                attribute_value = tag.substr(v, i - v);
                if (i < tag.size()) ++i;
            } else {
                const std::size_t v = i;
                while (i < tag.size() && !is_space(tag[i]) && tag[i] != u'>' && tag[i] != u'?') ++i;
                attribute_value = tag.substr(v, i - v);
            }
        }
        if (!attribute.empty() && equal_no_case(attribute, name)) {
            value = std::u16string(attribute_value);
            return true;
        }
        if (attribute.empty()) ++i;  // a stray character: step over it
    }
    return false;
}

struct CodePageName {
    const char* name;
    unsigned codepage;
};

// Encoding names as documents declare them, lower case, sorted.
constexpr CodePageName CODEPAGE_NAMES[] = {
#include "devshell/xml_codepages.inc"
};

struct EntityName {
    const char16_t* name;
    char16_t value;
};

// The named character references of HTML 4, plus "apos"; sorted, case kept.
constexpr EntityName ENTITIES[] = {
#include "devshell/xml_entities.inc"
};

bool find_entity(std::u16string_view name, char32_t& value) {
    const auto less = [](const EntityName& e, std::u16string_view n) {
        return std::u16string_view(e.name) < n;
    };
    const auto* it = std::lower_bound(std::begin(ENTITIES), std::end(ENTITIES), name, less);
    if (it == std::end(ENTITIES) || std::u16string_view(it->name) != name) return false;
    value = it->value;
    return true;
}

// A numeric reference body ("65", "x41"): every character must be a digit of its base.
bool numeric_reference(std::u16string_view body, char32_t& value) {
    unsigned base = 10;
    if (!body.empty() && (body[0] == u'x' || body[0] == u'X')) {
        base = 16;
        body.remove_prefix(1);
    }
    if (body.empty()) return false;
    std::uint64_t v = 0;
    for (char16_t c : body) {
        unsigned digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        v = v * base + digit;  // at most 8 digits reach here, so no overflow
    }
    value = static_cast<char32_t>(v);
    return true;
}

void append_code_point(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

// The loose test of a one-byte document for UTF-8: lead bytes and continuation bit 7 only.
bool looks_like_utf8(std::string_view data) {
    std::size_t i = 0;
    while (i < data.size() && data[i] != 0) {
        const auto b = static_cast<unsigned char>(data[i++]);
        if (b < 0x80) continue;
        int follow;
        if (!(b & 0x20))
            follow = 1;
        else if (!(b & 0x10))
            follow = 2;
        else if (!(b & 0x08))
            follow = 3;
        else
            return false;
        for (int k = 0; k < follow; ++k) {
            if (i >= data.size()) return false;
            if (!(static_cast<unsigned char>(data[i++]) & 0x80)) return false;
        }
    }
    return true;
}

std::u16string system_error_text(int error) {
    std::string text = std::strerror(error);
    if (const std::size_t nl = text.find('\n'); nl != std::string::npos) text.resize(nl);
    if (text.size() > 100) text.resize(100);
    return utf8_to_utf16(text);
}

}  // namespace

// ---- nodes

XmlNode xml_parse_node(std::u16string_view text, std::size_t offset) {
    const std::size_t n = text.size();
    XmlNode node;
    node.start = offset;
    if (offset >= n || text[offset] == 0) return node;  // end of document

    auto at = [&](std::size_t i) -> char16_t { return i < n ? text[i] : char16_t(0); };

    if (text[offset] != u'<') {
        std::size_t end = offset;
        bool blank = true;
        while (end < n && text[end] != u'<' && text[end] != 0) {
            if (!is_space(text[end])) blank = false;
            ++end;
        }
        node.kind = blank ? XmlNodeKind::WhiteSpace : XmlNodeKind::Text;
        node.length = end - offset;
        return node;
    }

    const char16_t c = at(offset + 1);
    if (c == u'/') {
        const std::size_t gt = find(text, u">", offset + 2);
        node = open_node(XmlNodeKind::EndTag, offset, gt == std::u16string_view::npos ? gt : gt + 1, n,
                         "Element end tag");
        node.name_start = offset + 2;
        std::size_t e = node.name_start;
        const std::size_t stop = gt == std::u16string_view::npos ? n : gt;
        while (e < stop && !is_space(text[e])) ++e;
        node.name_length = e - node.name_start;
        return node;
    }
    if (c == u'?') {
        const std::size_t end = find(text, u"?>", offset + 2);
        return open_node(XmlNodeKind::ProcessingInstruction, offset,
                         end == std::u16string_view::npos ? end : end + 2, n, "Processing instruction");
    }
    if (c == u'!') {
        const char16_t c2 = at(offset + 2);
        if (c2 == u'-') {
            if (at(offset + 3) != u'-') return error_node(text, offset, "comment tag");
            const std::size_t end = find(text, u"-->", offset + 4);
            return open_node(XmlNodeKind::Comment, offset, end == std::u16string_view::npos ? end : end + 3,
                             n, "Comment");
        }
        if (c2 == u'[') {
            if (at(offset + 3) != u'C') return error_node(text, offset, "tag");
            const std::size_t end = find(text, u"]]>", offset + 3);
            return open_node(XmlNodeKind::CData, offset, end == std::u16string_view::npos ? end : end + 3, n,
                             "CDATA Section");
        }
        if (c2 == u'D' || c2 == u'E' || c2 == u'A' || c2 == u'N') {
            // An internal subset in brackets may hold '>'; quotes inside are respected.
            std::size_t i = offset + 2;
            char16_t quote = 0;
            int brackets = 0;
            for (; i < n && text[i] != 0; ++i) {
                const char16_t d = text[i];
                if (quote) {
                    if (d == quote) quote = 0;
                } else if (is_quote(d)) {
                    quote = d;
                } else if (d == u'[') {
                    ++brackets;
                } else if (d == u']' && brackets > 0) {
                    --brackets;
                } else if (d == u'>' && brackets == 0) {
                    break;
                }
            }
            const bool closed = i < n && text[i] == u'>';
            return open_node(XmlNodeKind::DocType, offset, closed ? i + 1 : std::u16string_view::npos, n,
                             "Doctype");
        }
        return error_node(text, offset, "! tag");
    }
    if (!is_name_start(c)) return error_node(text, offset, "tag name character");

    // Start tag: up to the next '>' outside a quoted attribute value.
    std::size_t name_end = offset + 1;
    while (name_end < n && !is_space(text[name_end]) && text[name_end] != u'/' && text[name_end] != u'>' &&
           text[name_end] != 0)
        ++name_end;
    std::size_t i = name_end;
    char16_t quote = 0;
    for (; i < n && text[i] != 0; ++i) {
        const char16_t d = text[i];
        if (quote) {
            if (d == quote) quote = 0;
        } else if (is_quote(d)) {
            quote = d;
        } else if (d == u'>') {
            break;
        }
    }
    const bool closed = i < n && text[i] == u'>';
    node = open_node(XmlNodeKind::StartTag, offset, closed ? i + 1 : std::u16string_view::npos, n,
                     "Element tag");
    node.name_start = offset + 1;
    node.name_length = name_end - node.name_start;
    if (closed && i > offset + 1 && text[i - 1] == u'/') {
        const std::size_t slash = i - 1;
        node.empty_element =
            slash == name_end || (slash > offset && (is_space(text[slash - 1]) || is_quote(text[slash - 1])));
    }
    return node;
}

// ---- reader

CXmlReader::CXmlReader() {
    SetDocument({});
}
CXmlReader::~CXmlReader() = default;

XmlElement& CXmlReader::record(std::uint32_t index) {
    return m_segments[index >> 16][index & (SEGMENT_RECORDS - 1)];
}

const XmlElement& CXmlReader::element(std::uint32_t index) const {
    return m_segments[index >> 16][index & (SEGMENT_RECORDS - 1)];
}

std::u16string_view CXmlReader::element_name(std::uint32_t index) const {
    const XmlElement& e = element(index);
    if (index == 0 || e.start + 1 + static_cast<std::size_t>(e.name_length) > m_doc.size()) return {};
    return std::u16string_view(m_doc).substr(e.start + 1, e.name_length);
}

std::uint32_t CXmlReader::new_record() {
    const std::uint32_t index = m_next_free++;
    if ((index >> 16) >= m_segments.size())
        m_segments.push_back(std::make_unique<XmlElement[]>(SEGMENT_RECORDS));
    record(index) = XmlElement{};
    return index;
}

void CXmlReader::clear_tree() {
    if (m_segments.empty()) m_segments.push_back(std::make_unique<XmlElement[]>(SEGMENT_RECORDS));
    m_segments.resize(1);
    record(0) = XmlElement{};
    m_next_free = 1;
    m_parent = m_current = m_child = 0;
    m_current_is_element = false;
}

void CXmlReader::SetDocument(std::u16string_view text) {
    m_doc = std::u16string(text);
    m_report.clear();
    ParseDocument({});
}

void CXmlReader::set_message(std::u16string message) {
    if (m_report.empty()) m_report = std::move(message);
}

bool CXmlReader::well_formed() const {
    const XmlElement& doc = element(0);
    return !(doc.flags & XML_NOT_WELL_FORMED) && doc.first_child != 0 &&
           element(doc.first_child).next_sibling == 0;
}

bool CXmlReader::ParseDocument(const std::u16string& load_report) {
    clear_tree();
    std::u16string message;
    if (m_doc.empty()) {
        message = u"Empty document";
    } else {
        record(0).length = static_cast<std::uint32_t>(m_doc.size());
        const std::uint32_t first = ParseElements(0);
        message = m_report;
        if (first == 0) {
            message = u"No root element";
        } else {
            record(0).first_child = first;
            if (element(first).next_sibling != 0) message = u"Root element has sibling";
        }
    }
    if (load_report.empty())
        m_report = message;
    else if (message.empty())
        m_report = load_report;
    else
        m_report = load_report + u" " + message;
    m_parent = m_current = m_child = 0;
    m_current_is_element = false;
    return well_formed();
}

void CXmlReader::close_not_ended(std::uint32_t index) {
    XmlElement& e = record(index);
    e.flags |= XML_NOT_ENDED;
    record(0).flags |= XML_NOT_WELL_FORMED;
    e.length = e.start_tag_length;
    e.end_tag_length = 0;
    const std::uint32_t parent = e.parent;
    if (e.flags & XML_ERROR_INSIDE) {
        e.flags &= ~XML_ERROR_INSIDE;
        record(parent).flags |= XML_ERROR_INSIDE;
    }
    const std::uint32_t first = e.first_child;
    if (first == 0) return;
    // An open element is always its parent's last child, so its children simply follow it.
    const std::uint32_t last = record(first).previous_sibling;
    for (std::uint32_t c = first; c != 0; c = record(c).next_sibling) record(c).parent = parent;
    record(first).flags &= ~XML_FIRST_CHILD;
    record(first).previous_sibling = index;
    e.first_child = 0;
    e.next_sibling = first;
    record(record(parent).first_child).previous_sibling = last;
}

std::uint32_t CXmlReader::ParseElements(std::uint32_t parent) {
    m_report.clear();
    std::vector<std::uint32_t> open;
    open.reserve(6);
    std::uint32_t result = 0;
    const std::u16string_view text(m_doc);
    std::size_t offset = 0;
    auto open_element = [&]() { return open.empty() ? parent : open.back(); };
    auto mark_error = [&]() {
        record(0).flags |= XML_NOT_WELL_FORMED;
        if (open_element() != 0) record(open_element()).flags |= XML_ERROR_INSIDE;
    };

    for (;;) {
        XmlNode node = xml_parse_node(text, offset);
        if (node.kind == XmlNodeKind::EndOfDocument || !node.message.empty()) {
            if (node.kind != XmlNodeKind::EndOfDocument) {
                // Error or unterminated node: flagged, then the document ends inside it or parsing goes on.
                mark_error();
                set_message(node.message);
                if (node.kind != XmlNodeKind::Error) node.length = text.size() - offset;
            }
            if (node.kind == XmlNodeKind::EndOfDocument || offset + node.length >= text.size()) {
                if (!open.empty()) {
                    const XmlElement& inner = element(open.back());
                    set_message(u"Element '" + std::u16string(element_name(open.back())) + u"' at offset " +
                                number(inner.start) + u" not ended");
                }
                while (!open.empty()) {
                    close_not_ended(open.back());
                    open.pop_back();
                }
                break;
            }
            offset += std::max<std::size_t>(node.length, 1);
            continue;
        }

        if (node.kind == XmlNodeKind::StartTag) {
            if (open.size() >= XML_MAX_DEPTH) {
                mark_error();
                set_message(u"Element at offset " + number(node.start) + u" nested too deeply");
            } else {
                const std::uint32_t p = open_element();
                const std::uint32_t index = new_record();
                XmlElement& e = record(index);
                e.start = static_cast<std::uint32_t>(node.start);
                e.start_tag_length = static_cast<std::uint32_t>(node.length);
                e.name_length = static_cast<std::uint32_t>(node.name_length);
                e.parent = p;
                e.level = static_cast<std::uint32_t>(open.size());
                XmlElement& pe = record(p);
                if (pe.first_child == 0) {
                    pe.first_child = index;
                    record(index).flags |= XML_FIRST_CHILD;
                    record(index).previous_sibling = index;
                } else {
                    XmlElement& first = record(pe.first_child);
                    const std::uint32_t last = first.previous_sibling;
                    record(last).next_sibling = index;
                    record(index).previous_sibling = last;
                    first.previous_sibling = index;
                }
                if (result == 0) result = index;
                if (node.empty_element) {
                    record(index).length = record(index).start_tag_length;
                } else {
                    open.push_back(index);
                }
            }
        } else if (node.kind == XmlNodeKind::EndTag) {
            const std::u16string_view name = text.substr(node.name_start, node.name_length);
            std::size_t found = open.size();
            for (std::size_t k = open.size(); k-- > 0;) {
                if (element_name(open[k]) == name) {
                    found = k;
                    break;
                }
            }
            if (found == open.size()) {
                mark_error();
                set_message(u"No start tag for end tag '" + std::u16string(name) + u"' at offset " +
                            number(node.start));
            } else {
                const std::uint32_t index = open[found];
                XmlElement& e = record(index);
                e.length = static_cast<std::uint32_t>(node.start + node.length - e.start);
                e.end_tag_length = static_cast<std::uint32_t>(node.length);
                if (found + 1 < open.size()) {
                    const std::uint32_t inner = open.back();
                    set_message(u"End tag '" + std::u16string(name) + u"' at offset " +
                                number(node.start + 1) + u" does not match start tag '" +
                                std::u16string(element_name(inner)) + u"' at offset " +
                                number(element(inner).start));
                    while (open.size() > found + 1) {
                        close_not_ended(open.back());
                        open.pop_back();
                    }
                }
                open.pop_back();
            }
        }
        offset += std::max<std::size_t>(node.length, 1);
    }
    return result;
}

bool CXmlReader::FindElement(std::u16string_view name) {
    std::uint32_t current = m_current;
    std::uint32_t child = m_child;
    if (current == 0) {
        current = element(m_parent).first_child;
        if (current == 0) return false;
        child = 0;
        m_current = current;
        m_current_is_element = true;
    }
    std::uint32_t c = child == 0 ? element(current).first_child : element(child).next_sibling;
    for (; c != 0; c = element(c).next_sibling) {
        if (name.empty() || element_name(c) == name) {
            m_child = c;
            m_parent = element(current).parent;
            return true;
        }
    }
    return false;
}

bool CXmlReader::IntoElement() {
    if (m_current == 0 || !m_current_is_element) return false;
    m_parent = m_current;
    m_current = m_child;
    m_child = 0;
    m_current_is_element = m_current != 0;
    return true;
}

bool CXmlReader::OutOfElement() {
    if (m_parent == 0) return false;
    m_child = m_current;
    m_current = m_parent;
    m_parent = element(m_current).parent;
    m_current_is_element = true;
    return true;
}

std::u16string CXmlReader::GetElementText() const {
    const XmlElement& e = element(m_child);
    if (e.first_child != 0) return {};
    const std::uint64_t tags = std::uint64_t(e.start_tag_length) + e.end_tag_length;
    if (e.length <= tags) return {};
    const std::size_t begin = std::size_t(e.start) + e.start_tag_length;
    std::size_t count = e.length - tags;
    if (begin >= m_doc.size()) return {};
    count = std::min(count, m_doc.size() - begin);
    const std::u16string_view content = std::u16string_view(m_doc).substr(begin, count);
    if (content.find(u'<') == std::u16string_view::npos) return DecodeText(content);

    std::u16string out;
    std::size_t offset = 0;
    while (offset < content.size()) {
        const XmlNode node = xml_parse_node(content, offset);
        if (node.kind == XmlNodeKind::EndOfDocument) break;
        const std::size_t length = std::min(node.length, content.size() - offset);
        if (node.kind == XmlNodeKind::Text) {
            out += DecodeText(content.substr(offset, length));
        } else if (node.kind == XmlNodeKind::CData && node.message.empty() && length >= 12) {
            out += content.substr(offset + 9, length - 12);  // "<![CDATA[" ... "]]>"
        }
        offset += std::max<std::size_t>(length, 1);
    }
    return out;
}

std::u16string CXmlReader::DecodeText(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') {
            out += text[i];
            continue;
        }
        std::size_t semicolon = std::u16string_view::npos;
        for (std::size_t k = 1; k <= 10 && i + k < text.size(); ++k) {
            if (text[i + k] == u';') {
                semicolon = i + k;
                break;
            }
        }
        if (semicolon == std::u16string_view::npos) {
            out += u'&';
            continue;
        }
        const std::u16string_view name = text.substr(i + 1, semicolon - i - 1);
        char32_t value = 0;
        bool known;
        if (!name.empty() && name[0] == u'#') {
            known = numeric_reference(name.substr(1), value);
        } else {
            // Exact case first, so "&alpha;" and "&Alpha;" differ; then lower case, so "&AMP;" still works.
            known = find_entity(name, value);
            if (!known) {
                std::u16string lower(name);
                for (char16_t& c : lower) c = lower_ascii(c);
                known = find_entity(lower, value);
            }
        }
        // Zero, surrogates and values past U+10FFFF would make ill-formed UTF-16: left as they stand.
        if (!known || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            out += u'&';
            continue;
        }
        append_code_point(out, value);
        i = semicolon;
    }
    return out;
}

unsigned CXmlReader::GetCodePage(std::u16string_view name) {
    if (name.empty()) return 0;
    if (name.substr(0, 6) == u"UTF-32") return 65005;
    if (name.size() >= 100) return 0;
    std::string key;
    for (char16_t c : name) {
        if (c > 0x7F) return 0;
        key += static_cast<char>(lower_ascii(c));
    }
    const auto less = [](const CodePageName& e, const std::string& n) {
        return std::string_view(e.name) < n;
    };
    const auto* it = std::lower_bound(std::begin(CODEPAGE_NAMES), std::end(CODEPAGE_NAMES), key, less);
    if (it == std::end(CODEPAGE_NAMES) || key != it->name) return 0;
    return it->codepage;
}

std::u16string CXmlReader::GetDeclaredEncoding(std::u16string_view text) {
    bool tag_seen = false;
    bool pi_seen = false;
    bool in_html = false;
    std::size_t offset = 0;
    for (;;) {
        const XmlNode node = xml_parse_node(text, offset);
        if (node.kind == XmlNodeKind::EndOfDocument || node.kind == XmlNodeKind::Error) return {};
        const std::u16string_view body = text.substr(node.start, node.length);
        if (node.kind == XmlNodeKind::ProcessingInstruction && !pi_seen) {
            pi_seen = true;
            if (!tag_seen) {
                std::size_t e = 2;
                while (e < body.size() && !is_space(body[e]) && body[e] != u'?') ++e;
                if (equal_no_case(body.substr(2, e - 2), u"xml")) {
                    std::u16string value;
                    if (tag_attribute(body.substr(e), u"encoding", value)) return value;
                    return {};
                }
            }
        } else if (node.kind == XmlNodeKind::EndTag) {
            if (equal_no_case(text.substr(node.name_start, node.name_length), u"head")) return {};
            tag_seen = true;
        } else if (node.kind == XmlNodeKind::StartTag) {
            const std::u16string_view name = text.substr(node.name_start, node.name_length);
            const bool first_tag = !tag_seen;
            tag_seen = true;
            if (first_tag) {
                if (!equal_no_case(name, u"html")) return {};
                in_html = true;
            } else if (in_html && equal_no_case(name, u"meta")) {
                const std::u16string_view attributes = body.substr(1 + node.name_length);
                std::u16string equiv, content;
                if (tag_attribute(attributes, u"http-equiv", equiv) &&
                    equal_no_case(equiv, u"Content-Type") && tag_attribute(attributes, u"content", content)) {
                    std::u16string lower = content;
                    for (char16_t& c : lower) c = lower_ascii(c);
                    const std::size_t at = lower.find(u"charset");
                    if (at != std::u16string::npos) {
                        std::size_t i = at + 7;
                        while (i < content.size() && is_space(content[i])) ++i;
                        if (i < content.size() && content[i] == u'=') {
                            ++i;
                            while (i < content.size() && is_space(content[i])) ++i;
                            const std::size_t start = i;
                            while (i < content.size() && !is_space(content[i]) && content[i] != u';' &&
                                   !is_quote(content[i]))
                                ++i;
                            return content.substr(start, i - start);
                        }
                    }
                }
            }
        }
        if (!node.message.empty()) return {};
        offset += std::max<std::size_t>(node.length, 1);
    }
}

bool CXmlReader::Load(const std::filesystem::path& path) {
    auto fail = [&](std::u16string report) {
        // The old tree referred to the old text; both go, so nothing can point past the emptied text.
        m_doc.clear();
        clear_tree();
        m_report = std::move(report);
        return false;
    };
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec) return fail(system_error_text(ec.value()));
    // Only regular files: a FIFO or device of that name would block or never end.
    if (!std::filesystem::is_regular_file(status)) return fail(u"Not a regular file");
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return fail(system_error_text(ec.value()));
    if (size > XML_MAX_FILE_BYTES) return fail(u"File too large");

    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return fail(system_error_text(errno));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    const std::size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file);
    const bool read_error = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (read_error) return fail(system_error_text(error));
    bytes.resize(got);  // a file that shrank meanwhile is taken as it now is
    return LoadBytes(bytes, language_fallback_codepage(path));
}

bool CXmlReader::LoadBytes(std::span<const std::uint8_t> bytes, unsigned fallback_codepage) {
    if (bytes.size() > XML_MAX_FILE_BYTES) {
        m_doc.clear();
        clear_tree();
        m_report = u"File too large";
        return false;
    }
    const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::u16string name;
    std::size_t skip = 0;
    m_doc_flags = 0;
    const std::string_view head = data.substr(0, 1024);
    if (head.substr(0, 3) == "\xEF\xBB\xBF") {
        name = u"UTF-8";
        m_doc_flags = XML_FLAG_UTF8_BOM;
        skip = 3;
    } else if (head.substr(0, 2) == "\xFF\xFE") {
        name = u"UTF-16LE";
        m_doc_flags = XML_FLAG_UTF16;
        skip = 2;
    } else if (head.substr(0, 2) == "\xFE\xFF") {
        name = u"UTF-16BE";
        m_doc_flags = XML_FLAG_UTF16 | XML_FLAG_BIG_ENDIAN;
        skip = 2;
    }
    const bool bom = skip != 0;
    if (!bom) {
        name = GetDeclaredEncoding(utf8_to_utf16(head));
        if (name.empty() && !data.empty() && data[0] == '<') name = u"UTF-8";
    }
    std::u16string open_report;
    if (!name.empty()) open_report = name + (bom ? u" BOM +" : u"") + u" ";

    const std::string_view rest = data.substr(skip);
    std::u16string read_report;
    std::u16string doc;
    if (rest.empty()) {
        read_report = u"0 length ";
    } else if (m_doc_flags & XML_FLAG_UTF16) {
        const std::size_t units = rest.size() / 2;
        doc.reserve(units);
        std::size_t nulls = 0;
        const bool swap = m_doc_flags & XML_FLAG_BIG_ENDIAN;
        for (std::size_t i = 0; i < units; ++i) {
            const auto lo = static_cast<unsigned char>(rest[2 * i]);
            const auto hi = static_cast<unsigned char>(rest[2 * i + 1]);
            const char16_t unit =
                swap ? static_cast<char16_t>(lo << 8 | hi) : static_cast<char16_t>(hi << 8 | lo);
            if (unit == 0)
                ++nulls;
            else
                doc += unit;
        }
        read_report = u"length " + number(units) + u" ";
        if (nulls) read_report += u"(" + number(nulls) + u" nulls removed) ";
        if (swap) read_report += u"endian swap ";
    } else {
        std::string one_byte;
        one_byte.reserve(rest.size());
        for (char c : rest)
            if (c != 0) one_byte += c;
        const std::size_t nulls = rest.size() - one_byte.size();
        bool detected = false;
        if (name.empty()) {
            detected = true;
            if (looks_like_utf8(one_byte)) name = u"UTF-8";
        }
        read_report = u"length " + number(rest.size()) + u" ";
        if (nulls) read_report += u"(" + number(nulls) + u" nulls removed) ";
        if (detected) read_report += u"(used UTF-8 detection) ";
        unsigned codepage = GetCodePage(name);
        if (codepage == 65005) {
            // Zero bytes are gone by now, so 32-bit units cannot be rebuilt.
            read_report += u"unsupported encoding ";
        } else {
            if (codepage == 0 || !codepage_to_utf16(codepage, one_byte, doc)) {
                doc.clear();
                (void)codepage_to_utf16(fallback_codepage, one_byte, doc);
            }
            read_report += u"to " + number(doc.size()) + u" wide chars ";
        }
    }
    std::u16string load_report = open_report;
    if (load_report.empty()) load_report = name.empty() ? u"ANSI " : name + u" ";
    load_report += read_report;
    m_doc = std::move(doc);
    m_report.clear();
    return ParseDocument(load_report);
}

// ---- conversions

std::u16string utf8_to_utf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        }
        int follow;
        char32_t c;
        if ((b & 0xE0) == 0xC0)
            follow = 1, c = b & 0x1F;
        else if ((b & 0xF0) == 0xE0)
            follow = 2, c = b & 0x0F;
        else if ((b & 0xF8) == 0xF0)
            follow = 3, c = b & 0x07;
        else {
            out += u'\xFFFD';
            ++i;
            continue;
        }
        std::size_t k = 1;
        for (; k <= static_cast<std::size_t>(follow); ++k) {
            if (i + k >= bytes.size()) break;
            const auto cb = static_cast<unsigned char>(bytes[i + k]);
            if ((cb & 0xC0) != 0x80) break;
            c = c << 6 | (cb & 0x3F);
        }
        if (k <= static_cast<std::size_t>(follow)) {  // cut or broken sequence
            out += u'\xFFFD';
            i += k;
            continue;
        }
        i += k;
        static constexpr char32_t MIN[] = {0, 0x80, 0x800, 0x10000};
        if (c < MIN[follow] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            out += u'\xFFFD';
        else
            append_code_point(out, c);
    }
    return out;
}

std::string utf16_to_utf8(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

unsigned language_fallback_codepage(const std::filesystem::path& path) {
    std::string stem = path.stem().string();
    for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    static constexpr struct {
        const char* language;
        unsigned codepage;
    } FALLBACKS[] = {{"CHS", 936},  {"CHT", 950},  {"JPN", 932}, {"KRN", 949},
                     {"RUS", 1251}, {"ARA", 1256}, {"TUK", 1254}};
    for (const auto& f : FALLBACKS)
        if (stem == f.language) return f.codepage;
    return 1252;
}

}  // namespace devshell
