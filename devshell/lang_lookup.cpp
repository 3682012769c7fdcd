#include "devshell/lang_lookup.h"

#include "devshell/lang_keys.h"
#include "devshell/xml_reader.h"

namespace devshell {
namespace {

std::u16string wide(std::string_view s) {
    return std::u16string(s.begin(), s.end());
}

// With the cursor inside an element: back to its first child, so the next search starts there.
void restart_children(CXmlReader& reader) {
    if (reader.OutOfElement()) (void)reader.IntoElement();
}

void take_keys(CXmlReader& reader, const std::vector<std::string_view>& keys,
               std::vector<std::u16string>& out) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        restart_children(reader);
        if (reader.FindElement(wide(keys[i]))) out[i] = reader.GetElementText();
    }
}

}  // namespace

std::u16string LangLookup::text(std::string_view key) const {
    return group("String", {}, {key})[0];
}

std::vector<std::u16string> LangLookup::group(std::string_view section, std::string_view group_name,
                                              const std::vector<std::string_view>& keys) const {
    std::vector<std::u16string> out(keys.size());
    CXmlReader reader;
    (void)reader.Load(m_file);  // a failed or malformed load still leaves what could be read
    const std::u16string section_name = wide(section);
    const std::u16string group_wide = wide(group_name);
    while (reader.FindElement(section_name)) {
        (void)reader.IntoElement();
        if (group_name.empty()) {
            take_keys(reader, keys, out);
        } else {
            while (reader.FindElement(group_wide)) {
                (void)reader.IntoElement();
                take_keys(reader, keys, out);
                (void)reader.OutOfElement();
            }
        }
        (void)reader.OutOfElement();
    }
    return out;
}

std::vector<std::u16string> LangLookup::menu(const std::vector<std::string_view>& keys) const {
    return group("Menu", LANG_MENU_GROUP, keys);
}

}  // namespace devshell
