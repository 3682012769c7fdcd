#include <array>
#include <map>

#include "platform/hid.h"

namespace platform {

// Item layout from the HID 1.11 specification, section 6.2.2: a prefix byte with the data size in bits
// 0-1 (3 meaning four bytes), the type in bits 2-3 and the tag in bits 4-7; 0xFE starts a long item.
HidCaps hid_caps_from_descriptor(std::span<const std::uint8_t> d) {
    struct Globals {
        std::uint32_t usage_page = 0;
        std::uint32_t report_size = 0;
        std::uint32_t report_count = 0;
        std::uint32_t report_id = 0;
    };
    constexpr int MAX_PUSH_DEPTH = 16;
    constexpr std::uint64_t MAX_REPORT_BITS = 8u * 0xFFFEu;

    Globals g;
    std::array<Globals, MAX_PUSH_DEPTH> stack{};
    int depth = 0;
    int collection_depth = 0;
    std::uint32_t first_usage = 0;
    bool have_usage = false;
    HidCaps caps;
    bool top_set = false;
    std::map<std::uint32_t, std::uint64_t> bits[3];  // input, output, feature: report id -> data bits

    std::size_t i = 0;
    while (i < d.size()) {
        const std::uint8_t prefix = d[i];
        if (prefix == 0xFE) {  // long item: size byte, tag byte, data
            if (i + 2 >= d.size()) return HidCaps{};
            const std::size_t size = d[i + 1];
            if (i + 3 + size > d.size()) return HidCaps{};
            i += 3 + size;
            continue;
        }
        const std::size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
        if (i + 1 + size > d.size()) return HidCaps{};
        std::uint32_t value = 0;
        for (std::size_t k = 0; k < size; ++k) value |= static_cast<std::uint32_t>(d[i + 1 + k]) << (8 * k);
        const int type = (prefix >> 2) & 3;
        const int tag = prefix >> 4;
        i += 1 + size;

        if (type == 1) {  // global
            switch (tag) {
                case 0: g.usage_page = value; break;
                case 7: g.report_size = value; break;
                case 8:
                    g.report_id = value;
                    caps.numbered_reports = true;
                    break;
                case 9: g.report_count = value; break;
                case 10:
                    if (depth >= MAX_PUSH_DEPTH) return HidCaps{};
                    stack[depth++] = g;
                    break;
                case 11:
                    if (depth == 0) return HidCaps{};
                    g = stack[--depth];
                    break;
                default: break;
            }
        } else if (type == 2) {  // local
            if (tag == 0 && !have_usage) {
                first_usage = value;
                have_usage = true;
            }
        } else if (type == 0) {  // main
            int kind = -1;
            if (tag == 8) kind = 0;
            else if (tag == 9) kind = 1;
            else if (tag == 11) kind = 2;
            if (kind >= 0) {
                std::uint64_t& b = bits[kind][g.report_id];
                b += static_cast<std::uint64_t>(g.report_size) * g.report_count;
                if (b > MAX_REPORT_BITS) return HidCaps{};
            } else if (tag == 10) {
                if (collection_depth == 0 && !top_set) {
                    caps.usage_page = static_cast<std::uint16_t>(g.usage_page);
                    caps.usage = static_cast<std::uint16_t>(first_usage);
                    top_set = true;
                }
                ++collection_depth;
            } else if (tag == 12) {
                if (collection_depth == 0) return HidCaps{};
                --collection_depth;
            }
            have_usage = false;  // local items apply to one main item
        }
    }
    auto length = [](const std::map<std::uint32_t, std::uint64_t>& m) -> std::uint16_t {
        std::uint64_t longest = 0;
        for (const auto& [id, b] : m) longest = std::max(longest, (b + 7) / 8);
        return m.empty() ? 0 : static_cast<std::uint16_t>(longest + 1);
    };
    caps.input_report_length = length(bits[0]);
    caps.output_report_length = length(bits[1]);
    caps.feature_report_length = length(bits[2]);
    return caps;
}

}  // namespace platform
