#pragma once
// The whiteboard's language text file ("c_main.xml"): a line-oriented subset of XML with one root,
// sections, and one key element with its value per line. app_xmlbuf hands the text out line by line;
// app_xmlobj parses it into sections and keys and answers lookups by (section, key).

#include <cstddef>
#include <string>
#include <vector>

constexpr std::size_t APP_XML_LINE_CHARS = 1558;  // a line buffer; longer lines come in pieces of 1557
constexpr std::size_t APP_XML_NAME_CHARS = 128;   // names of at most 127 characters
constexpr std::size_t APP_XML_RAW_CHARS = 1025;   // raw values are cut to 1024 characters
constexpr std::size_t APP_XML_VALUE_CHARS = 513;  // decoded values are cut to 512 characters
constexpr std::size_t APP_XML_MAX_FILE_BYTES = 16u << 20;  // a larger file is refused
constexpr const char* APP_XML_ROOT = "kest";

class app_xmlbuf {
public:
    app_xmlbuf() = default;
    ~app_xmlbuf();
    app_xmlbuf(const app_xmlbuf&) = delete;
    app_xmlbuf& operator=(const app_xmlbuf&) = delete;

    // Reads the whole file and settles its encoding (a UTF-8 signature, or the exact declaration
    // text encoding="utf-8"). 0 when the file cannot be read.
    int load(const char* path);
    // The same on bytes in memory.
    int load_bytes(const char* data, std::size_t length);
    // Copies the next line into buffer (APP_XML_LINE_CHARS bytes, zeroed first); its length, 0 for an
    // empty line. at_end() tells an empty line from the end of the text.
    int next_line(char* buffer);
    bool at_end() const;
    bool is_utf8() const { return m_utf8; }
    const char* text() const { return m_text; }

private:
    void reset();

    char* m_text = nullptr;  // counted block, zero-terminated
    std::size_t m_length = 0;
    bool m_utf8 = false;
    std::size_t m_step = 1024;
    std::size_t m_capacity = 0;
    std::size_t m_pos = 0;
};

struct app_xmlkey {
    std::string name;
    std::string value;
};

struct app_xmlsection {
    std::string name;
    std::vector<app_xmlkey> keys;
};

struct app_xmlroot {
    std::string name;
    std::vector<app_xmlsection> sections;
};

class app_xmlobj {
public:
    // 0 when the file cannot be read; a malformed line ends the parse, keeping what came before.
    int load(const char* path);
    int load_bytes(const char* data, std::size_t length);
    // Empties buffer, then copies the key's value (at most size - 1 characters); 1 when found. Only
    // the first section of that name in the first root named "kest" is searched.
    int get_value(const char* section, const char* key, char* buffer, std::size_t size) const;
    void clear();

    const std::vector<app_xmlroot>& roots() const { return m_roots; }
    int node_count() const { return m_nodes; }

private:
    int parse(app_xmlbuf& buf);
    bool read_line(app_xmlbuf& buf);
    bool parse_root(app_xmlbuf& buf);
    bool parse_section(app_xmlbuf& buf, app_xmlroot& root);

    std::vector<app_xmlroot> m_roots;
    int m_nodes = 0;
    std::string m_line;  // the current cleaned line
    bool m_pushed_back = false;
};
