// The user settings as the registry holds them, of any text: one value per line for para_first,
// para_clr0, para_clr1, para_clrseq, para_size and para_fun1_recclr0 to 15. Whatever is stored, the
// colour-set selection is 0..2, every colour is a 24-bit colour, the current set is 0 or 1, and what is
// written at exit reads back the same.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "toolkit/shell/app_shell.h"
#include "wbkit/base/app_config.h"

namespace {

void check(const app_settings& s) {
    if (s.color_set < 0 || s.color_set > 2) __builtin_trap();
    for (const app_color_record& r : s.pen_sets)
        if (r.colour() > 0xFFFFFFu) __builtin_trap();
    for (const app_color_record& r : s.recent)
        if (r.colour() > 0xFFFFFFu) __builtin_trap();
    const int set = app_pen_set_index();
    if (set < 0 || set > 1 || app_pen_color() != s.pen_sets[set].colour()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> names = {"para_first", "para_clr0", "para_clr1", "para_clrseq", "para_size"};
    for (int i = 0; i < 16; ++i) names.push_back("para_fun1_recclr" + std::to_string(i));

    platform::MemoryRegistry registry;
    app_set_registry(&registry);
    app_copy_bounded(app_paths().ini_name, sizeof app_paths().ini_name, "FuzzSettings");
    char key[APP_PATH_CHARS + APP_REG_VALUE_CHARS];
    app_reg_settings_key(key, sizeof key);
    app_reg_create_key(key);
    std::size_t start = 0;
    for (const std::string& name : names) {
        if (start > text.size()) break;
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // A value ends at its first zero, as the store's strings do.
        const std::string value = text.substr(start, end - start).c_str();
        app_reg_write(value.c_str(), name.c_str(), key);
        start = end + 1;
    }

    for (int colour_same : {1, 0}) {
        app_cfg().color_same = colour_same;
        app_read_settings();
        check(app_set());
        const app_settings first = app_set();
        app_write_settings();
        app_read_settings();
        const app_settings& again = app_set();
        check(again);
        if (again.color_set != first.color_set || again.pen_size != first.pen_size) __builtin_trap();
        for (int i = 0; i < 2; ++i)
            if (again.pen_sets[i].colour() != first.pen_sets[i].colour()) __builtin_trap();
        for (int i = 0; i < 16; ++i)
            if (again.recent[i].colour() != first.recent[i].colour()) __builtin_trap();
    }
    app_cfg() = app_config{};
    app_set() = app_settings{};
    app_paths() = app_config_paths{};
    app_set_registry(nullptr);
    return 0;
}
