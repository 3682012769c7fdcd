// The language text file: any bytes parse without fault, and every lookup stays within its buffer.
#include <cstdint>
#include <cstring>

#include "wbkit/base/app_xml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    app_xmlobj x;
    x.load_bytes(reinterpret_cast<const char*>(data), size);
    for (const app_xmlroot& root : x.roots()) {
        for (const app_xmlsection& s : root.sections) {
            for (const app_xmlkey& k : s.keys) {
                char small[8];
                if (x.get_value(s.name.c_str(), k.name.c_str(), small, sizeof small) && std::strlen(small) > 7)
                    __builtin_trap();
                if (k.value.size() > APP_XML_VALUE_CHARS - 1 || k.name.size() >= APP_XML_NAME_CHARS)
                    __builtin_trap();
            }
        }
    }
    app_xmlbuf buf;
    if (buf.load_bytes(reinterpret_cast<const char*>(data), size)) {
        char line[APP_XML_LINE_CHARS];
        while (!buf.at_end())
            if (buf.next_line(line) > static_cast<int>(APP_XML_LINE_CHARS - 1)) __builtin_trap();
    }
    return 0;
}
