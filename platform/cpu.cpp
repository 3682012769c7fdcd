#include "platform/cpu.h"

namespace platform {

const cpu_features& cpu() {
    static const cpu_features features = [] {
        cpu_features f;
#if defined(__x86_64__) || defined(__i386__)
        f.avx2_fma = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
        f.avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vl");
        f.avx512_vbmi = f.avx512 && __builtin_cpu_supports("avx512vbmi");
#endif
        return f;
    }();
    return features;
}

}  // namespace platform
