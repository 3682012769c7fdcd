// Code pages to UTF-16 through glibc's iconv, which stands in for the system's multibyte conversion.
#include <iconv.h>

#include <cerrno>

#include <string>

#include "devshell/xml_reader.h"

namespace devshell {
namespace {

struct IconvName {
    unsigned codepage;
    const char* name;
};

// Code pages whose iconv name is not simply "CP<n>".
constexpr IconvName ICONV_NAMES[] = {
    {37, "IBM037"},
    {500, "IBM500"},
    {708, "ASMO-708"},
    {870, "IBM870"},
    {875, "IBM875"},
    {1026, "IBM1026"},
    {1200, "UTF-16LE"},
    {1201, "UTF-16BE"},
    {1361, "JOHAB"},
    {10000, "MACINTOSH"},
    {10007, "MAC-CYRILLIC"},
    {10079, "MAC-IS"},
    {10029, "MAC-CENTRALEUROPE"},
    {20127, "ASCII"},
    {20866, "KOI8-R"},
    {21866, "KOI8-U"},
    {28591, "ISO-8859-1"},
    {28592, "ISO-8859-2"},
    {28593, "ISO-8859-3"},
    {28594, "ISO-8859-4"},
    {28595, "ISO-8859-5"},
    {28596, "ISO-8859-6"},
    {28597, "ISO-8859-7"},
    {28598, "ISO-8859-8"},
    {28599, "ISO-8859-9"},
    {28605, "ISO-8859-15"},
    {38598, "ISO-8859-8"},
    {50220, "ISO-2022-JP"},
    {50221, "ISO-2022-JP"},
    {50222, "ISO-2022-JP"},
    {50225, "ISO-2022-KR"},
    {51932, "EUC-JP"},
    {51936, "EUC-CN"},
    {51949, "EUC-KR"},
    {65000, "UTF-7"},
    {65001, "UTF-8"},
};

std::string iconv_name(unsigned codepage) {
    for (const IconvName& n : ICONV_NAMES)
        if (n.codepage == codepage) return n.name;
    if (codepage >= 1140 && codepage <= 1149) return "IBM" + std::to_string(codepage);
    if (codepage > 20000 && codepage < 22000) return "IBM" + std::to_string(codepage - 20000);  // EBCDIC sets
    return "CP" + std::to_string(codepage);
}

}  // namespace

bool codepage_to_utf16(unsigned codepage, std::string_view bytes, std::u16string& out) {
    if (codepage == 65001) {
        out = utf8_to_utf16(bytes);
        return true;
    }
    iconv_t cd = iconv_open("UTF-16LE", iconv_name(codepage).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    out.clear();
    out.reserve(bytes.size());
    char* in = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    char buffer[4096];
    while (in_left > 0) {
        char* o = buffer;
        std::size_t o_left = sizeof buffer;
        const std::size_t r = iconv(cd, &in, &in_left, &o, &o_left);
        for (char* p = buffer; p + 1 < o; p += 2)
            out += static_cast<char16_t>(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1])
                                                                                << 8);
        if (r == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) continue;
            // Invalid or cut input: one replacement character, then on from the next byte.
            out += u'\xFFFD';
            if (errno != EILSEQ) break;
            ++in;
            --in_left;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    char* o = buffer;
    std::size_t o_left = sizeof buffer;
    iconv(cd, nullptr, nullptr, &o, &o_left);  // the closing bytes of a stateful encoding
    for (char* p = buffer; p + 1 < o; p += 2)
        out +=
            static_cast<char16_t>(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8);
    iconv_close(cd);
    return true;
}

}  // namespace devshell
