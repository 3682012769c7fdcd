#pragma once
// The vector instructions this processor offers beyond the x86-64 baseline, for the code that picks its
// fastest path at run time. All false on other processors.

namespace platform {

struct cpu_features {
    bool avx2_fma = false;     // AVX2 with FMA
    bool avx512 = false;       // AVX-512 F, BW and VL
    bool avx512_vbmi = false;  // the above with VBMI's byte permutes
};

const cpu_features& cpu();

}  // namespace platform
