// "zr_conf.ini": any bytes give a value or none, never more than the buffer holds.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "wbkit/base/app_ini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    for (const char* name : {"INI", "WHITE", "PPT_HIDE", "COLOR_SAME"}) {
        char small[5];
        if (app_ini_find(text, size, "CONFIG", name, small, sizeof small) && std::strlen(small) > 4)
            __builtin_trap();
        char big[2048];
        if (app_ini_find(text, size, "CONFIG", name, big, sizeof big) && std::strlen(big) > 1023) __builtin_trap();
    }
    return 0;
}
