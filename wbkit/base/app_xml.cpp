/*
 * Turns the bytes of a language text into roots, sections and keys, then answers lookups in them
 * without regard to letter case. A load clears the old tree, lets a temporary app_xmlbuf settle
 * the encoding, and runs parse, which goes down through parse_root and parse_section one cleaned
 * line at a time. The parsing methods share m_line and m_pushed_back: a line read too far is
 * flagged, and the next read_line returns it again. Nodes are stored as soon as they are
 * recognised, so a malformed line ends the parse but leaves what came before in place.
 */
#include "wbkit/base/app_xml.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "wbkit/base/app_mem.h"
#include "wbkit/base/app_text.h"

namespace {

// One byte of the line buffer stays free for the terminating zero, which next_line provides by
// clearing the buffer first.
constexpr std::size_t LINE_PIECE = APP_XML_LINE_CHARS - 1;

// Folds the letters A to Z and nothing else; other bytes, such as accented letters in ANSI text,
// must match exactly.
bool equal_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Position of needle in hay without regard to case, or npos.
std::size_t find_nocase(std::string_view hay, std::string_view needle) {
    if (needle.size() > hay.size()) return std::string_view::npos;
    for (std::size_t i = 0; i + needle.size() <= hay.size(); ++i)
        if (equal_nocase(hay.substr(i, needle.size()), needle)) return i;
    return std::string_view::npos;
}

// The name between the line's first '<' and the first '>' after it; false when there is none, it is
// empty, too long, or a closing tag.
bool tag_name(std::string_view line, std::string_view& name, std::size_t& after) {
    const std::size_t open = line.find('<');
    if (open == std::string_view::npos) return false;
    const std::size_t close = line.find('>', open + 1);
    if (close == std::string_view::npos) return false;
    // Everything between the brackets counts as the name, attributes included, so a closing tag
    // has to repeat it in full. For "<a>x</a>" the name is "a" and after is 3.
    name = line.substr(open + 1, close - open - 1);
    after = close + 1;
    return !name.empty() && name.size() < APP_XML_NAME_CHARS && name.front() != '/';
}

std::string closing_tag(std::string_view name) {
    return "</" + std::string(name) + ">";
}

// A line that opens an element: a tag name and not its own closing tag.
bool opening_line(std::string_view line, std::string& name) {
    std::string_view n;
    std::size_t after;
    if (!tag_name(line, n, after)) return false;
    // This test separates a key from a root or section: "<a>" passes, while "<a>x</a>" is refused
    // because its closing tag follows on the same line.
    if (find_nocase(line.substr(after), closing_tag(n)) != std::string_view::npos) return false;
    name.assign(n);
    return true;
}

bool closing_line(std::string_view line, std::string_view name) {
    return equal_nocase(line, closing_tag(name));
}

// Continues behind the inserted text, so a replacement is not scanned again. from must not be
// empty, or the search would match without end.
void replace_all(std::string& s, std::string_view from, std::string_view to) {
    std::size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
}

// A key line: <name>value</name>, nothing after the closing tag.
bool key_line(std::string_view line, std::string& name, std::string& value) {
    if (line.empty() || line.front() != '<') return false;
    std::string_view n;
    std::size_t after;
    if (!tag_name(line, n, after)) return false;
    const std::string close = closing_tag(n);
    const std::size_t end = find_nocase(line.substr(after), close);
    // For "<a>x</a>" after is 3, end is 1 and the closing tag has 4 characters, which adds up to
    // the line's 8. Text behind the first closing tag breaks the sum and rejects the line.
    if (end == std::string_view::npos || after + end + close.size() != line.size()) return false;
    std::string raw(line.substr(after, end));
    // Cutting before decoding can split an entity, whose first characters then stay in the value
    // as plain text.
    if (raw.size() > APP_XML_RAW_CHARS - 1) raw.resize(APP_XML_RAW_CHARS - 1);
    // The line-break form goes first, because decoding &lt; and &gt; would turn it into <br>,
    // which this search would miss. &amp; goes last, so that &amp;lt; ends as the text &lt; and is
    // not decoded twice.
    replace_all(raw, "&lt;br&gt;", "\r\n");
    replace_all(raw, "&lt;", "<");
    replace_all(raw, "&gt;", ">");
    replace_all(raw, "&amp;", "&");
    if (raw.size() > APP_XML_VALUE_CHARS - 1) raw.resize(APP_XML_VALUE_CHARS - 1);
    name.assign(n);
    value = std::move(raw);
    return true;
}

}  // namespace

// ---- app_xmlbuf

app_xmlbuf::~app_xmlbuf() {
    reset();
}

void app_xmlbuf::reset() {
    app_mem_free(m_text);
    m_text = nullptr;
    m_length = 0;
    m_utf8 = false;
    m_capacity = 0;
    m_pos = 0;
}

int app_xmlbuf::load(const char* path) {
    reset();
    if (!path || !*path) return 0;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    std::string data;
    char chunk[8192];
    std::size_t got;
    bool too_large = false;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        // Testing before the append keeps data within the limit; a file of exactly the limit still
        // passes.
        if (data.size() + got > APP_XML_MAX_FILE_BYTES) {
            too_large = true;
            break;
        }
        data.append(chunk, got);
    }
    // fread returns 0 both at the end and on an error, so the stream has to be asked before it is
    // closed.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (too_large || failed) return 0;
    return load_bytes(data.data(), data.size());
}

int app_xmlbuf::load_bytes(const char* data, std::size_t length) {
    // The old text is released before data is looked at, so data must not point into this object's
    // own text.
    reset();
    if (!data && length) return 0;
    if (length > APP_XML_MAX_FILE_BYTES) return 0;
    // The text ends at the first zero byte, as it would in a zero-terminated buffer.
    const void* zero = length ? std::memchr(data, '\0', length) : nullptr;
    if (zero) length = static_cast<std::size_t>(static_cast<const char*>(zero) - data);
    std::string text(data ? data : "", length);
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF) {
        // Spaces keep the length unchanged, and app_xmlobj trims them off the first line.
        text[0] = text[1] = text[2] = ' ';
        m_utf8 = true;
    } else {
        // The search is case-sensitive and covers the whole text, not just the first line.
        m_utf8 = text.find("encoding=\"utf-8\"") != std::string::npos;
    }
    if (m_utf8) {
        char* converted = app_utf8_to_ansi(text.c_str());
        if (!converted) return 0;
        // The converted block is kept without a copy; reset later hands it to app_mem_free.
        m_text = converted;
        m_length = std::strlen(converted);
    } else {
        // Rounds up to whole steps with room for one byte more than the text: 1023 characters take
        // 1024 bytes, 1024 characters take 2048.
        m_capacity = (text.size() + 1 + m_step - 1) / m_step * m_step;
        m_text = static_cast<char*>(app_mem_alloc(m_capacity));
        if (!m_text) return 0;
        std::memcpy(m_text, text.data(), text.size());
        m_length = text.size();
    }
    m_capacity = m_length + 1;
    m_pos = 0;
    return 1;
}

bool app_xmlbuf::at_end() const {
    return !m_text || m_pos >= m_length;
}

int app_xmlbuf::next_line(char* buffer) {
    if (!buffer) return 0;
    std::memset(buffer, 0, APP_XML_LINE_CHARS);
    if (at_end()) return 0;
    // The line ends at the earliest terminator; CR LF counts as one.
    const std::string_view rest(m_text + m_pos, m_length - m_pos);
    std::size_t end = rest.find_first_of("\r\n");
    std::size_t separator = 0;
    if (end == std::string_view::npos) {
        end = rest.size();
    } else {
        separator = (rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n') ? 2 : 1;
    }
    // No separator is skipped here, so a line of 2000 characters comes as 1557 and then 443. A
    // line of exactly 1557 goes out whole below, together with its separator.
    if (end > LINE_PIECE) {
        std::memcpy(buffer, rest.data(), LINE_PIECE);
        m_pos += LINE_PIECE;
        return static_cast<int>(LINE_PIECE);
    }
    std::memcpy(buffer, rest.data(), end);
    m_pos += end + separator;
    return static_cast<int>(end);
}

// ---- app_xmlobj

bool app_xmlobj::read_line(app_xmlbuf& buf) {
    // m_line still holds the line that was pushed back, so clearing the flag is enough to deliver
    // it again.
    if (m_pushed_back) {
        m_pushed_back = false;
        return true;
    }
    char raw[APP_XML_LINE_CHARS];
    // The loop asks at_end because next_line returns 0 for a blank line too.
    while (!buf.at_end()) {
        const int n = buf.next_line(raw);
        std::string_view line(raw, static_cast<std::size_t>(n));
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        while (!line.empty() &&
               (line.back() == '\r' || line.back() == '\n' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (line.empty()) continue;
        // The test sees the trimmed line, so an indented comment is skipped as well. For "<!" this
        // covers the one line that starts with it.
        if (line.front() == '#' || line.front() == ';' || line.front() == '\\' || line.substr(0, 2) == "<!")
            continue;
        m_line.assign(line);
        return true;
    }
    m_line.clear();
    return false;
}

bool app_xmlobj::parse_section(app_xmlbuf& buf, app_xmlroot& root) {
    std::string name;
    if (!read_line(buf) || !opening_line(m_line, name)) return false;
    root.sections.push_back({name, {}});
    ++m_nodes;
    while (read_line(buf)) {
        // The closing tag has to be tested before key_line, which refuses names starting with '/'
        // and would end the parse here.
        if (closing_line(m_line, name)) return true;
        m_pushed_back = true;
        if (!read_line(buf)) return false;
        std::string key, value;
        if (!key_line(m_line, key, value)) return false;
        root.sections.back().keys.push_back({std::move(key), std::move(value)});
        ++m_nodes;
    }
    return false;
}

bool app_xmlobj::parse_root(app_xmlbuf& buf) {
    std::string name;
    if (!read_line(buf) || !opening_line(m_line, name)) return false;
    m_roots.push_back({name, {}});
    ++m_nodes;
    // The reference stays valid because m_roots does not grow again until this method has
    // returned.
    app_xmlroot& root = m_roots.back();
    while (read_line(buf)) {
        if (closing_line(m_line, name)) return true;
        // The line just read should open a section, and parse_section reads its opening line
        // itself.
        m_pushed_back = true;
        if (!parse_section(buf, root)) return false;
    }
    return false;
}

int app_xmlobj::parse(app_xmlbuf& buf) {
    m_pushed_back = false;
    // A declaration line is consumed; any other first line is handed back, since it may already
    // open the root.
    if (read_line(buf) && m_line.find("<?xml") == std::string::npos) m_pushed_back = true;
    // The loop stops at the end of the text and at a malformed line alike, and the result is 1
    // either way, so a caller cannot tell a full parse from a partial one.
    while (parse_root(buf)) {
    }
    m_pushed_back = false;
    m_line.clear();
    return 1;
}

int app_xmlobj::load(const char* path) {
    clear();
    app_xmlbuf buf;
    if (!buf.load(path)) return 0;
    return parse(buf);
}

int app_xmlobj::load_bytes(const char* data, std::size_t length) {
    clear();
    app_xmlbuf buf;
    if (!buf.load_bytes(data, length)) return 0;
    return parse(buf);
}

int app_xmlobj::get_value(const char* section, const char* key, char* buffer, std::size_t size) const {
    // Emptying comes before the argument check, so even a null section or key leaves a valid empty
    // string.
    if (buffer && size) buffer[0] = '\0';
    if (!section || !key || !buffer || size == 0) return 0;
    for (const app_xmlroot& root : m_roots) {
        if (!equal_nocase(root.name, APP_XML_ROOT)) continue;
        for (const app_xmlsection& s : root.sections) {
            if (!equal_nocase(s.name, section)) continue;
            for (const app_xmlkey& k : s.keys) {
                if (equal_nocase(k.name, key)) {
                    app_copy_bounded(buffer, size, k.value.c_str());
                    // A key with an empty value also returns 1, which tells it apart from a
                    // missing key.
                    return 1;
                }
            }
            return 0;
        }
        return 0;
    }
    return 0;
}

void app_xmlobj::clear() {
    m_roots.clear();
    m_nodes = 0;
    m_line.clear();
    m_pushed_back = false;
}
