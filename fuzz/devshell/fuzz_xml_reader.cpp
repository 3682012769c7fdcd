#include <cstdint>
#include <span>

#include "devshell/xml_reader.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// The tree's links stay inside the record range, mirror each other and stay inside the document.
void check_tree(const devshell::CXmlReader& reader) {
    const std::uint32_t count = reader.element_count();
    const std::size_t length = reader.document().size();
    for (std::uint32_t i = 1; i < count; ++i) {
        const devshell::XmlElement& e = reader.element(i);
        check(e.parent < count && e.first_child < count && e.next_sibling < count &&
              e.previous_sibling < count);
        check(std::uint64_t(e.start) + e.length <= length);
        if (e.next_sibling != 0) check(reader.element(e.next_sibling).previous_sibling == i);
        if (e.first_child != 0) check(reader.element(e.first_child).parent == i);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    devshell::CXmlReader reader;
    (void)reader.LoadBytes(std::span(data, size));
    check_tree(reader);
    // The lookups of the program: sections, keys, groups, and a walk over everything.
    while (reader.FindElement(u"String")) {
        (void)reader.IntoElement();
        if (reader.FindElement(u"IDS_TRAYENABLE")) (void)reader.GetElementText();
        (void)reader.OutOfElement();
    }
    devshell::CXmlReader walker;
    (void)walker.LoadBytes(std::span(data, size));
    for (int step = 0; step < 64; ++step) {
        if (walker.FindElement()) {
            (void)walker.GetElementText();
            (void)walker.IntoElement();
        } else if (!walker.OutOfElement()) {
            break;
        }
    }
    return 0;
}
